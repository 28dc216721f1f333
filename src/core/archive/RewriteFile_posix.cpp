/*
 * Creates the new file in the archive's folder, without a name where the file system allows it,
 * and puts it in the archive's place by a rename. The constructor keeps the folder open, and later
 * links, renames and removals are made relative to that descriptor. Once it is constructed,
 * m_hiddenName is non-empty just while there is a name to remove or rename, and the destructor and
 * replace() go by that. An flock on the file tells a running rewrite's file from a leftover.
 */
#include "RewriteFile.h"

#include "core/file/FileCalls.h"

#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace arkelo {

namespace {

constexpr int NameAttempts = 100;

std::string hiddenPrefix(const std::string &archiveName)
{
    return '.' + archiveName + ".rewrite-";
}

std::string newHiddenName(const std::string &archiveName)
{
    // Eight hex digits and the closing zero: 42 gives "0000002a". IsLeftoverName counts on this
    // length.
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", QRandomGenerator::global()->generate());
    return hiddenPrefix(archiveName) + suffix;
}

} // namespace

bool RewriteFile::IsLeftoverName(const std::string &name, const std::string &archiveName)
{
    const std::string prefix = hiddenPrefix(archiveName);
    // For "a.dat" the prefix ".a.dat.rewrite-" has 15 characters, so a match has 23. The last
    // eight may be any characters.
    return name.size() == prefix.size() + 8 && name.compare(0, prefix.size(), prefix) == 0;
}

RewriteFile::RewriteFile(const std::string &archivePath)
{
    const std::filesystem::path path(archivePath);
    m_folderPath = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    m_archiveName = path.filename().string();
    m_folder = ::open(m_folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        throw EFileError(m_folderPath, "Cannot open", errno);
    // A constructor that throws gets no destructor call, so the folder is closed in the outer
    // catch.
    try {
        removeLeftovers();
        // The hook and the errors know the file by the hidden name it gets before the rename.
        m_hiddenName = newHiddenName(m_archiveName);
        try {
            m_file = std::make_unique<FileStream>(m_folder, m_folderPath + '/' + m_hiddenName, FileStream::Unnamed{});
            // The file has no name on disk; the empty string tells the destructor to remove
            // nothing and replace() to link it first.
            m_hiddenName.clear();
            ::flock(m_file->descriptor(), LOCK_EX | LOCK_NB);
        } catch (const EFileError &e) {
            if (!UnnamedFilesUnsupported(e.errorNumber()))
                throw;
            createNamed();
        }
    } catch (...) {
        ::close(m_folder);
        throw;
    }
}

RewriteFile::~RewriteFile()
{
    // Removal comes before the file is closed, while its lock still keeps another rewrite's sweep
    // away from the name.
    if (!m_replaced && !m_hiddenName.empty()) {
        try {
            RemoveFileIn(m_folder, m_folderPath, m_hiddenName);
        } catch (const EFileError &) {
            // Left unlocked once the file closes, for the next rewrite to remove.
        }
    }
    m_file.reset();
    ::close(m_folder);
}

void RewriteFile::removeLeftovers()
{
    // The listing needs a descriptor of its own: closedir closes it, while m_folder has to stay
    // open for later calls.
    const int listing = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        throw EFileError(m_folderPath, "Cannot open", errno);
    DIR *folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        throw EFileError(m_folderPath, "Cannot list", errno);
    }
    // Names are collected first, so the folder is not changed while it is being read.
    std::vector<std::string> found;
    while (const dirent *entry = ::readdir(folder))
        if (IsLeftoverName(entry->d_name, m_archiveName))
            found.emplace_back(entry->d_name);
    ::closedir(folder);
    for (const std::string &name : found) {
        // O_NOFOLLOW refuses a symbolic link with such a name, and O_NONBLOCK keeps a FIFO from
        // blocking the open.
        const int fd = ::openat(m_folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A rewrite that is still running holds its file locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            try {
                RemoveFileIn(m_folder, m_folderPath, name);
            } catch (const EFileError &) {
                // Harmless where it is; the next rewrite tries again.
            }
        }
        ::close(fd);
    }
}

void RewriteFile::createNamed()
{
    for (int attempt = 1;; ++attempt) {
        m_hiddenName = newHiddenName(m_archiveName);
        try {
            m_file = std::make_unique<FileStream>(m_folder, m_hiddenName, m_folderPath + '/' + m_hiddenName);
        } catch (const EFileError &e) {
            m_hiddenName.clear();
            // Only a name already taken is worth another try; other errors would come again under
            // a new name.
            if (e.errorNumber() != EEXIST || attempt == NameAttempts)
                throw;
            continue;
        }
        if (::flock(m_file->descriptor(), LOCK_EX | LOCK_NB) == 0)
            return;
        // A sweep took it for a leftover between its creation and this lock.
        m_file.reset();
        if (attempt == NameAttempts)
            throw EFileError(m_folderPath + '/' + m_hiddenName, "Cannot lock", EWOULDBLOCK);
    }
}

void RewriteFile::replace(const FileStream &old)
{
    // Mode and data are settled before the rename, so the archive's name passes to a complete
    // file.
    m_file->giveModeOf(old);
    m_file->flush();
    if (m_hiddenName.empty()) {
        // A name is never replaced by a link: the file takes a hidden one, then the rename
        // replaces the archive in one step.
        for (int attempt = 1;; ++attempt) {
            const std::string name = newHiddenName(m_archiveName);
            try {
                m_file->linkAs(m_folder, m_folderPath, name);
                // Recorded as soon as the link exists, so the destructor removes the name if the
                // rename fails.
                m_hiddenName = name;
                break;
            } catch (const EFileError &e) {
                if (e.errorNumber() != EEXIST || attempt == NameAttempts)
                    throw;
            }
        }
    }
    RenameFileIn(m_folder, m_folderPath, m_hiddenName, m_archiveName);
    // Set before the folder is synced: if that throws, the rename has already happened and there
    // is nothing left to remove.
    m_replaced = true;
    m_hiddenName.clear();
    SyncDirectory(m_folder, m_folderPath);
}

} // namespace arkelo
