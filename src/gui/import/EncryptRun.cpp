/*
 * Imports a list of files through one batch, telling errors that cost a single file from those
 * that end the run. The callbacks are called on the importing thread, so one that blocks also
 * pauses the import.
 */
#include "EncryptRun.h"

#include <algorithm>

namespace arkelo {

// Taking the smaller value keeps the result at 100 when `done` runs past `total`; 1 of 3 gives 33.
int ProgressPercent(int64_t done, int64_t total)
{
    if (total <= 0 || done <= 0)
        return 0;
    return int(std::min<int64_t>(done, total) * 100 / total);
}

EncryptRunResult RunEncrypt(ImportBatch &batch, ArchiveNode *folder, const QStringList &paths,
                            const EncryptRunCallbacks &callbacks)
{
    EncryptRunResult result;
    LockWait wait;
    wait.cancel = callbacks.cancel;
    if (ArchiveError error = batch.begin(wait)) {
        result.error = error;
        return result;
    }
    batch.expectFiles(paths);
    for (int row = 0; row < paths.size(); ++row) {
        // Also before each file: a file that fails before its first chunk never looks.
        if (callbacks.cancel && callbacks.cancel->load()) {
            result.error = MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
            result.endedRow = row;
            return result;
        }
        ContentProgress progress;
        progress.cancel = callbacks.cancel;
        progress.onChunk = [&](int64_t done, int64_t total) { callbacks.onProgress(row, ProgressPercent(done, total)); };
        ArchiveError error = batch.addFile(folder, paths[row], nullptr, progress);
        // A failure of this file alone is counted below and the loop goes on; any other error
        // returns uncounted and without onFileDone.
        if (error && !IsFileOnlyFailure(error.code)) {
            result.error = error;
            result.endedRow = row;
            return result;
        }
        ++(error ? result.failed : result.succeeded);
        callbacks.onFileDone(row, error);
    }
    return result;
}

} // namespace arkelo
