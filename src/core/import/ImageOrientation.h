#pragma once

// EXIF orientation as QImageReader reports it: mirror and flip first, then a quarter turn
// clockwise (the order Qt itself applies them in).

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

namespace arkelo {

// The size of a `size` picture once oriented: the sides swap under a quarter turn.
QSize OrientedSize(QSize size, QImageIOHandler::Transformations orientation);

QImage Oriented(QImage image, QImageIOHandler::Transformations orientation);

} // namespace arkelo
