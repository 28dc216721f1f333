#pragma once

// A full check of an archive: the header and node table, every item's regions against the
// file and the size identities, and every content against its CRC-32. Problems are listed,
// not fatal: one damaged item does not hide the others.

#include "ArchiveError.h"
#include "ArchiveRef.h"
#include "ContentWriter.h"

#include <QString>

#include <vector>

namespace arkelo {

struct VerifyProblem {
    int record = -1;        // node table slot, -1 for the header or the file as a whole
    QString path;           // names below the root joined by '/'; empty for the header
    ArchiveErrorCode code = ArchiveErrorCode::None;  // CrcMismatch: decrypts, fails its CRC-32
    QString message;        // "content: CRC-32 1a2b3c4d, recorded 00000000"
};

struct VerifyReport {
    std::vector<VerifyProblem> problems;
    int nodes = 0;          // records placed from the node table
    int items = 0;          // items whose content was checked
    bool cancelled = false;

    bool ok() const { return problems.empty() && !cancelled; }
};

// Runs every check with the given keys (check them first with CheckArchivePassword:
// a wrong password's make every content fail its CRC). Progress counts encrypted content bytes
// against the total of all items; cancel is tested before every chunk.
VerifyReport VerifyArchive(const ArchiveRef &archive, const ContentProgress &progress = {});

} // namespace arkelo
