#pragma once

// Whole-archive operations: making a new archive, the password check, and reading the
// header for the front ends' information.

#include "ArchiveChange.h"
#include "ArchiveError.h"
#include "ArchiveRef.h"
#include "ArchiveTree.h"

#include <QString>

namespace arkelo {

enum class ExistingFile { Replace, Refuse };

// Writes a new archive: the header (Signature, NodeCount 1, the value 1000 at offset 56, the
// password's digest), then 20000 slots, the first holding the root record named after the
// file (without its folder). The file is 13,600,272 bytes long. It is written under a
// hidden temporary name beside the target, made durable and then renamed into place, so
// an existing file is only ever replaced by a complete archive. `tree` receives the root.
// Refused with FileSystem, touching nothing: a path that exists and is not a regular file
// (a directory, a device, a FIFO, a symbolic link), and with ExistingFile::Refuse any
// existing file. A root name longer than 264 characters gives NameTooLong. An archive is
// replaced only while no change of it is under way: Busy when its writer keeps it past the
// wait.
ArchiveError CreateArchive(const ArchiveRef &archive, ArchiveTree &tree,
                           ExistingFile existing = ExistingFile::Replace, const LockWait &wait = {});

// The password test of the open sequence: the header's PasswordDigest (up to 32 code units,
// ending early at a zero one) equals the password's digest, ignoring the case of letters.
// False for a missing file, an unreadable one, or one shorter than the header.
bool CheckArchivePassword(const ArchiveRef &archive);

// Why the keys do not open the archive, or no error when it does. NotAnArchive for a
// file shorter than a new archive (the header and the node table area), an unreadable header,
// or a header whose Signature and digest are both wrong; WrongPassword when only the digest
// is wrong; FileSystem when the file cannot be read at all. A wrong Signature with the right
// digest opens: readers never verified the Signature, so archives with any may exist.
ArchiveError CheckArchiveHeader(const ArchiveRef &archive);

// The header as stored, for display and checks. ShortFile when the file is shorter than
// the header; nothing else is validated.
ArchiveError ReadArchiveHeader(const QString &archiveFileName, TArchiveHeader &header);

} // namespace arkelo
