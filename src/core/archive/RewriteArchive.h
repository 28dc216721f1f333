#pragma once

// Writing an archive anew: compaction (every live region copied as it is, since the keys do
// not depend on positions, and what no record points at left behind) and the password change
// (names, pictures and contents deciphered and enciphered again under the new password's
// keys, and its digest in the header). The new archive is written beside the old one
// (RewriteFile.h), made durable and renamed over it; until the rename the old archive is
// untouched, so a kill, a full disk or a cancel leaves it as it was and no file behind. The
// result is an ordinary archive of the format.

#include "ArchiveChange.h"
#include "ArchiveError.h"
#include "ArchiveRef.h"
#include "ContentWriter.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace arkelo {

struct RewriteOptions {
    // The keys of the new password; without them the password stays (compaction).
    std::shared_ptr<const ArchiveKeys> newKeys;
    // Whether every content's CRC-32 is checked on the way; without, a fast copy.
    bool checkCrc = true;
    // Bytes of regions done against their total; cancel answers within a fraction of a second.
    ContentProgress progress;
    LockWait wait;
};

struct RewriteOutcome {
    ArchiveError error;
    int64_t sizeBefore = 0;
    int64_t sizeAfter = 0;

    bool ok() const { return error.ok(); }
};

// Rewrites the archive whose keys `archive` holds, under its writer lock (Busy when another
// writer keeps it past the wait). Refused before anything is written: a wrong password
// (WrongPassword), a damaged archive (the load's damage code: nothing is carried on from one),
// a file with several names (FileSystem), too little free space beside it (FileSystem, saying
// how much is needed). A content that fails its CRC-32 stops it with CrcMismatch naming the
// item; a cancel with Cancelled. A link to an archive rewrites the file it leads to.
RewriteOutcome RewriteArchive(const ArchiveRef &archive, const RewriteOptions &options = {});

// No error when `available` bytes hold `needed`; otherwise FileSystem with both in the
// message, for the folder `folder`.
ArchiveError CheckFreeSpace(const QString &folder, int64_t needed, int64_t available);

} // namespace arkelo
