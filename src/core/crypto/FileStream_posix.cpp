/*
 * Implements a file stream on a POSIX descriptor, with the position kept in the object and not in
 * the kernel. Transfers go through pread and pwrite at explicit offsets, so readAt can serve any
 * offset without disturbing read or write. Partial transfers and interrupted calls are resumed,
 * and other failures become an EFileError carrying the path and errno.
 */
#include "Stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arkelo {

EFileError::EFileError(const std::string &path, const std::string &what, int errorNumber)
    : std::runtime_error(what + " \"" + path + "\": " + std::strerror(errorNumber))
    , m_path(path)
    , m_errno(errorNumber)
{
}

FileStream::FileStream(const std::string &path, Mode mode)
    : m_path(path)
{
    // Keeps the descriptor from leaking into programs this process starts with exec.
    int flags = O_CLOEXEC;
    const char *action = "Cannot open";
    switch (mode) {
    case Mode::ReadOnly: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; action = "Cannot create"; break;
    // O_EXCL makes the open fail with EEXIST when the path exists, so an existing file is never
    // truncated.
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; action = "Cannot create"; break;
    }
    // The process umask takes its bits away from 0666.
    m_fd = ::open(path.c_str(), flags, 0666);
    if (m_fd < 0)
        throw EFileError(path, action, errno);
}

FileStream::~FileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t FileStream::read(void *buffer, int64_t count)
{
    const int64_t got = readAt(m_position, buffer, count);
    m_position += got;
    return got;
}

int64_t FileStream::readAt(int64_t offset, void *buffer, int64_t count) const
{
    int64_t total = 0;
    auto *out = static_cast<uint8_t *>(buffer);
    while (total < count) {
        const ssize_t got = ::pread(m_fd, out + total, static_cast<size_t>(count - total), offset + total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError(m_path, "Cannot read", errno);
        }
        // Zero means end of file, so a result below `count` tells the caller the file ended there.
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

int64_t FileStream::write(const void *buffer, int64_t count)
{
    int64_t total = 0;
    const auto *in = static_cast<const uint8_t *>(buffer);
    while (total < count) {
        const ssize_t put = ::pwrite(m_fd, in + total, static_cast<size_t>(count - total), m_position + total);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError(m_path, "Cannot write", errno);
        }
        total += put;
    }
    // Moves only once everything is written: after a throw the position is unchanged, though some
    // bytes may already be in the file.
    m_position += total;
    return total;
}

void FileStream::setPosition(int64_t position)
{
    m_position = position < 0 ? 0 : position;
}

int64_t FileStream::size() const
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        throw EFileError(m_path, "Cannot query the size of", errno);
    return info.st_size;
}

void FileStream::setSize(int64_t size)
{
    if (::ftruncate(m_fd, size) != 0)
        throw EFileError(m_path, "Cannot resize", errno);
    // After a shrink the position is pulled back to the new end, so the next write leaves no gap.
    if (m_position > size)
        m_position = size;
}

void FileStream::flush()
{
    if (::fsync(m_fd) != 0)
        throw EFileError(m_path, "Cannot flush", errno);
}

} // namespace arkelo
