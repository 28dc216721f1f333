#include "MediaPictures.h"

#include "PhotoSizes.h"

#include <QBuffer>
#include <QImageWriter>

namespace arkelo {
namespace {

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw std::runtime_error("a picture could not be encoded as " + std::string(format) + ": "
                                 + writer.errorString().toStdString());
    return bytes;
}

} // namespace

MediaPictures MakeMediaPictures(const QImage &frame)
{
    const QSize thumbnailSize = FitThumbnailSize(frame.width(), frame.height());
    const QImage thumbnail = frame.scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {encode(frame, "png"), encode(thumbnail, "bmp")};
}

} // namespace arkelo
