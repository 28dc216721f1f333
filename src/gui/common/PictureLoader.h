#pragma once

// The browser's pictures: thumbnails for the icon views and preview pictures for the video
// panel, both decrypted from the item's sized blobs under the picture key; and the two
// picture commands of the photo panel. A picture that cannot be read or decoded comes back
// null, and the caller shows the item's kind icon instead.

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveRef.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>

namespace arkelo {

// Decodes the picture bytes the engine read (empty when absent or damaged); null when
// there are none or they are no image.
QImage DecodePicture(const QByteArray &bytes);

// Called once for every thumbnail read from an archive; lets tests count reads.
void SetPictureReadObserver(std::function<void()> observer);

// The icon-view picture of a photo: the thumbnail scaled (area averaging, halves rounded to
// even) to fit `size` x `size` when larger, drawn centred on a white square of that size.
// Made at `devicePixelRatio`: the square has that many pixels per point, and the thumbnail
// keeps the size in points it has at scale 1.
QPixmap LoadThumbnailBitmap(const ArchiveRef &archive, const TFileInfo &info,
                            int size, qreal devicePixelRatio = 1.0);

// The video panel's picture: the video or audio item's stored preview at its full size;
// null when the item has none or it does not decode. Safe on any thread.
QImage ReadPreviewPicture(const ArchiveRef &archive, const TFileInfo &info);

enum class RotateDirection { RotateLeft, RotateRight };
// A quarter turn counter-clockwise (left) or clockwise (right); width and height swap.
void RotateGraphic(QImage &image, RotateDirection direction);

// The whole image onto the clipboard as a bitmap.
void CopyBitmapToClipboard(const QImage &image);

} // namespace arkelo
