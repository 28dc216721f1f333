#pragma once

// The orientation tag of an EXIF block (a TIFF header and its first directory, with or
// without the "Exif\0\0" mark in front), as QImageReader reports a JPEG's. WebP keeps its
// EXIF in a chunk of its own, which no decoder applies.

#include <QByteArray>
#include <QImageIOHandler>

namespace arkelo {

// None when the block holds no orientation, a value outside 1 to 8, or is malformed.
QImageIOHandler::Transformations ExifOrientation(const QByteArray &exif);

} // namespace arkelo
