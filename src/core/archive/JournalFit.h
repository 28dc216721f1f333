#pragma once

// Whether a rollback journal belongs to the archive beside it. A journal undoes one change
// of one file; applied to another file, or to the same file after a later change or a copy
// over it, it would put old table bytes into a newer archive and cut off content that
// table needs. So a journal records the file (device and inode) and a digest of the
// archive as a rollback gives it back: the header, the NodeCount records and the last
// 64 KiB before the length before the change. Whatever a crash left half written, applying
// the journal's bytes to the archive in its place gives exactly that again; another state
// does not.

#include "ArchiveJournal.h"

#include "core/file/Stream.h"

#include <QString>

namespace arkelo {

// The identity of `archive` as it is now, before a change of it; `lengthBefore` is its length.
// Throws EFileError.
JournalIdentity IdentifyArchive(const FileStream &archive, int64_t lengthBefore);

// Why `journal` must not be applied to `archive`; empty when it may. A journal of an earlier
// build, which records no identity, may. Throws EFileError.
QString JournalMismatch(const FileStream &archive, const JournalContents &journal);

} // namespace arkelo
