#pragma once

// A file that lives in memory but has a path, so engines that open archives by name can be
// fed fuzzer input without touching the disk.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace arkelo::fuzz {

class MemoryFile {
public:
    MemoryFile()
        : m_fd(memfd_create("arkelo-fuzz", 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("memfd_create failed");
    }
    ~MemoryFile() { ::close(m_fd); }

    void assign(const uint8_t *data, size_t size)
    {
        if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size))
            throw std::runtime_error("cannot fill the memory file");
    }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd;
};

} // namespace arkelo::fuzz
