/*
 * Decodes photo bytes by their content: HEIF and WebP are recognized first, and everything else
 * goes to Qt's reader.
 */
#include "PhotoDecode.h"

#include "HeifPicture.h"
#include "PhotoImport.h"
#include "WebpPicture.h"

#include <QBuffer>
#include <QImageReader>

namespace arkelo {

QImage DecodeStoredPhoto(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (IsHeifPicture(bytes))
        return DecodeHeif(bytes, MaxPhotoPixels);
    if (IsWebpPicture(bytes))
        return DecodeWebp(bytes, MaxPhotoPixels);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // 2^28 pixels at 8 bytes each make 2048 MiB, which replaces Qt's smaller default.
    reader.setAllocationLimit(PhotoDecodeLimitMiB);
    return reader.read();
}

} // namespace arkelo
