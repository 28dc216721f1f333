#pragma once

// The preview picture of every video and audio item is a full-size PNG of its first frame.
// With libpng's defaults (every filter tried on every row, deflate level 6) a noisy 1080p
// frame takes over half a second; the Up filter with run-length deflate takes a sixth of
// that for a few per cent more bytes.

#include <QByteArray>
#include <QImage>

namespace arkelo {

// A PNG of `image`, 8 bits a channel, with alpha only when the image has it. Empty when it
// cannot be made.
QByteArray EncodeFastPng(const QImage &image);

} // namespace arkelo
