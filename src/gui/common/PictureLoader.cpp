#include "PictureLoader.h"

#include "core/archive/ItemContent.h"
#include "core/import/PhotoDecode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace arkelo {

namespace {

std::function<void()> &readObserver()
{
    static std::function<void()> observer;
    return observer;
}

void noteRead()
{
    if (readObserver())
        readObserver()();
}

int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

void SetPictureReadObserver(std::function<void()> observer)
{
    readObserver() = std::move(observer);
}

QImage DecodePicture(const QByteArray &bytes)
{
    // A photo kept as its file may carry an EXIF orientation; its recorded size is upright.
    return DecodeStoredPhoto(bytes);
}

QPixmap LoadThumbnailBitmap(const ArchiveRef &archive, const TFileInfo &info,
                            int size, qreal devicePixelRatio)
{
    noteRead();
    // A thumbnail that cannot be read is shown as none: the kind icon stays.
    QByteArray bytes;
    if (ReadItemThumbnail(archive, info, bytes))
        return {};
    QImage image = DecodePicture(bytes);
    if (image.isNull())
        return {};
    const int box = std::max(1, qRound(size * devicePixelRatio));
    // A stored thumbnail has one pixel per point: on a screen of more pixels per point it grows
    // with its cell, so that it takes the place it takes at scale 1.
    const int width = std::max(1, qRound(image.width() * devicePixelRatio));
    const int height = std::max(1, qRound(image.height() * devicePixelRatio));
    QSize scaled(width, height);
    if (width > box || height > box)
        scaled = width > height ? QSize(box, std::max(1, roundHalfEven(double(height) / width * box)))
                                : QSize(std::max(1, roundHalfEven(double(box) * width / height)), box);
    if (scaled != image.size())
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap square(box, box);
    square.fill(Qt::white);
    QPainter painter(&square);
    painter.drawImage(QPoint((box - image.width()) / 2, (box - image.height()) / 2), image);
    painter.end();
    square.setDevicePixelRatio(devicePixelRatio);
    return square;
}

QImage ReadPreviewPicture(const ArchiveRef &archive, const TFileInfo &info)
{
    if (info.VideoPhotoPostion <= 0)
        return {};
    QByteArray bytes;
    if (ReadItemPreviewPicture(archive, info, bytes))
        return {};
    return DecodePicture(bytes);
}

void RotateGraphic(QImage &image, RotateDirection direction)
{
    if (image.isNull())
        return;
    image = image.transformed(QTransform().rotate(direction == RotateDirection::RotateLeft ? -90 : 90));
}

void CopyBitmapToClipboard(const QImage &image)
{
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

} // namespace arkelo
