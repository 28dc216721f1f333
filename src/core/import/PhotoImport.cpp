#include "PhotoImport.h"

#include "ImageOrientation.h"
#include "JpegReducedDecode.h"
#include "PhotoSizes.h"
#include "PictureEncoding.h"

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

} // namespace

// The content decides the format: a name that disagrees with it belongs to a renamed file.
std::optional<ImportedPhoto> ImportPhoto(const QByteArray &fileBytes, PhotoLimit limit, QSize *refusedSize)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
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
