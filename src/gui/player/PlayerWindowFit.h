#pragma once

// Sizing the player window around a picture: the display sizes and the fitting into the
// screen's work area. Rectangles are the window's outer frame.

#include <QRect>
#include <QSize>

namespace arkelo {

enum class DisplaySize { Half, Actual, Double };

// The picture size a display size asks for; a half rounds down.
QSize TargetPictureSize(QSize frame, DisplaySize size);

// The window size at which a video panel now `panel` large inside a window now `window`
// large becomes `target` large.
QSize WindowSizeForPanel(QSize window, QSize panel, QSize target);

// `window` cut to the work area's size and moved so that it lies within it.
QRect FitToWorkArea(const QRect &window, const QRect &workArea);

// A window of `size` (cut to the work area) centred in the work area.
QRect CentreInWorkArea(QSize size, const QRect &workArea);

} // namespace arkelo
