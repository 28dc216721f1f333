#pragma once

// The finished files of a decrypt job, put in place together. A file's own sync commits the
// file system's journal, several milliseconds apiece, which on a folder of small files
// costs more than the decryption. So finished files wait open and without their names, and
// a batch is made durable with one sync of the file system, named, and each of its folders
// synced once. Until its batch is put in place a file is not under its final name: a crash
// leaves no file (or, without unnamed files, hidden pending ones the next job removes),
// never a partial or empty file under a name.
//
// A full batch is put in place on a thread of its own while the job decrypts the next one,
// since the sync waits for the disk and the renames for the file system. One batch at a
// time: the next one waits for it.

#include "PendingOutputFile.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace arkelo {

class OutputBatch {
public:
    // A batch is put in place when it holds this many files or bytes.
    static constexpr size_t MaxFiles = 128;
    static constexpr int64_t MaxBytes = int64_t(256) << 20;

    OutputBatch() = default;
    // Waits for a batch being put in place; files not put in place are removed.
    ~OutputBatch();
    OutputBatch(const OutputBatch &) = delete;
    OutputBatch &operator=(const OutputBatch &) = delete;

    // Takes a complete file of `bytes` bytes, which stays open until it is put in place.
    void add(std::unique_ptr<PendingOutputFile> file, int64_t bytes);
    // Whether a file waits for this final path, in the batch or in the one being put in place.
    bool holds(const QString &finalPath) const;
    bool full() const { return m_files.size() >= MaxFiles || m_bytes >= MaxBytes; }
    // Whether files were handed on whose placing has not been waited for.
    bool placing() const { return m_worker.joinable() || !m_placed.empty(); }
    // Set as soon as putting a batch in place failed; the next putInPlaceLater() or
    // putInPlace() throws the error, and no file goes in place after it.
    bool failed() const { return m_failed.load(std::memory_order_relaxed); }

    // Starts putting the files added so far in place on the batch's thread, once the batch
    // before has finished. Throws what putting that one in place threw.
    void putInPlaceLater();
    // Makes every file added so far durable, puts each in place and syncs their folders,
    // and waits for it. Returns the identities of the files put in place since the last
    // call. Throws EFileError; the files not yet in place are then removed.
    std::vector<FileIdentity> putInPlace();

private:
    using Files = std::vector<std::unique_ptr<PendingOutputFile>>;
    static void place(Files files, std::vector<FileIdentity> &placed);
    void waitForWorker();

    Files m_files;
    std::set<QString> m_finalPaths;
    std::set<QString> m_placingPaths;  // of the batch on the thread
    int64_t m_bytes = 0;
    std::thread m_worker;
    std::vector<FileIdentity> m_placed; // written by the thread until it is joined
    std::exception_ptr m_error;        // likewise
    std::atomic<bool> m_failed{false};
};

} // namespace arkelo
