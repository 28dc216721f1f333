#pragma once

// The files of the encrypt dialog imported one after the other into one folder through an
// import batch, on the calling thread (the dialog's worker). The tree is only read here;
// the batch's commit or rollback is the caller's once the run has ended.

#include "core/import/ImportBatch.h"

#include <QStringList>

#include <atomic>
#include <functional>

namespace arkelo {

struct EncryptRunCallbacks {
    // While a file is imported: its row (its index in the paths) and the percentage done.
    std::function<void(int row, int percent)> onProgress;
    // After each file that did not end the run: no error, or one that failed this file only.
    std::function<void(int row, const ArchiveError &error)> onFileDone;
    // Tested while waiting for the archive's lock, before every file and before every chunk.
    const std::atomic<bool> *cancel = nullptr;
};

struct EncryptRunResult {
    ArchiveError error;   // what ended the run early (Cancelled included); the batch is to be rolled back
    int endedRow = -1;    // the file it came at; -1 when the batch could not begin
    int succeeded = 0;
    int failed = 0;
};

// floor(done / total * 100); 0 while nothing is known of the total (an empty file).
int ProgressPercent(int64_t done, int64_t total);

// begin() with the lock's usual wait, then addFile for each path into `folder`.
EncryptRunResult RunEncrypt(ImportBatch &batch, ArchiveNode *folder, const QStringList &paths,
                            const EncryptRunCallbacks &callbacks);

} // namespace arkelo
