#include "OutputBatch.h"

#include "core/crypto/FileCalls.h"

#include <QFile>
#include <QFileInfo>

namespace arkelo {

void OutputBatch::add(std::unique_ptr<PendingOutputFile> file, int64_t bytes)
{
    file->finish();
    m_finalPaths.insert(file->finalPath());
    m_bytes += std::max<int64_t>(bytes, 0);
    m_files.push_back(std::move(file));
}

std::vector<QString> OutputBatch::putInPlace()
{
    std::vector<std::unique_ptr<PendingOutputFile>> files;
    files.swap(m_files);
    m_finalPaths.clear();
    m_bytes = 0;
    std::vector<QString> placed;
    if (files.empty())
        return placed;

    std::set<QString> folders;
    for (const std::unique_ptr<PendingOutputFile> &file : files)
        folders.insert(QFileInfo(file->finalPath()).path());
    // Per folder, since a folder of the job may be a mount point; after the first, a sync
    // of the same file system finds little left to do.
    for (const QString &folder : folders)
        SyncFileSystemOf(QFile::encodeName(folder).toStdString());
    for (const std::unique_ptr<PendingOutputFile> &file : files) {
        file->putInPlace();
        placed.push_back(file->finalPath());
    }
    for (const QString &folder : folders)
        SyncDirectory(QFile::encodeName(folder).toStdString());
    return placed;
}

} // namespace arkelo
