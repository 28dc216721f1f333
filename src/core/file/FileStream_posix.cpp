#include "FileCalls.h"
#include "Stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace arkelo {

namespace {

std::atomic<FileCallHook *> g_hook{nullptr};

// Asks the hook about a call; throws as the system would when the hook fails it.
void passHook(const FileCallInfo &call, const char *action)
{
    FileCallHook *hook = g_hook.load(std::memory_order_acquire);
    if (!hook)
        return;
    if (const int error = hook->before(call))
        throw EFileError(call.path, action, error);
}

} // namespace

void SetFileCallHook(FileCallHook *hook)
{
    g_hook.store(hook, std::memory_order_release);
}

FileCallHook *CurrentFileCallHook()
{
    return g_hook.load(std::memory_order_acquire);
}

EFileError::EFileError(const std::string &path, const std::string &what, int errorNumber)
    : EFileError(path, what, errorNumber, std::strerror(errorNumber))
{
}

EFileError::EFileError(const std::string &path, const std::string &what, int errorNumber, const std::string &reason)
    : std::runtime_error(what + " \"" + path + "\": " + reason)
    , m_path(path)
    , m_errno(errorNumber)
{
}

FileStream::FileStream(const std::string &path, Mode mode, Only only)
    : m_path(path)
{
    int flags = O_CLOEXEC;
    if (only == Only::RegularFile)
        flags |= O_NOFOLLOW | O_NONBLOCK;
    const char *action = "Cannot open";
    switch (mode) {
    case Mode::ReadOnly: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; action = "Cannot create"; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; action = "Cannot create"; break;
    }
    if (flags & O_CREAT)
        passHook({FileCall::Create, path}, action);
    m_fd = ::open(path.c_str(), flags, 0666);
    if (m_fd < 0) {
        if (errno == ELOOP && only == Only::RegularFile)
            throw EFileError(path, action, errno, "it is a symbolic link");
        throw EFileError(path, action, errno);
    }
    if (only == Only::RegularFile) {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            throw EFileError(path, action, EINVAL, "it is not a regular file");
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
}

FileStream::FileStream(int directory, const std::string &name, const std::string &path)
    : m_path(path)
{
    passHook({FileCall::Create, path}, "Cannot create");
    m_fd = ::openat(directory, name.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        throw EFileError(path, "Cannot create", errno);
}

FileStream::FileStream(int directory, const std::string &path, Unnamed)
    : m_path(path)
{
    passHook({FileCall::Create, path, -1, 0, 0, nullptr, true}, "Cannot create");
#ifdef O_TMPFILE
    m_fd = ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw EFileError(path, "Cannot create", errno);
#else
    (void)directory;
    throw EFileError(path, "Cannot create", EOPNOTSUPP);
#endif
}

bool UnnamedFilesUnsupported(int errorNumber)
{
    // EISDIR: a kernel without O_TMPFILE takes it for O_DIRECTORY.
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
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
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

int64_t FileStream::write(const void *buffer, int64_t count)
{
    passHook({FileCall::Write, m_path, m_fd, m_position, count}, "Cannot write");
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
    m_position += total;
    return total;
}

void FileStream::writeAt(int64_t offset, std::span<const std::span<const uint8_t>> parts)
{
    int64_t count = 0;
    for (const std::span<const uint8_t> part : parts)
        count += static_cast<int64_t>(part.size());
    passHook({FileCall::Write, m_path, m_fd, offset, count}, "Cannot write");
    std::vector<iovec> pending;
    pending.reserve(parts.size());
    for (const std::span<const uint8_t> part : parts)
        pending.push_back({const_cast<uint8_t *>(part.data()), part.size()});
    size_t next = 0;
    while (next < pending.size()) {
        const int batch = static_cast<int>(std::min<size_t>(pending.size() - next, IOV_MAX));
        ssize_t put = ::pwritev(m_fd, pending.data() + next, batch, offset);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError(m_path, "Cannot write", errno);
        }
        offset += put;
        // Past the parts written whole; a part written in part goes on from where it stopped.
        while (next < pending.size() && static_cast<size_t>(put) >= pending[next].iov_len) {
            put -= static_cast<ssize_t>(pending[next].iov_len);
            ++next;
        }
        if (put > 0) {
            pending[next].iov_base = static_cast<uint8_t *>(pending[next].iov_base) + put;
            pending[next].iov_len -= static_cast<size_t>(put);
        }
    }
}

void FileStream::copyRangeFrom(const FileStream &source, int64_t sourceOffset, int64_t offset, int64_t count)
{
    passHook({FileCall::Write, m_path, m_fd, offset, count}, "Cannot write");
    int64_t done = 0;
#ifdef __linux__
    while (done < count) {
        loff_t from = sourceOffset + done;
        loff_t to = offset + done;
        const ssize_t put = ::copy_file_range(source.m_fd, &from, m_fd, &to, static_cast<size_t>(count - done), 0);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            // Not offered for this pair (across file systems on older kernels, or by the file
            // system at all): the buffer below does it.
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
                break;
            throw EFileError(m_path, "Cannot write", errno);
        }
        if (put == 0)
            throw EReadError();
        done += put;
    }
#endif
    std::vector<uint8_t> buffer;
    while (done < count) {
        const int64_t piece = std::min<int64_t>(count - done, 1 << 20);
        buffer.resize(static_cast<size_t>(piece));
        if (source.readAt(sourceOffset + done, buffer.data(), piece) != piece)
            throw EReadError();
        for (int64_t put = 0; put < piece;) {
            const ssize_t n = ::pwrite(m_fd, buffer.data() + put, static_cast<size_t>(piece - put), offset + done + put);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw EFileError(m_path, "Cannot write", errno);
            }
            put += n;
        }
        done += piece;
    }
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

FileStream::Identity FileStream::identity() const
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        throw EFileError(m_path, "Cannot query the identity of", errno);
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_nlink)};
}

void FileStream::setSize(int64_t size)
{
    passHook({FileCall::Resize, m_path, m_fd, size}, "Cannot resize");
    if (::ftruncate(m_fd, size) != 0)
        throw EFileError(m_path, "Cannot resize", errno);
    if (m_position > size)
        m_position = size;
}

void FileStream::flush()
{
    passHook({FileCall::Sync, m_path, m_fd}, "Cannot flush");
    if (::fsync(m_fd) != 0)
        throw EFileError(m_path, "Cannot flush", errno);
}

void FileStream::flushData()
{
    passHook({FileCall::Sync, m_path, m_fd}, "Cannot flush");
    if (::fdatasync(m_fd) != 0)
        throw EFileError(m_path, "Cannot flush", errno);
}

void FileStream::startWriteback(int64_t offset, int64_t count)
{
#ifdef __linux__
    ::sync_file_range(m_fd, offset, count, SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)count;
#endif
}

// Open-file-description locks where the system has them: classic POSIX record locks belong
// to the process and vanish when any descriptor of the file closes, and the engines open an
// archive by name many times over.
#ifdef F_OFD_SETLK
constexpr int SetLock = F_OFD_SETLK;
#else
constexpr int SetLock = F_SETLK;
#endif

bool FileStream::tryLock(int64_t offset, LockKind kind)
{
    struct flock lock {};
    lock.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    while (::fcntl(m_fd, SetLock, &lock) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw EFileError(m_path, "Cannot lock", errno);
    }
    return true;
}

void FileStream::unlock(int64_t offset)
{
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    ::fcntl(m_fd, SetLock, &lock);
}

namespace {

// The process's umask, read without setting it: umask() would change it for every thread
// for a moment. Where it cannot be read, the file stays private.
mode_t CurrentUmask()
{
    static const mode_t mask = [] {
        mode_t found = 077;
        if (FILE *status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    found = static_cast<mode_t>(value & 0777);
                    break;
                }
            std::fclose(status);
        }
        return found;
    }();
    return mask;
}

} // namespace

void FileStream::linkAs(int directory, const std::string &directoryPath, const std::string &name)
{
    const std::string target = directoryPath + '/' + name;
    passHook({FileCall::Rename, m_path, -1, 0, 0, &target}, "Cannot create");
#ifdef AT_EMPTY_PATH
    if (::linkat(m_fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0)
        return;
    // AT_EMPTY_PATH asks for a capability most users lack; the descriptor's entry in /proc
    // reaches the same file.
    if (errno != ENOENT && errno != EPERM)
        throw EFileError(target, "Cannot create", errno);
#endif
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(m_fd);
    if (::linkat(AT_FDCWD, descriptorPath.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw EFileError(target, "Cannot create", errno);
}

void FileStream::giveOrdinaryMode()
{
    if (::fchmod(m_fd, 0666 & ~CurrentUmask()) != 0)
        throw EFileError(m_path, "Cannot change the permissions of", errno);
}

void FileStream::giveModeOf(const FileStream &model)
{
    struct stat info {};
    if (::fstat(model.m_fd, &info) != 0)
        throw EFileError(model.m_path, "Cannot query the permissions of", errno);
    // Only a privileged process may give a file away, and the group only to a group of its
    // own; what it may not give stays as for any file it makes.
    if (::fchown(m_fd, info.st_uid, info.st_gid) != 0)
        (void)::fchown(m_fd, static_cast<uid_t>(-1), info.st_gid);
    if (::fchmod(m_fd, info.st_mode & 07777) != 0)
        throw EFileError(m_path, "Cannot change the permissions of", errno);
}

int64_t AvailableBytesOn(const std::string &path)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        throw EFileError(path, "Cannot query the free space of", errno);
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

void RenameFile(const std::string &from, const std::string &to, bool replace)
{
    passHook({FileCall::Rename, from, -1, 0, 0, &to}, "Cannot rename");
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw EFileError(from, "Cannot rename", errno);
        return;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        throw EFileError(to, "Cannot rename", errno);
#endif
    // A hard link fails when the name is taken, so the check and the move are one step.
    if (::link(from.c_str(), to.c_str()) != 0)
        throw EFileError(to, "Cannot create", errno);
    if (::unlink(from.c_str()) != 0)
        throw EFileError(from, "Cannot remove", errno);
}

void RemoveFile(const std::string &path)
{
    passHook({FileCall::Remove, path}, "Cannot remove");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw EFileError(path, "Cannot remove", errno);
}

namespace {

// An open descriptor of `path`, closed when it goes.
class OpenedPath {
public:
    OpenedPath(const std::string &path, int flags)
        : m_fd(::open(path.c_str(), flags | O_CLOEXEC))
    {
        if (m_fd < 0)
            throw EFileError(path, "Cannot open", errno);
    }
    ~OpenedPath() { ::close(m_fd); }
    OpenedPath(const OpenedPath &) = delete;
    OpenedPath &operator=(const OpenedPath &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

std::string EntryPath(const std::string &directoryPath, const std::string &name)
{
    return directoryPath + '/' + name;
}

void FsyncDirectory(int directory, const std::string &directoryPath)
{
    // Some file systems cannot sync a directory; their renames are as durable as they get.
    if (::fsync(directory) != 0 && errno != EINVAL && errno != ENOTSUP)
        throw EFileError(directoryPath, "Cannot flush", errno);
}

void SyncFileSystemHolding(int fd, const std::string &path)
{
#ifdef __linux__
    if (::syncfs(fd) != 0)
        throw EFileError(path, "Cannot flush", errno);
#else
    // Without a per-file-system sync, the whole system's is the one call that covers all.
    (void)fd;
    (void)path;
    ::sync();
#endif
}

} // namespace

void RenameFileIn(int directory, const std::string &directoryPath, const std::string &from, const std::string &to)
{
    const std::string fromPath = EntryPath(directoryPath, from);
    const std::string toPath = EntryPath(directoryPath, to);
    passHook({FileCall::Rename, fromPath, -1, 0, 0, &toPath}, "Cannot rename");
    if (::renameat(directory, from.c_str(), directory, to.c_str()) != 0)
        throw EFileError(fromPath, "Cannot rename", errno);
}

void RemoveFileIn(int directory, const std::string &directoryPath, const std::string &name)
{
    const std::string path = EntryPath(directoryPath, name);
    passHook({FileCall::Remove, path}, "Cannot remove");
    if (::unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT)
        throw EFileError(path, "Cannot remove", errno);
}

void SyncDirectory(const std::string &directory)
{
    passHook({FileCall::SyncDirectory, directory}, "Cannot flush");
    const OpenedPath opened(directory, O_RDONLY | O_DIRECTORY);
    FsyncDirectory(opened.fd(), directory);
}

void SyncDirectory(int directory, const std::string &directoryPath)
{
    passHook({FileCall::SyncDirectory, directoryPath}, "Cannot flush");
    FsyncDirectory(directory, directoryPath);
}

void SyncFileSystemOf(const std::string &path)
{
    passHook({FileCall::SyncFileSystem, path}, "Cannot flush");
    const OpenedPath opened(path, O_RDONLY);
    SyncFileSystemHolding(opened.fd(), path);
}

void SyncFileSystemOf(int directory, const std::string &directoryPath)
{
    passHook({FileCall::SyncFileSystem, directoryPath}, "Cannot flush");
    SyncFileSystemHolding(directory, directoryPath);
}

} // namespace arkelo
