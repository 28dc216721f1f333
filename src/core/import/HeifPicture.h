#pragma once

// HEIF pictures (a phone's HEIC, AVIF and the other HEIF brands) through libheif. Its decode
// applies the file's own rotation and mirroring boxes, which is where HEIF keeps a picture's
// orientation; an EXIF block inside only repeats it and is not applied a second time.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace arkelo {

// Whether the bytes begin as a HEIF file that libheif reads.
bool IsHeifPicture(const QByteArray &bytes);

// The primary picture's size as it is seen (after its rotation); invalid when it cannot be read.
QSize HeifPictureSize(const QByteArray &bytes);

// The primary picture, oriented, as RGB32 (ARGB32 premultiplied when it has alpha); null when
// it does not decode or has more than `maxPixels`.
QImage DecodeHeif(const QByteArray &bytes, qint64 maxPixels);

} // namespace arkelo
