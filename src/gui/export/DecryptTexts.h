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

} // namespace arkelo
