/*
 * Tells what a name on disk is and which file it stands for, identified by device and inode number
 * together. The lookups that return an entry describe a link itself, while IdentityOfFile follows
 * it to its target. Each lookup makes one system call and keeps no state.
 */
#include "DiskEntry.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace arkelo {
namespace {

FileIdentity identityOf(const struct stat &info)
{
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

} // namespace

DiskEntry LookUpDiskEntry(const QString &path)
{
    return LookUpDiskEntryIn(AT_FDCWD, path);
}

DiskEntry LookUpDiskEntryIn(int directory, const QString &name)
{
    struct stat info {};
    // Failures of every kind, not just a missing name, give the same default entry, without the
    // reason.
    if (::fstatat(directory, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    const DiskEntry::Kind kind = S_ISDIR(info.st_mode) ? DiskEntry::Kind::Directory
                               : S_ISLNK(info.st_mode) ? DiskEntry::Kind::Link
                                                       : DiskEntry::Kind::Other;
    return {kind, identityOf(info)};
}

std::optional<FileIdentity> IdentityOfFile(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> IdentityOfOpenFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

} // namespace arkelo
