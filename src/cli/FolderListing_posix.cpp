#include "FolderListing.h"

#include <QFile>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace arkelo::cli {

FolderListing ListFolder(const QString &path)
{
    FolderListing listing;
    DIR *folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder) {
        listing.error = QString::fromLocal8Bit(std::strerror(errno));
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (!entry) {
            // A folder read in part is not read: what is missing could not be reported.
            if (errno != 0)
                listing.error = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            listing.names << name;
    }
    ::closedir(folder);
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

bool PathTooLong(const QString &path)
{
    // PATH_MAX counts the terminating zero.
    return QFile::encodeName(path).size() >= PATH_MAX;
}

} // namespace arkelo::cli
