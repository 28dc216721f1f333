#pragma once

// One all-or-nothing change of an archive file. Every change (a new folder, a rename, an
// import batch) goes through one: it holds the archive's writer lock from begin() to the
// end, saves what it overwrites in the rollback journal (ArchiveJournal.h) before
// overwriting it, and commits by making the archive durable and then removing the journal.
// A crash or a power loss at any instant leaves either the old archive (the journal rolls
// the change back when the archive is next opened) or the new one.
//
// Locks are advisory locks on two bytes far past any archive's end: the writer byte, held
// exclusively by the one change in progress, and the table byte, held shared by readers of
// the node table and exclusively by a change while it overwrites bytes that already exist.
// Appending content needs no journal: the length before the change is in the journal's
// header, and a rollback cuts the file back to it.

#include "ArchiveError.h"
#include "ArchiveJournal.h"

#include "core/file/Stream.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>

namespace arkelo {

inline constexpr int64_t WriterLockByte = int64_t(1) << 62;
inline constexpr int64_t TableLockByte = WriterLockByte + 1;

// How long to wait for a lock another program holds, and the flag that stops the wait.
struct LockWait {
    std::chrono::milliseconds timeout{5000};
    const std::atomic<bool> *cancel = nullptr;
};

// Waits for `kind` on `byte` of `file`. Busy after the timeout, Cancelled when the flag is set.
ArchiveError WaitForLock(FileStream &file, int64_t byte, FileStream::LockKind kind, const LockWait &wait);

// Whether `path` still leads to the open `file`, which a rename over it replaces. Throws
// EFileError.
bool StillNamedBy(const FileStream &file, const std::string &path);

class ArchiveChange {
public:
    explicit ArchiveChange(const QString &archiveFileName);
    // Rolls back a change that was begun and not committed.
    ~ArchiveChange();
    ArchiveChange(const ArchiveChange &) = delete;
    ArchiveChange &operator=(const ArchiveChange &) = delete;

    // Takes the writer lock (Busy when another writer keeps it past the wait), rolls back
    // what a crashed writer left (or sets it aside, as RecoverArchive does), opens the archive
    // for writing and starts the journal with the archive's length and identity. The journal
    // is made durable while the caller goes on: a table save loads the table meanwhile.
    // Refused (FileSystem) while the archive has more than one name (hard links).
    ArchiveError begin(const LockWait &wait = {});

    // Waits until the journal begin() started is durable. An error when it could not be made
    // so; the change can then only be rolled back.
    ArchiveError awaitJournal();

    // The archive, open for reading and writing between begin() and the end of the change,
    // once the journal is durable (it waits for that). Only for a change whose awaitJournal()
    // returns no error: asking for another's is a programming error (std::logic_error).
    FileStream &archive();
    int64_t lengthBefore() const { return m_lengthBefore; }
    // Whether begin() found a crashed writer's journal and rolled it back.
    bool recoveredCrash() const { return m_recoveredCrash; }

    // Saves `bytes`, the present contents of the archive at `offset`, in the journal as far
    // as they lie below lengthBefore(): the caller reads what it will overwrite anyway. They
    // count once prepareOverwrite() has completed them. Records of `recordSize` bytes are
    // saved in less room. FileSystem when the journal cannot take them.
    ArchiveError saveBeforeOverwrite(int64_t offset, const uint8_t *bytes, size_t count, uint32_t recordSize = 0);

    // Makes the bytes appended so far durable, makes what saveBeforeOverwrite() saved
    // durable and takes the table's lock: from then on the caller may overwrite those bytes
    // through archive(). FileSystem when something could not be made durable, Busy or
    // Cancelled when a reader keeps the table past the wait.
    ArchiveError prepareOverwrite();

    // Makes the archive durable and removes the journal. On error the journal stays and the
    // change is rolled back (now, or when the archive is next opened).
    ArchiveError commit();
    // Restores the journaled bytes, cuts the archive back to lengthBefore() and removes the
    // journal. Nothing to do when no change is in progress.
    ArchiveError rollback();

    bool inProgress() const { return m_archive != nullptr; }

private:
    void requireInProgress() const;
    void awaitJournalOrThrow();
    void release();

    std::string m_path;
    std::string m_journalPath;
    std::unique_ptr<FileStream> m_archive;
    std::future<void> m_journalStarted;         // the journal being made durable
    std::exception_ptr m_journalFailure;        // what stopped that
    std::unique_ptr<JournalSegment> m_segment;  // what saveBeforeOverwrite() saves into
    int64_t m_lengthBefore = -1;
    bool m_tableLocked = false;
    bool m_recoveredCrash = false;
    LockWait m_wait;
};

// The writer lock of an archive, for a caller that replaces the file whole (a new archive
// over an old one): no change of the old file is under way while it is replaced, and one a
// crashed writer left is rolled back first, so that its journal is never applied to the
// new file. Held until destroyed.
class ArchiveReplacement {
public:
    explicit ArchiveReplacement(const QString &archiveFileName);
    ~ArchiveReplacement();
    ArchiveReplacement(const ArchiveReplacement &) = delete;
    ArchiveReplacement &operator=(const ArchiveReplacement &) = delete;

    // Busy when another writer keeps the archive past the wait.
    ArchiveError begin(const LockWait &wait = {});

    // The old archive, open for reading and writing while the lock is held.
    const FileStream &archive() const { return *m_archive; }

private:
    std::string m_path;
    std::unique_ptr<FileStream> m_archive;
};

struct ArchiveRecovery {
    ArchiveError error;
    bool rolledBack = false;  // a crashed change was found and undone
    QString setAside;         // what was said of a journal set aside, which names its new name
};

// What the next opener of an archive does first: when a journal lies beside it and no
// writer holds the archive, the change it records is rolled back. A journal that belongs to
// another file or another state of this one (JournalFit.h) is set aside instead
// (SetJournalAside) and nothing is applied. A journal held by a live writer is left to it; a
// missing archive or journal is nothing to do.
ArchiveRecovery RecoverArchive(const QString &archiveFileName, const LockWait &wait = {});

} // namespace arkelo
