#pragma once

// Where TFFPlayer's pictures go: the window's drawing surface. Frames come on the main
// thread, RGB32, at the size the sink paints them at (PaintSize) once it knows one, else at
// the stream's own; `sourceSize` is the decoded picture's. A frame of another size than the
// painted one (the surface was resized since) is scaled to `displayAspect` (width over
// height, pixel aspect and the player's AspectRatio applied).

#include <QImage>
#include <QSize>

namespace arkelo {

class VideoSink {
public:
    virtual ~VideoSink() = default;
    virtual void ShowFrame(const QImage &frame, QSize sourceSize, double displayAspect) = 0;
    // The size in device pixels the next frames would be painted at; empty when the sink
    // does not know, or scales them itself. The player converts frames at it, so that
    // nothing scales them again.
    virtual QSize PaintSize() const { return {}; }
};

} // namespace arkelo
