#include "ArchiveChange.h"

#include "EngineErrors.h"
#include "JournalFit.h"
#include "core/file/FileCalls.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace arkelo {


namespace {

constexpr std::chrono::milliseconds LockPoll{10};

bool fileExists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

void writeZeros(FileStream &archive, int64_t count)
{
    static constexpr uint8_t Zeros[64 * 1024] = {};
    for (int64_t done = 0; done < count;) {
        const int64_t piece = std::min<int64_t>(count - done, sizeof Zeros);
        archive.writeBuffer(Zeros, piece);
        done += piece;
    }
}

// Puts back what the journal saved and the length before the change, makes that durable,
// then ends the journal. Running it again after a crash in the middle gives the same.
void applyJournal(FileStream &archive, const std::string &journalPath, const JournalContents &journal)
{
    std::vector<uint8_t> scratch;
    // Later entries saved bytes an earlier one may have saved first; the earliest wins.
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        if (entry->offset < 0 || entry->offset >= journal.lengthBefore)
            continue;
        const int64_t count = std::min<int64_t>(entry->length, journal.lengthBefore - entry->offset);
        archive.setPosition(entry->offset);
        if (entry->form == JournalEntry::Form::Zeros)
            writeZeros(archive, count);
        else
            archive.writeBuffer(entry->bytes(scratch).value().data(), count);
    }
    // Only what the change appended is cut; a journal never makes an archive longer.
    if (journal.lengthBefore >= 0 && archive.size() > journal.lengthBefore)
        archive.setSize(journal.lengthBefore);
    archive.flush();
    EndJournal(journalPath);
}

struct JournalOutcome {
    bool rolledBack = false;
    QString setAside;  // why and where, for the user
};

// What becomes of a journal found beside the archive. A journal without a valid header is
// either one whose change never touched the archive or one whose change was committed:
// either way the archive stands as it is, and the journal only goes. One that belongs to
// another file or state is set aside, so that nothing of it is applied and nothing lost.
JournalOutcome settleJournal(FileStream &archive, const std::string &journalPath)
{
    const std::optional<JournalContents> journal = ReadJournal(journalPath);
    if (!journal) {
        // Nothing in it counts, so nothing in it is written to.
        RemoveFile(journalPath);
        return {};
    }
    if (const QString mismatch = JournalMismatch(archive, *journal); !mismatch.isEmpty()) {
        const std::string aside = SetJournalAside(journalPath);
        return {false, QStringLiteral("the rollback journal of an interrupted change was not applied to \"%1\", since %2; "
                                      "it was kept as \"%3\"")
                           .arg(QFile::decodeName(archive.path().c_str()), mismatch, QFile::decodeName(aside.c_str()))};
    }
    applyJournal(archive, journalPath, *journal);
    return {true, {}};
}

} // namespace

ArchiveError WaitForLock(FileStream &file, int64_t byte, FileStream::LockKind kind, const LockWait &wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait.timeout;
    while (!file.tryLock(byte, kind)) {
        if (wait.cancel && wait.cancel->load(std::memory_order_relaxed))
            return MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled while waiting for the archive"));
        if (std::chrono::steady_clock::now() >= deadline)
            return MakeArchiveError(ArchiveErrorCode::Busy,
                                    QStringLiteral("\"%1\" is being changed by another program; try again when it has finished")
                                        .arg(QString::fromStdString(file.path())));
        std::this_thread::sleep_for(LockPoll);
    }
    return {};
}

bool StillNamedBy(const FileStream &file, const std::string &path)
{
    const FileStream::Identity held = file.identity();
    const FileStream::Identity named = FileStream(path, FileStream::Mode::ReadOnly).identity();
    return held.device == named.device && held.inode == named.inode;
}

namespace {

// Opens the archive for writing and takes its writer lock; with the lock held, a journal
// beside it can only be a crashed writer's, and is rolled back. Throws EFileError.
ArchiveError takeWriterLock(const std::string &path, const std::string &journalPath, const LockWait &wait,
                            std::unique_ptr<FileStream> &archive, JournalOutcome &found)
{
    auto opened = std::make_unique<FileStream>(path, FileStream::Mode::ReadWrite);
    if (ArchiveError error = WaitForLock(*opened, WriterLockByte, FileStream::LockKind::Exclusive, wait))
        return error;
    // A rewrite (RewriteArchive.h) renames a new file over the archive while holding the old
    // file's lock; whoever waited on the old file must take the new one's.
    while (!StillNamedBy(*opened, path)) {
        opened = std::make_unique<FileStream>(path, FileStream::Mode::ReadWrite);
        if (ArchiveError error = WaitForLock(*opened, WriterLockByte, FileStream::LockKind::Exclusive, wait))
            return error;
    }
    if (fileExists(journalPath)) {
        if (ArchiveError error = WaitForLock(*opened, TableLockByte, FileStream::LockKind::Exclusive, wait))
            return error;
        found = settleJournal(*opened, journalPath);
        opened->unlock(TableLockByte);
    }
    archive = std::move(opened);
    return {};
}

} // namespace

ArchiveReplacement::ArchiveReplacement(const QString &archiveFileName)
    : m_path(LocalPath(archiveFileName))
{
}

ArchiveReplacement::~ArchiveReplacement() = default;

ArchiveError ArchiveReplacement::begin(const LockWait &wait)
{
    try {
        JournalOutcome found;
        return takeWriterLock(m_path, JournalPathOf(m_path), wait, m_archive, found);
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

ArchiveChange::ArchiveChange(const QString &archiveFileName)
    : m_path(LocalPath(archiveFileName))
    , m_journalPath(JournalPathOf(m_path))
{
}

ArchiveChange::~ArchiveChange()
{
    (void)rollback();
}

ArchiveError ArchiveChange::begin(const LockWait &wait)
{
    if (m_archive)
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("a change of the archive is already in progress"));
    m_wait = wait;
    m_recoveredCrash = false;
    try {
        std::unique_ptr<FileStream> archive;
        JournalOutcome found;
        if (ArchiveError error = takeWriterLock(m_path, m_journalPath, wait, archive, found))
            return error;
        m_recoveredCrash = found.rolledBack;
        // The journal is found through the name a change is made by. Through another name of
        // the same file a later change would not see it, commit, and then have its work
        // undone by the older journal. Finding every name of a file is not possible in
        // general, so a file with several names is not changed at all; reading it is.
        if (const uint64_t links = archive->identity().links; links > 1)
            return MakeArchiveError(ArchiveErrorCode::FileSystem,
                                    QStringLiteral("\"%1\" has %2 names (hard links); an archive is changed only while it "
                                                   "has one, since an interrupted change made through one name would not be "
                                                   "found through another. Remove the other names, or work on a copy")
                                        .arg(QFile::decodeName(m_path.c_str()))
                                        .arg(links));
        m_lengthBefore = archive->size();
        m_journalStarted = std::async(std::launch::async, [path = m_journalPath, length = m_lengthBefore, file = archive.get()] {
            StartJournal(path, length, IdentifyArchive(*file, length));
        });
        m_archive = std::move(archive);
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

void ArchiveChange::awaitJournalOrThrow()
{
    requireInProgress();
    if (m_journalStarted.valid()) {
        try {
            m_journalStarted.get();
        } catch (...) {
            m_journalFailure = std::current_exception();
        }
    }
    if (m_journalFailure)
        std::rethrow_exception(m_journalFailure);
}

ArchiveError ArchiveChange::awaitJournal()
{
    try {
        awaitJournalOrThrow();
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

FileStream &ArchiveChange::archive()
{
    // A caller learns of a failed journal from awaitJournal(); writing without one would be a
    // change that cannot be undone.
    if (awaitJournal())
        throw std::logic_error("the archive of a change without a durable journal was asked for");
    return *m_archive;
}

ArchiveError ArchiveChange::saveBeforeOverwrite(int64_t offset, const uint8_t *bytes, size_t count, uint32_t recordSize)
{
    try {
        awaitJournalOrThrow();
        if (offset < 0 || offset >= m_lengthBefore)
            return {};
        if (!m_segment)
            m_segment = std::make_unique<JournalSegment>(m_journalPath);
        m_segment->save(offset, bytes, std::min(count, static_cast<size_t>(m_lengthBefore - offset)), recordSize);
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

ArchiveError ArchiveChange::prepareOverwrite()
{
    try {
        awaitJournalOrThrow();
        // Only appended content needs to be durable before the table may point at it.
        if (m_archive->size() != m_lengthBefore)
            m_archive->flush();
        if (m_segment) {
            m_segment->finish();
            m_segment.reset();
        }
        if (!m_tableLocked) {
            if (ArchiveError error = WaitForLock(*m_archive, TableLockByte, FileStream::LockKind::Exclusive, m_wait))
                return error;
            m_tableLocked = true;
        }
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

ArchiveError ArchiveChange::commit()
{
    if (!m_archive)
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("no change of the archive is in progress"));
    try {
        awaitJournalOrThrow();
        m_archive->flush();
        EndJournal(m_journalPath);
        release();
        return {};
    } catch (...) {
        ArchiveError error = ErrorFromCurrentException();
        (void)rollback();
        return error;
    }
}

ArchiveError ArchiveChange::rollback()
{
    if (!m_archive)
        return {};
    // Whether or not the journal became durable, the archive was not touched before it did.
    if (m_journalStarted.valid())
        m_journalStarted.wait();
    try {
        // A journal that is gone, or has lost its header, means the commit got that far: the
        // change stands.
        if (fileExists(m_journalPath)) {
            if (!m_tableLocked) {
                if (ArchiveError error = WaitForLock(*m_archive, TableLockByte, FileStream::LockKind::Exclusive, m_wait))
                    throw ArchiveFailure{error};
                m_tableLocked = true;
            }
            if (const std::optional<JournalContents> journal = ReadJournal(m_journalPath))
                applyJournal(*m_archive, m_journalPath, *journal);
            else
                RemoveFile(m_journalPath);
        }
        release();
        return {};
    } catch (...) {
        // The journal stays, so the next opener finishes the rollback.
        ArchiveError error = ErrorFromCurrentException();
        release();
        return error;
    }
}

void ArchiveChange::requireInProgress() const
{
    if (!m_archive)
        Fail(ArchiveErrorCode::FileSystem, QStringLiteral("no change of the archive is in progress"));
}

void ArchiveChange::release()
{
    if (m_journalStarted.valid())
        m_journalStarted.wait();
    m_journalStarted = {};
    m_journalFailure = nullptr;
    m_segment.reset();
    m_archive.reset();  // closing the file drops its locks
    m_tableLocked = false;
}

namespace {

// For an opener that may not write to the archive: a live writer's journal is left to it,
// and one with nothing in it is no matter; any other must be rolled back by someone who may.
ArchiveRecovery checkReadOnly(const std::string &path, const std::string &journalPath, const EFileError &denied)
{
    ArchiveRecovery result;
    FileStream archive(path, FileStream::Mode::ReadOnly);
    if (!archive.tryLock(WriterLockByte, FileStream::LockKind::Shared))
        return result;
    // A journal of another file or state is no matter to this one.
    const std::optional<JournalContents> journal = ReadJournal(journalPath);
    if (!journal || !JournalMismatch(archive, *journal).isEmpty())
        return result;
    result.error = MakeArchiveError(ArchiveErrorCode::FileSystem,
                                    QStringLiteral("a change of \"%1\" was cut short and must be undone by opening it "
                                                   "with permission to write to it (%2)")
                                        .arg(QFile::decodeName(path.c_str()), QString::fromLocal8Bit(denied.what())));
    return result;
}

} // namespace

ArchiveRecovery RecoverArchive(const QString &archiveFileName, const LockWait &wait)
{
    ArchiveRecovery result;
    const std::string path = LocalPath(archiveFileName);
    const std::string journalPath = JournalPathOf(path);
    if (!fileExists(journalPath))
        return result;
    try {
        std::optional<FileStream> archive;
        try {
            archive.emplace(path, FileStream::Mode::ReadWrite);
        } catch (const EFileError &e) {
            if (e.errorNumber() == ENOENT)
                return result;  // the journal of an archive that is gone: nothing to undo
            if (e.errorNumber() == EACCES || e.errorNumber() == EPERM || e.errorNumber() == EROFS)
                return checkReadOnly(path, journalPath, e);
            throw;
        }
        if (!archive->tryLock(WriterLockByte, FileStream::LockKind::Exclusive))
            return result;  // a live writer's journal
        if (!fileExists(journalPath))
            return result;  // that writer finished while we looked
        if ((result.error = WaitForLock(*archive, TableLockByte, FileStream::LockKind::Exclusive, wait)))
            return result;
        const JournalOutcome outcome = settleJournal(*archive, journalPath);
        result.rolledBack = outcome.rolledBack;
        result.setAside = outcome.setAside;
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    return result;
}

} // namespace arkelo
