#pragma once

// A plain window of the media pack's that shows a player's frames, for a program without a
// window system of its own: `lkbx play` shows video through it. A VideoSink, so it takes
// TFFPlayer's frames as they come (on the main thread, which must also own this window).

#include "PackObject.h"
#include "VideoSink.h"

#include <QString>

namespace arkelo {

class TFrameWindow final : public VideoSink {
public:
    TFrameWindow();
    ~TFrameWindow() override;
    TFrameWindow(const TFrameWindow &) = delete;
    TFrameWindow &operator=(const TFrameWindow &) = delete;

    // False without a loaded pack or without a display to open a window on.
    bool Open(const QString &title, int width, int height);
    void ShowFrame(const QImage &frame, QSize sourceSize, double displayAspect) override;
    // Handles the window's events; false once the user has closed it.
    bool Poll();

private:
    media_detail::PackObject<mediapack::FrameWindow> m_window;
};

} // namespace arkelo
