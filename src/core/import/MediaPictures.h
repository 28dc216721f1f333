#pragma once

// The pictures a video or audio item gets from its first frame: a PNG preview at the frame's
// own size and a BMP thumbnail within 64 x 64.

#include <QByteArray>
#include <QImage>

namespace arkelo {

struct MediaPictures {
    QByteArray preview;
    QByteArray thumbnail;
};

MediaPictures MakeMediaPictures(const QImage &frame);

} // namespace arkelo
