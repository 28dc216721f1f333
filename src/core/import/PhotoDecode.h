#pragma once

// A stored photo decoded for showing, whatever format import kept it in: BMP, GIF, JPEG and
// PNG through Qt, HEIF (HEIC, AVIF) and WebP through their libraries; its orientation applied,
// so that it comes out at the size its record holds.

#include <QByteArray>
#include <QImage>

namespace arkelo {

// Null when the bytes are no picture of these formats, or one of more than MaxPhotoPixels.
QImage DecodeStoredPhoto(const QByteArray &bytes);

} // namespace arkelo
