#pragma once

// One item's content decrypted to disk, never under its final name until it is complete.

#include "PendingOutputFile.h"
#include "core/archive/ItemContent.h"

#include <QString>

namespace arkelo {

// Decrypts into `output`, a file not yet in place that the caller puts in place (a decrypt job puts
// many in place at once). A damaged record is refused before anything is written to it.
ContentDecryption DecryptItemToOutput(const ArchiveRef &archive, PendingOutputFile &output,
                                      const TFileInfo &info, const ContentProgress &progress = {});

// Decrypts into a file without a name in the folder of `outputFileName` (PendingOutputFile)
// and gives it that name once the item is complete, a CRC mismatch included (crcMatches false).
// Whatever `outputFileName` names is replaced, a link itself and never its target. A damaged
// record and the archive itself (by identity, whatever the path) are refused before anything
// is written, a directory under the name when the file is put in place. After a cancel or
// any error nothing under `outputFileName` has changed and no other file is left.
ContentDecryption DecryptItemToFile(const ArchiveRef &archive, const QString &outputFileName,
                                    const TFileInfo &info, const ContentProgress &progress = {});

} // namespace arkelo
