#include "PhotoImport.h"

#include "HeifPicture.h"
#include "ImageOrientation.h"
#include "JpegReducedDecode.h"
#include "PhotoSizes.h"
#include "PictureEncoding.h"
#include "WebpPicture.h"

#include <QBuffer>
#include <QImageReader>

namespace arkelo {

namespace {

bool IsPhotoFormat(const QByteArray &format)
{
    return format == "bmp" || format == "gif" || format == "jpeg" || format == "png";
}

bool IsAcceptedSize(QSize size)
{
    return !size.isEmpty() && qint64(size.width()) * size.height() <= MaxPhotoPixels;
}

// The picture as stored in the file (not yet oriented), decoded at the smallest scale that
// is still at least `wanted`.
QImage DecodeAtLeast(QImageReader &reader, const QByteArray &fileBytes, QSize wanted)
{
    if (reader.format() == "jpeg") {
        const int denominator = JpegReductionFor(reader.size(), wanted);
        if (denominator > 1) {
            QImage reduced = DecodeJpegReduced(fileBytes, denominator);
            if (!reduced.isNull())
                return reduced;
        }
    }
    return reader.read();
}

// A format whose pictures only this program decodes (HEIF, AVIF, WebP): its size as seen, and
// its picture decoded and oriented.
struct OtherFormat {
    QSize seen;
    QImage (*decode)(const QByteArray &, qint64);
};

std::optional<OtherFormat> OtherFormatOf(const QByteArray &fileBytes)
{
    if (IsHeifPicture(fileBytes))
        return OtherFormat{HeifPictureSize(fileBytes), DecodeHeif};
    if (IsWebpPicture(fileBytes))
        return OtherFormat{WebpPictureSize(fileBytes), DecodeWebp};
    return {};
}

// The pictures made of such a photo go where any reader of the archive decodes them: JPEG, or
// PNG when they have alpha. The file itself is kept as it is when it needs no scaling.
std::optional<ImportedPhoto> ImportOtherFormat(const QByteArray &fileBytes, const OtherFormat &other, PhotoLimit limit,
                                               QSize *refusedSize)
{
    if (!IsAcceptedSize(other.seen)) {
        if (refusedSize && !other.seen.isEmpty())
            *refusedSize = other.seen;
        return {};
    }
    const QSize fitted = FitPhotoSize(other.seen.width(), other.seen.height(), limit.width, limit.height);
    QImage picture = other.decode(fileBytes, MaxPhotoPixels);
    if (picture.isNull() || picture.size() != other.seen)
        return {};
    const QByteArray format = picture.hasAlphaChannel() ? "png" : "jpeg";
    ImportedPhoto photo;
    photo.size = fitted;
    if (fitted == other.seen) {
        photo.stored = fileBytes;
    } else {
        picture = AreaScaled(std::move(picture), fitted);
        photo.stored = EncodePicture(picture, format);
    }
    photo.thumbnail = EncodePicture(AreaScaled(std::move(picture), FitThumbnailSize(fitted.width(), fitted.height())), format);
    if (photo.stored.isEmpty() || photo.thumbnail.isEmpty())
        return {};
    return photo;
}

} // namespace

// The content decides the format: a name that disagrees with it belongs to a renamed file.
std::optional<ImportedPhoto> ImportPhoto(const QByteArray &fileBytes, PhotoLimit limit, QSize *refusedSize)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
    if (const std::optional<OtherFormat> other = OtherFormatOf(fileBytes))
        return ImportOtherFormat(fileBytes, *other, limit, refusedSize);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!IsPhotoFormat(format))
        return {};
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(PhotoDecodeLimitMiB);
    // Orientation is applied to the pictures made here, after any reduced decode and scaling.
    reader.setAutoTransform(false);
    const QSize fileSize = reader.size();
    if (!IsAcceptedSize(fileSize)) {
        if (refusedSize && !fileSize.isEmpty())
            *refusedSize = fileSize;
        return {};
    }
    const QImageIOHandler::Transformations orientation = reader.transformation();

    // Sizes are as the picture is seen; pixels stay as the file stores them until encoded.
    const QSize seen = OrientedSize(fileSize, orientation);
    const QSize fitted = FitPhotoSize(seen.width(), seen.height(), limit.width, limit.height);
    const bool keepFile = fitted == seen || format == "gif";
    ImportedPhoto photo;
    photo.size = keepFile ? seen : fitted;
    const QSize thumbnail = FitThumbnailSize(photo.size.width(), photo.size.height());
    const QSize thumbnailAsDecoded = OrientedSize(thumbnail, orientation);
    const QSize storedAsDecoded = OrientedSize(photo.size, orientation);

    QImage picture = DecodeAtLeast(reader, fileBytes, keepFile ? thumbnailAsDecoded : storedAsDecoded);
    if (picture.isNull())
        return {};
    if (keepFile) {
        photo.stored = fileBytes;
    } else {
        picture = AreaScaled(std::move(picture), storedAsDecoded);
        photo.stored = EncodePicture(Oriented(picture, orientation), format);
    }
    photo.thumbnail = EncodePicture(Oriented(AreaScaled(std::move(picture), thumbnailAsDecoded), orientation), format);
    if (photo.stored.isEmpty() || photo.thumbnail.isEmpty())
        return {};
    return photo;
}

} // namespace arkelo
