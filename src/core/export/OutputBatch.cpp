#include "OutputBatch.h"

#include "core/file/FileCalls.h"

#include <map>

namespace arkelo {

OutputBatch::~OutputBatch()
{
    if (m_worker.joinable())
        m_worker.join();
}

void OutputBatch::add(std::unique_ptr<PendingOutputFile> file, int64_t bytes)
{
    // Written out from now on, while the job goes on, rather than all at once by the sync
    // of its batch.
    file->stream().startWriteback(0, std::max<int64_t>(bytes, 0));
    m_finalPaths.insert(file->finalPath());
    m_bytes += std::max<int64_t>(bytes, 0);
    m_files.push_back(std::move(file));
}

bool OutputBatch::holds(const QString &finalPath) const
{
    return m_finalPaths.contains(finalPath) || m_placingPaths.contains(finalPath);
}

void OutputBatch::putInPlaceLater()
{
    waitForWorker();
    // After a failure nothing more goes in place: what waits is removed with the batch.
    if (m_files.empty() || failed())
        return;
    Files files;
    files.swap(m_files);
    m_placingPaths.swap(m_finalPaths);
    m_finalPaths.clear();
    m_bytes = 0;
    m_worker = std::thread([this, files = std::move(files)]() mutable {
        try {
            place(std::move(files), m_placed);
        } catch (...) {
            m_error = std::current_exception();
            m_failed.store(true, std::memory_order_relaxed);
        }
    });
}

std::vector<FileIdentity> OutputBatch::putInPlace()
{
    putInPlaceLater();
    waitForWorker();
    std::vector<FileIdentity> placed;
    placed.swap(m_placed);
    return placed;
}

void OutputBatch::waitForWorker()
{
    if (m_worker.joinable())
        m_worker.join();
    m_placingPaths.clear();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

void OutputBatch::place(Files files, std::vector<FileIdentity> &placed)
{
    // One of each directory: a folder the job let go of and opened again is the same one.
    std::map<FileIdentity, const OutputFolder *> folders;
    for (const std::unique_ptr<PendingOutputFile> &file : files)
        folders.emplace(file->folder()->identity(), file->folder().get());
    // Per folder, since a folder of the job may be a mount point; after the first, a sync
    // of the same file system finds little left to do.
    for (const auto &[identity, folder] : folders)
        SyncFileSystemOf(folder->descriptor(), folder->encodedPath());
    for (const std::unique_ptr<PendingOutputFile> &file : files) {
        file->putInPlace();
        placed.push_back(file->identity());
    }
    for (const auto &[identity, folder] : folders)
        SyncDirectory(folder->descriptor(), folder->encodedPath());
}

} // namespace arkelo
