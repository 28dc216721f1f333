#pragma once

// HEIF and WebP files the import tests make with the libraries' own encoders.

#include <QByteArray>
#include <QImage>

namespace arkelo::test {

enum class HeifCodec { Hevc, Av1 };

// The picture as a HEIF file (HEIC for HEVC, AVIF for AV1) whose rotation and mirroring boxes
// ask for the EXIF `orientation` (1 to 8); empty when this libheif has no encoder for it.
QByteArray EncodedHeif(const QImage &image, HeifCodec codec, int orientation = 1);

// The picture as a WebP file, lossless (keeping alpha) or lossy, with an EXIF chunk holding
// `orientation` when it is not 0.
QByteArray EncodedWebp(const QImage &image, bool lossless, int orientation = 0);

} // namespace arkelo::test
