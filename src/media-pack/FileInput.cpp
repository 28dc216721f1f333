/*
 * Serves bytes from a file descriptor that the object owns until its destructor closes it; reads
 * and seeks share the descriptor's offset.
 */
#include "FileInput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arkelo::mediapack {

std::unique_ptr<FileInput> FileInput::Open(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    // Checked on the open descriptor, not the path, so the answer holds for the very file that
    // gets read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileInput>(new FileInput(fd, status.st_size));
}

FileInput::~FileInput()
{
    ::close(m_fd);
}

int32_t FileInput::Read(uint8_t *buffer, int32_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, static_cast<size_t>(size));
        if (got >= 0)
            return static_cast<int32_t>(got);
        // A signal that came before any data is no error: the read is tried again.
        if (errno != EINTR)
            return -1;
    }
}

bool FileInput::Seek(int64_t position)
{
    return ::lseek(m_fd, position, SEEK_SET) == position;
}

int64_t FileInput::Size()
{
    return m_size;
}

} // namespace arkelo::mediapack
