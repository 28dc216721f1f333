#pragma once

// The photo viewer's arithmetic, without a screen: where the picture control Image0 sits in
// its panel, which rectangle of the photo (ShowLeft, ShowTop, ShowWidth, ShowHeight) it
// shows, how zoom steps and drags move that rectangle, which view buttons apply, and how
// large the window opens. Halves round to even throughout, as the photo viewer always has.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace arkelo {

class PhotoView {
public:
    // A new photo (or the same one turned), placed into a panel of `panel` pixels and shown
    // whole. An empty photo gives an empty view with every view button off.
    void setPhoto(QSize photo, QSize panel);
    // The panel changed size: fits again, dropping zoom and pan.
    void setPanel(QSize panel);

    void fitToWindow();
    void actualSize();
    void zoomIn();
    void zoomOut();
    // The cursor moved by `screenDelta` (pt0 minus the cursor) while dragging: the view
    // rectangle follows, kept inside the photo. Returns whether it moved.
    bool drag(QPoint screenDelta);

    QSize photo() const { return m_photo; }
    // Image0's place inside the panel.
    QRect image0() const { return m_image0; }
    // The part of the photo shown, in photo pixels.
    QRect shown() const { return m_shown; }

    bool canActualSize() const;
    bool canFitToWindow() const;
    bool canZoomIn() const;
    // Also whether dragging applies and the cursor is the four-way move cursor.
    bool canZoomOut() const { return canFitToWindow(); }

private:
    void place();

    QSize m_photo;
    QSize m_panel;
    QRect m_image0;
    QRect m_shown;
};

// Where the viewer opens for a photo: the photo plus the 2-pixel bevel on each side and the
// button bar, no larger than the work area and no smaller than 400 x 400, centred in the
// work area.
QRect ViewerWindowRect(QSize photo, int buttonBarHeight, const QRect &workArea);

} // namespace arkelo
