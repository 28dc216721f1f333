#include "PendingOutputFile.h"

#include "core/file/FileCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <unistd.h>

namespace arkelo {

PendingOutputFile::PendingOutputFile(std::shared_ptr<const OutputFolder> folder, const QString &name)
    : m_folder(std::move(folder))
    , m_name(name)
    , m_finalPath(m_folder->path() + u'/' + name)
{
    // A short name of its own, so a final name near the length limit still has a temporary
    // one; hidden, so a file left by a power loss does not pass for output.
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        m_temporaryName = QStringLiteral(".arkelo-%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_temporaryPath = m_folder->path() + u'/' + m_temporaryName;
        try {
            m_file = std::make_unique<FileStream>(m_folder->descriptor(), QFile::encodeName(m_temporaryName).toStdString(),
                                                  QFile::encodeName(m_temporaryPath).toStdString());
            m_identity = m_folder->entry(m_temporaryName).identity;
            return;
        } catch (const EFileError &e) {
            if (e.errorNumber() != EEXIST || attempt == Attempts)
                throw;
        }
    }
}

PendingOutputFile::PendingOutputFile(const QString &finalPath)
    : PendingOutputFile(OutputFolder::Open(QFileInfo(finalPath).path()), QFileInfo(finalPath).fileName())
{
}

PendingOutputFile::~PendingOutputFile()
{
    m_file.reset();
    if (!m_committed)
        ::unlinkat(m_folder->descriptor(), QFile::encodeName(m_temporaryName).constData(), 0);
}

void PendingOutputFile::commit()
{
    m_file->flush();
    m_file.reset();
    putInPlace();
    SyncDirectory(m_folder->descriptor(), m_folder->encodedPath());
}

void PendingOutputFile::finish()
{
    m_file.reset();
}

void PendingOutputFile::putInPlace()
{
    // rename() replaces a link itself, never its target; a directory in the way fails it.
    RenameFileIn(m_folder->descriptor(), m_folder->encodedPath(), QFile::encodeName(m_temporaryName).toStdString(),
                 QFile::encodeName(m_name).toStdString());
    m_committed = true;
}

} // namespace arkelo
