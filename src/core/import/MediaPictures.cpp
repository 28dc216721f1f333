#include "MediaPictures.h"

#include "PhotoSizes.h"
#include "PictureEncoding.h"

#include <stdexcept>

namespace arkelo {
namespace {

QByteArray encoded(const QImage &image, const QByteArray &format)
{
    QByteArray bytes = EncodePicture(image, format);
    if (bytes.isEmpty())
        throw std::runtime_error("a picture of the first frame could not be encoded as " + format.toStdString());
    return bytes;
}

} // namespace

MediaPictures MakeMediaPictures(const QImage &frame)
{
    const QImage thumbnail = AreaScaled(frame, FitThumbnailSize(frame.width(), frame.height()));
    return {encoded(frame, "png"), encoded(thumbnail, "bmp")};
}

} // namespace arkelo
