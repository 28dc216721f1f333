/*
 * Encodes a frame as a full-size PNG and a small BMP, and throws rather than return either one
 * empty.
 */
#include "MediaPictures.h"

#include "PhotoSizes.h"
#include "PictureEncoding.h"
#include "PngWriter.h"

#include <stdexcept>

namespace arkelo {
namespace {

// EncodePicture reports failure as an empty array; here that becomes an exception.
QByteArray nonEmpty(QByteArray bytes, const char *format)
{
    if (bytes.isEmpty())
        throw std::runtime_error(std::string("a picture of the first frame could not be encoded as ") + format);
    return bytes;
}

} // namespace

MediaPictures MakeMediaPictures(const QImage &frame)
{
    const QImage thumbnail = AreaScaled(frame, FitThumbnailSize(frame.width(), frame.height()));
    return {nonEmpty(EncodeFastPng(frame), "png"), nonEmpty(EncodePicture(thumbnail, "bmp"), "bmp")};
}

} // namespace arkelo
