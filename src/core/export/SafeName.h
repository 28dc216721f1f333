#pragma once

// Item and folder names come from the archive, which anyone may have made. Before a name
// becomes a file or directory on disk it is made safe: it cannot name a parent, hold a path
// separator or NUL, or be too long for the file system, so whatever the archive says, output
// stays inside the directory the user chose.

#include <QString>

namespace arkelo {

// `name` itself when it is safe, else a safe form of it: separators ('/' and '\', and ':'
// on Windows) and control characters (NUL included) become '_'; "", "." and ".." become "_",
// "_." and "_.."; a name longer than the file system's 255 bytes (UTF-8) is shortened,
// keeping its extension when that fits.
QString SafeDiskName(const QString &name);

} // namespace arkelo
