/*
 * Applies an orientation to a size or to pixels; both functions test the same flags, so a
 * predicted size matches the turned image.
 */
#include "ImageOrientation.h"

#include <QTransform>

namespace arkelo {

QSize OrientedSize(QSize size, QImageIOHandler::Transformations orientation)
{
    // Rotate270 contains the Rotate90 flag, so it swaps the sides too.
    return orientation.testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed() : size;
}

QImage Oriented(QImage image, QImageIOHandler::Transformations orientation)
{
    // Rotate180 is mirror plus flip, and Rotate270 is both plus the quarter turn, so these three
    // flags cover all eight orientations.
    const bool mirror = orientation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = orientation.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        image = std::move(image).mirrored(mirror, flip);
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace arkelo
