/*
 * Flattens a drop into one list of absolute file paths, walking a dropped folder to any depth.
 */
#include "DroppedFiles.h"

#include <QDirIterator>
#include <QFileInfo>

namespace arkelo {

QStringList FilesOfDrop(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo dropped(url.toLocalFile());
        if (dropped.isFile()) {
            files << dropped.absoluteFilePath();
        } else if (dropped.isDir()) {
            QStringList below;
            QDirIterator it(dropped.absoluteFilePath(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                below << it.next();
            // QDirIterator promises no order, so a folder's files are sorted among themselves,
            // which leaves the drop's own order between entries intact.
            below.sort();
            files += below;
        }
    }
    return files;
}

} // namespace arkelo
