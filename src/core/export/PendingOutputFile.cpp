#include "PendingOutputFile.h"

#include "core/crypto/FileCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace arkelo {

PendingOutputFile::PendingOutputFile(const QString &finalPath)
    : m_finalPath(finalPath)
{
    // A short name of its own, so a final name near the length limit still has a temporary
    // one; hidden, so a file left by a power loss does not pass for output.
    const QString directory = QFileInfo(finalPath).path() + u'/';
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        m_temporaryPath = directory + QStringLiteral(".arkelo-%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        try {
            m_file = std::make_unique<FileStream>(QFile::encodeName(m_temporaryPath).toStdString(), FileStream::Mode::CreateNew);
            return;
        } catch (const EFileError &e) {
            if (e.errorNumber() != EEXIST || attempt == Attempts)
                throw;
        }
    }
}

PendingOutputFile::~PendingOutputFile()
{
    m_file.reset();
    if (!m_committed)
        QFile::remove(m_temporaryPath);
}

void PendingOutputFile::commit()
{
    m_file->flush();
    m_file.reset();
    putInPlace();
    SyncDirectory(QFile::encodeName(QFileInfo(m_finalPath).path()).toStdString());
}

void PendingOutputFile::finish()
{
    m_file.reset();
}

void PendingOutputFile::putInPlace()
{
    // rename() replaces a link itself, never its target; a directory in the way fails it.
    RenameFile(QFile::encodeName(m_temporaryPath).toStdString(), QFile::encodeName(m_finalPath).toStdString(), true);
    m_committed = true;
}

} // namespace arkelo
