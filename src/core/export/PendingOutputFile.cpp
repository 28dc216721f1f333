#include "PendingOutputFile.h"

#include "core/file/FileCalls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/file.h>

namespace arkelo {
namespace {

constexpr int NameAttempts = 100;

} // namespace

PendingOutputFile::PendingOutputFile(std::shared_ptr<const OutputFolder> folder, const QString &name)
    : m_folder(std::move(folder))
    , m_name(name)
    , m_finalPath(m_folder->path() + u'/' + name)
{
    try {
        m_file = std::make_unique<FileStream>(m_folder->descriptor(), QFile::encodeName(m_finalPath).toStdString(), FileStream::Unnamed{});
        // Nobody else can reach it yet; locked, it stays clear of the leftover sweep while it
        // passes under a pending name on its way over an existing file.
        ::flock(m_file->descriptor(), LOCK_EX | LOCK_NB);
    } catch (const EFileError &e) {
        if (!UnnamedFilesUnsupported(e.errorNumber()))
            throw;
        createNamed();
    }
    m_identity = IdentityOfOpenFile(m_file->descriptor()).value_or(FileIdentity{});
}

PendingOutputFile::PendingOutputFile(const QString &finalPath)
    : PendingOutputFile(OutputFolder::Open(QFileInfo(finalPath).path()), QFileInfo(finalPath).fileName())
{
}

PendingOutputFile::~PendingOutputFile()
{
    if (!m_committed && !m_temporaryName.isEmpty()) {
        try {
            RemoveFileIn(m_folder->descriptor(), m_folder->encodedPath(), QFile::encodeName(m_temporaryName).toStdString());
        } catch (const EFileError &) {
            // Left for the next job in this folder, which finds it unlocked.
        }
    }
}

void PendingOutputFile::createNamed()
{
    for (int attempt = 1;; ++attempt) {
        m_temporaryName = PendingFileName();
        const QString path = m_folder->path() + u'/' + m_temporaryName;
        try {
            m_file = std::make_unique<FileStream>(m_folder->descriptor(), QFile::encodeName(m_temporaryName).toStdString(),
                                                  QFile::encodeName(path).toStdString());
        } catch (const EFileError &e) {
            if (e.errorNumber() != EEXIST || attempt == NameAttempts)
                throw;
            continue;
        }
        if (::flock(m_file->descriptor(), LOCK_EX | LOCK_NB) == 0)
            return;
        // A sweep took it for a leftover between its creation and this lock, and removes it.
        m_file.reset();
        if (attempt == NameAttempts)
            throw EFileError(QFile::encodeName(path).toStdString(), "Cannot lock", EWOULDBLOCK);
    }
}

void PendingOutputFile::commit()
{
    m_file->flush();
    putInPlace();
    SyncDirectory(m_folder->descriptor(), m_folder->encodedPath());
}

void PendingOutputFile::putInPlace()
{
    m_file->giveOrdinaryMode();
    const int directory = m_folder->descriptor();
    const std::string directoryPath = m_folder->encodedPath();
    const std::string name = QFile::encodeName(m_name).toStdString();
    if (m_temporaryName.isEmpty()) {
        try {
            m_file->linkAs(directory, directoryPath, name);
            m_file.reset();
            m_committed = true;
            return;
        } catch (const EFileError &e) {
            if (e.errorNumber() != EEXIST)
                throw;
        }
        // A name is never replaced by a link: the file takes a pending name, then the rename
        // replaces what is there in one step.
        for (int attempt = 1;; ++attempt) {
            m_temporaryName = PendingFileName();
            try {
                m_file->linkAs(directory, directoryPath, QFile::encodeName(m_temporaryName).toStdString());
                break;
            } catch (const EFileError &e) {
                m_temporaryName.clear();
                if (e.errorNumber() != EEXIST || attempt == NameAttempts)
                    throw;
            }
        }
    }
    // rename() replaces a link itself, never its target; a directory in the way fails it.
    RenameFileIn(directory, directoryPath, QFile::encodeName(m_temporaryName).toStdString(), name);
    m_file.reset();
    m_committed = true;
}

} // namespace arkelo
