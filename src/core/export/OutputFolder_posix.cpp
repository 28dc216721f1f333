#include "OutputFolder.h"

#include "core/file/FileCalls.h"
#include "core/file/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arkelo {
namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Whether the regular file `name` of `directory` is a pending file that no writer holds.
// The lock is taken and kept until the file is gone, so a writer that creates the name
// meanwhile fails to lock it and goes on under another.
bool IsAbandoned(int directory, const QByteArray &name, int &lockedFd)
{
    lockedFd = ::openat(directory, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lockedFd < 0)
        return false;
    struct stat info {};
    if (::fstat(lockedFd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(lockedFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(lockedFd);
    lockedFd = -1;
    return false;
}

} // namespace

QString PendingFileName()
{
    // A short name of its own, so a final name near the length limit still has one.
    return QStringLiteral(".arkelo-%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool IsPendingFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.arkelo-[0-9a-f]{8}\\.part$"));
    return pattern.match(name).hasMatch();
}

std::shared_ptr<const OutputFolder> OutputFolder::Open(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), DirectoryFlags);
    if (fd < 0)
        throw EFileError(encoded.toStdString(), "Cannot open", errno);
    std::shared_ptr<const OutputFolder> folder(new OutputFolder(fd, path));
    folder->removeLeftovers();
    return folder;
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
    std::shared_ptr<const OutputFolder> folder(new OutputFolder(fd, m_path + u'/' + name));
    folder->removeLeftovers();
    return folder;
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

void OutputFolder::removeLeftovers() const
{
    for (const QString &name : entryNames()) {
        if (!IsPendingFileName(name))
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        int lockedFd = -1;
        if (!IsAbandoned(m_fd, encoded, lockedFd))
            continue;
        try {
            RemoveFileIn(m_fd, encodedPath(), encoded.toStdString());
        } catch (const EFileError &) {
            // Someone else's, in a shared folder: it stays, and the job goes on.
        }
        ::close(lockedFd);
    }
}

std::string OutputFolder::encodedPath() const
{
    return QFile::encodeName(m_path).toStdString();
}

} // namespace arkelo
