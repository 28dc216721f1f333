#pragma once

// WebP pictures through libwebp: the first frame of an animated one, and the orientation of
// the file's EXIF chunk applied, since the format leaves that to whoever shows it.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace arkelo {

// Whether the bytes begin as a WebP file.
bool IsWebpPicture(const QByteArray &bytes);

// The picture's size as it is seen (after its EXIF orientation); invalid when it cannot be read.
QSize WebpPictureSize(const QByteArray &bytes);

// The first frame, oriented, as RGB32 (ARGB32 premultiplied when it has alpha); null when it
// does not decode or has more than `maxPixels`.
QImage DecodeWebp(const QByteArray &bytes, qint64 maxPixels);

} // namespace arkelo
