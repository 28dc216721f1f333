#include "OutputFolder.h"

#include "core/file/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arkelo {
namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

std::shared_ptr<const OutputFolder> OutputFolder::Open(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), DirectoryFlags);
    if (fd < 0)
        throw EFileError(encoded.toStdString(), "Cannot open", errno);
    return std::shared_ptr<const OutputFolder>(new OutputFolder(fd, path));
}

std::shared_ptr<const OutputFolder> OutputFolder::MakeChosen(const QString &path)
{
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return Open(path);
}

OutputFolder::OutputFolder(int fd, const QString &path)
    : m_fd(fd)
    , m_path(path)
    , m_identity(IdentityOfOpenFile(fd).value_or(FileIdentity{}))
{
}

OutputFolder::~OutputFolder()
{
    ::close(m_fd);
}

std::shared_ptr<const OutputFolder> OutputFolder::child(const QString &name, DiskEntry::Kind &found) const
{
    const QByteArray encoded = QFile::encodeName(name);
    constexpr int Flags = DirectoryFlags | O_NOFOLLOW;
    int fd = ::openat(m_fd, encoded.constData(), Flags);
    if (fd < 0 && errno == ENOENT && ::mkdirat(m_fd, encoded.constData(), 0777) == 0)
        fd = ::openat(m_fd, encoded.constData(), Flags);
    if (fd < 0) {
        found = entry(name).kind;
        return nullptr;
    }
    found = DiskEntry::Kind::Directory;
    return std::shared_ptr<const OutputFolder>(new OutputFolder(fd, m_path + u'/' + name));
}

std::shared_ptr<const OutputFolder> OutputFolder::parent(const QString &parentPath, const FileIdentity &expected) const
{
    const int fd = ::openat(m_fd, "..", DirectoryFlags);
    if (fd < 0)
        return nullptr;
    std::shared_ptr<const OutputFolder> folder(new OutputFolder(fd, parentPath));
    if (folder->identity() != expected)
        return nullptr;
    return folder;
}

DiskEntry OutputFolder::entry(const QString &name) const
{
    return LookUpDiskEntryIn(m_fd, name);
}

QStringList OutputFolder::entryNames() const
{
    QStringList names;
    // A listing of its own: the stream reads through the descriptor it is given.
    const int fd = ::openat(m_fd, ".", DirectoryFlags);
    if (fd < 0)
        return names;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

std::string OutputFolder::encodedPath() const
{
    return QFile::encodeName(m_path).toStdString();
}

} // namespace arkelo
