#pragma once

// What an imported photo becomes: the stored photo bytes, its thumbnail bytes and its size.
// A photo within the maximum (or with no maximum, or a GIF) is stored as the very bytes of
// the file; a larger one is scaled down (area-averaging) and encoded anew in its own format.
// The thumbnail is made from the (possibly scaled) picture in the same format; a GIF's
// thumbnail is a GIF. EXIF orientation is applied first, so sizes are those the picture is
// seen at. A JPEG whose target is at most half its size is decoded at a reduced scale.
// HEIF (HEIC, AVIF) and WebP photos are sized the same way, but what is made of them (a
// scaled photo, the thumbnail) is a JPEG, or a PNG when they have alpha: every reader of an
// archive decodes those, and not every one decodes these formats.

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <optional>

namespace arkelo {

// 268 megapixels: more than any camera or stitched panorama makes; a bigger picture is taken
// for a decompression bomb and refused before anything is decoded.
inline constexpr qint64 MaxPhotoPixels = qint64(1) << 28;
// Room for the largest accepted picture at 8 bytes a pixel (a 16-bit PNG with alpha); Qt's
// own default of 128 MB would refuse real 40-50 MP photos. Whatever decodes a stored photo
// gives it the same room.
inline constexpr int PhotoDecodeLimitMiB = int(MaxPhotoPixels * 8 / (1024 * 1024));

struct PhotoLimit {
    int width = 0;   // 0 in either = keep photos at their size
    int height = 0;
};

struct ImportedPhoto {
    QByteArray stored;     // the photo region's plaintext
    QByteArray thumbnail;  // the thumbnail region's plaintext
    QSize size;            // ImageWidth x ImageHeight
};

// `fileBytes` are the whole file; its content, never its name, tells the format. Empty when
// the bytes do not decode as a BMP, GIF, JPEG, PNG, HEIF or WebP picture, or when the picture has more
// than MaxPhotoPixels: then `refusedSize` (when given) gets the size its header tells, so
// that the refusal can say the picture is too large rather than broken.
std::optional<ImportedPhoto> ImportPhoto(const QByteArray &fileBytes, PhotoLimit limit, QSize *refusedSize = nullptr);

} // namespace arkelo
