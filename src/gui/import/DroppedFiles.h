#pragma once

// What a drop from a file manager asks to encrypt: its local files, each dropped folder's
// files below it at any depth.

#include <QList>
#include <QStringList>
#include <QUrl>

namespace arkelo {

// The files of `urls` in the order dropped; a folder's files sorted by their path, so that the
// same folder always lists the same way. Anything that is not a local file or folder is left out.
QStringList FilesOfDrop(const QList<QUrl> &urls);

} // namespace arkelo
