#pragma once

// The messages of the decrypt commands, shared by the commands and the progress dialog.

#include "core/export/DecryptJob.h"
#include "gui/common/CrcWarning.h"

#include <QString>

namespace arkelo {

QString DirectoryFailedText(const QString &directory);
QString ArchiveAsOutputText();
// One message for every item written under another name than its own (a name unfit for
// the disk, or one that would have replaced the archive or an earlier output); empty when
// there is none.
QString RenamedFilesText(const DecryptJobResult &result);
// One message for the items a job passed over (a damaged record, a directory in the way);
// empty when there is none.
QString NotDecryptedText(const DecryptJobResult &result);

// How a decrypt ended, in the numbers the user is told at its end. Renamed files are written
// files too (under another name than the item's); a job ended by an error counts that as one
// failure more than the items it passed over.
struct DecryptSummary {
    enum class End { Finished, Cancelled, Failed };
    End end = End::Finished;
    int written = 0;
    int renamed = 0;
    int skipped = 0;
    int failed = 0;
};
DecryptSummary SummaryOf(const DecryptJobResult &result);
// "解密完成。" (or that it was cancelled or ended early) and the four numbers, one a line.
QString DecryptSummaryText(const DecryptSummary &summary);

} // namespace arkelo
