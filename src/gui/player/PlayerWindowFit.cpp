/*
 * Works out window sizes and places by plain arithmetic, touching no window: a picture size gives
 * a window size, which is then fitted or centred in the work area.
 */
#include "PlayerWindowFit.h"

#include <algorithm>

namespace arkelo {

QSize TargetPictureSize(QSize frame, DisplaySize size)
{
    switch (size) {
    case DisplaySize::Half:
        return {frame.width() / 2, frame.height() / 2};
    case DisplaySize::Double:
        return frame * 2;
    case DisplaySize::Actual:
        break;
    }
    return frame;
}

QSize WindowSizeForPanel(QSize window, QSize panel, QSize target)
{
    // What surrounds the panel keeps its size: a 384x322 window with a 384x240 panel and a 640x360
    // target becomes 640x442.
    return window + target - panel;
}

QRect FitToWorkArea(const QRect &window, const QRect &workArea)
{
    const int width = std::min(window.width(), workArea.width());
    const int height = std::min(window.height(), workArea.height());
    // Measured from the work area's own corner: panels may take the screen's left or top.
    int left = std::min(window.left(), workArea.left() + workArea.width() - width);
    int top = std::min(window.top(), workArea.top() + workArea.height() - height);
    // The size was cut to the work area above, so moving to its left or top edge cannot push the
    // far edge out.
    left = std::max(left, workArea.left());
    top = std::max(top, workArea.top());
    return {left, top, width, height};
}

QRect CentreInWorkArea(QSize size, const QRect &workArea)
{
    const int width = std::min(size.width(), workArea.width());
    const int height = std::min(size.height(), workArea.height());
    return {workArea.left() + (workArea.width() - width) / 2, workArea.top() + (workArea.height() - height) / 2,
            width, height};
}

} // namespace arkelo
