/*
 * Gets the small pictures stored in an archive onto the screen. ReadPictureBlob reads and decrypts
 * one blob and answers any failure with a null image; LoadThumbnailBitmap fits the result into a
 * white square, and LoadPreviewBitmap uses it unscaled or falls back to a kind icon. The remaining
 * functions rotate an image or copy it to the clipboard.
 */
#include "PictureLoader.h"

#include "KindIcons.h"
#include "core/crypto/AES.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <vector>

namespace arkelo {

namespace {

// Thumbnails and previews are small pictures; a blob claiming more is damaged, and reading
// it would let a number from the file size an allocation.
constexpr int64_t MaxPictureBlobSize = 64 * 1024 * 1024;
constexpr int PictureKeySelector = 2;

std::function<void()> &readObserver()
{
    // A static inside the function is built on first use, so it does not depend on the order in
    // which globals are set up.
    static std::function<void()> observer;
    return observer;
}

int roundHalfEven(double value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

void SetPictureReadObserver(std::function<void()> observer)
{
    readObserver() = std::move(observer);
}

QImage ReadPictureBlob(const QString &archiveFileName, const QString &password, int64_t position, int64_t encryptSize)
{
    // Runs ahead of the range checks, so calls that are then refused are observed as well.
    if (readObserver())
        readObserver()();
    if (position < DataStartPosition || encryptSize < 8 || encryptSize > MaxPictureBlobSize)
        return {};
    try {
        FileStream archive(QFile::encodeName(archiveFileName).toStdString(), FileStream::Mode::ReadOnly);
        if (position > archive.size() - encryptSize)
            return {};
        std::vector<uint8_t> blob(static_cast<size_t>(encryptSize));
        if (archive.readAt(position, blob.data(), encryptSize) != encryptSize)
            return {};
        SpanStream source(static_cast<const uint8_t *>(blob.data()), encryptSize);
        MemoryStream plain;
        DecryptSizedStream(source, plain, password.toStdU16String(), PictureKeySelector);
        const std::vector<uint8_t> &bytes = plain.bytes();
        // Data that is no known picture format also gives a null image, so callers have one
        // failure to test for.
        return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    } catch (const std::exception &) {
        // Unreadable or damaged: the caller falls back to the kind icon.
        return {};
    }
}

QPixmap LoadThumbnailBitmap(const QString &archiveFileName, const QString &password, const TFileInfo &info,
                            int size, qreal devicePixelRatio)
{
    QImage image = ReadPictureBlob(archiveFileName, password, info.ThumbPostion, info.ThumbEncryptSize);
    if (image.isNull())
        return {};
    // The box is in device pixels: size 32 at a ratio of 1.5 gives 48, and it is at least 1.
    const int box = std::max(1, qRound(size * devicePixelRatio));
    const int width = image.width();
    const int height = image.height();
    if (width > box || height > box) {
        // The longer side becomes the box and the other follows: 200 x 100 in a box of 48 gives 48
        // x 24. A strip of 1000 x 3 would round to height 0, so 1 is the least. Pictures that
        // already fit are not enlarged.
        const QSize scaled = width > height
                                 ? QSize(box, std::max(1, roundHalfEven(double(height) / width * box)))
                                 : QSize(std::max(1, roundHalfEven(double(box) * width / height)), box);
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap square(box, box);
    square.fill(Qt::white);
    QPainter painter(&square);
    painter.drawImage(QPoint((box - image.width()) / 2, (box - image.height()) / 2), image);
    painter.end();
    // Set after the painting, because a painter on a pixmap with a ratio works in scaled
    // coordinates, while the offsets above are device pixels.
    square.setDevicePixelRatio(devicePixelRatio);
    return square;
}

QPixmap LoadPreviewBitmap(const QString &archiveFileName, const QString &password, const TFileInfo &info,
                          qreal devicePixelRatio)
{
    // A position of zero or less means there is no preview picture. That case and an unreadable
    // blob both end at the icon below.
    if (info.VideoPhotoPostion > 0) {
        const QImage image = ReadPictureBlob(archiveFileName, password, info.VideoPhotoPostion, info.VideoPhotoEncryptSize);
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return KindPixmap(info.ImageIndex == int32_t(ItemKind::Audio) ? 4 : 2, 64, devicePixelRatio);
}

void RotateGraphic(QImage &image, RotateDirection direction)
{
    if (image.isNull())
        return;
    // A positive angle turns clockwise. A quarter turn swaps width and height.
    image = image.transformed(QTransform().rotate(direction == RotateDirection::RotateLeft ? -90 : 90));
}

void CopyBitmapToClipboard(const QImage &image)
{
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

} // namespace arkelo
