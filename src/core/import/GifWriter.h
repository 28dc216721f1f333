#pragma once

// Qt reads GIF but cannot write it: thumbnails of GIF photos are written here.

#include <QByteArray>
#include <QImage>

namespace arkelo {

// A one-frame GIF of `image` in at most 256 colours. When the image has alpha, pixels less
// than half opaque become the one transparent colour GIF has. Empty when it cannot be made.
QByteArray EncodeGif(const QImage &image);

} // namespace arkelo
