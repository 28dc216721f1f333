#pragma once

// A folder's entries as the file system names them, one file per platform. QDir leaves out
// a name that is not valid UTF-8 and shows a folder it cannot read as empty; add -r must
// report both.

#include <QByteArray>
#include <QList>
#include <QString>

namespace arkelo::cli {

struct FolderListing {
    QList<QByteArray> names;  // without "." and "..", in byte order
    QString error;            // the system's reason when the folder could not be read; empty when it was
};

FolderListing ListFolder(const QString &path);

// Whether the system refuses `path` for its length alone.
bool PathTooLong(const QString &path);

} // namespace arkelo::cli
