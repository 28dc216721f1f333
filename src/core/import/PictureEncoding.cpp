/*
 * Scales pictures down and encodes them, GIF through its own writer and the other formats through
 * Qt.
 */
#include "PictureEncoding.h"

#include "GifWriter.h"

#include <QBuffer>
#include <QImageWriter>

namespace arkelo {

// Qt's smooth downscale is a box filter on its 32-bit formats.
QImage AreaScaled(QImage image, QSize size)
{
    if (image.size() == size)
        return image;
    // Premultiplied alpha keeps the colour of transparent pixels from bleeding into their
    // neighbours when they are averaged.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray EncodePicture(const QImage &image, const QByteArray &format)
{
    if (format == "gif")
        return EncodeGif(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(ImportJpegQuality);
    // A failed write may leave part of a file in `bytes`, so an empty array is returned instead.
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace arkelo
