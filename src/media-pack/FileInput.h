#pragma once

// An InputSource over a regular file opened by path.

#include "InputSource.h"

#include <memory>

namespace arkelo::mediapack {

class FileInput final : public InputSource {
public:
    // Null when `path` cannot be opened or is not a regular file (a pipe or a device could
    // block or never end).
    static std::unique_ptr<FileInput> Open(const char *path);
    ~FileInput() override;
    FileInput(const FileInput &) = delete;
    FileInput &operator=(const FileInput &) = delete;

    int32_t Read(uint8_t *buffer, int32_t size) override;
    bool Seek(int64_t position) override;
    int64_t Size() override;

private:
    FileInput(int fd, int64_t size) : m_fd(fd), m_size(size) {}

    int m_fd;
    int64_t m_size;
};

} // namespace arkelo::mediapack
