#pragma once

// The finished files of a decrypt job, put in place together. A file's own sync commits the
// file system's journal, several milliseconds apiece, which on a folder of small files
// costs more than the decryption. So finished files wait under their temporary names, and
// a batch is made durable with one sync of the file system, renamed into place, and each
// of its folders synced once. Until its batch is put in place a file is not under its final
// name: a crash leaves hidden temporary files, never a partial or empty file under a name.

#include "PendingOutputFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace arkelo {

class OutputBatch {
public:
    // A batch is put in place when it holds this many files or bytes.
    static constexpr size_t MaxFiles = 128;
    static constexpr int64_t MaxBytes = int64_t(256) << 20;

    // Files not put in place are removed with their temporary names.
    ~OutputBatch() = default;

    // Takes a complete file (finish() is called here) of `bytes` bytes.
    void add(std::unique_ptr<PendingOutputFile> file, int64_t bytes);
    bool holds(const QString &finalPath) const { return m_finalPaths.contains(finalPath); }
    bool full() const { return m_files.size() >= MaxFiles || m_bytes >= MaxBytes; }
    bool empty() const { return m_files.empty(); }

    // Makes the files durable, renames each into place and syncs their folders. Returns the
    // final paths put in place, in the order added. Throws EFileError; the files not yet
    // renamed are then removed.
    std::vector<QString> putInPlace();

private:
    std::vector<std::unique_ptr<PendingOutputFile>> m_files;
    std::set<QString> m_finalPaths;
    int64_t m_bytes = 0;
};

} // namespace arkelo
