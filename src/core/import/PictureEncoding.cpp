#include "PictureEncoding.h"

#include "GifWriter.h"

#include <QBuffer>
#include <QImageWriter>

namespace arkelo {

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
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace arkelo
