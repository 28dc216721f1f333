#pragma once

// Pictures made on import: scaled down and written in the format of the file they come from.

#include <QByteArray>
#include <QImage>

namespace arkelo {

// High enough that a re-encoded photo shows no blocks, low enough to stay well below the
// size of the original.
inline constexpr int ImportJpegQuality = 90;

// `image` area-averaged to `size` (returned as it is when it has that size already).
QImage AreaScaled(QImage image, QSize size);

// `image` as a "bmp", "gif", "jpeg" or "png" file; empty when it cannot be written.
QByteArray EncodePicture(const QImage &image, const QByteArray &format);

} // namespace arkelo
