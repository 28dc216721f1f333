#pragma once

// Where TFFPlayer's pictures go: the window's drawing surface. Frames come on the main
// thread, RGB32 at the stream's own size; the window scales them to `displayAspect` (width
// over height, pixel aspect and the player's AspectRatio applied).

#include <QImage>

namespace arkelo {

class VideoSink {
public:
    virtual ~VideoSink() = default;
    virtual void ShowFrame(const QImage &frame, double displayAspect) = 0;
};

} // namespace arkelo
