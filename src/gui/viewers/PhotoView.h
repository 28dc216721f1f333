#pragma once

// The photo viewer's arithmetic, without a screen: where the picture control Image0 sits in
// its panel, which rectangle of the photo (ShowLeft, ShowTop, ShowWidth, ShowHeight) it
// shows, how zoom steps and drags move that rectangle, which view buttons apply, and how
// large the window opens. Halves round to even throughout, as the photo viewer always has.
//
// The zoom is kept as the rectangle of the photo that the fitted Image0 would show (the zoom
// rectangle). Zoomed in or at 1:1, Image0 grows around it to whatever of the panel the photo
// covers at that scale, so the photo is not clipped to its fitted shape.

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
    // rectangle follows, kept inside the photo (the zoom rectangle moves with it). Returns
    // whether it moved.
    bool drag(QPoint screenDelta);

    QSize photo() const { return m_photo; }
    // Image0's place inside the panel: the fitted rectangle, grown when zoomed in to what of
    // the panel the photo covers.
    QRect image0() const { return m_image0; }
    // The part of the photo shown in Image0, in photo pixels.
    QRect shown() const { return m_shown; }

    bool canActualSize() const;
    bool canFitToWindow() const;
    bool canZoomIn() const;
    // Also whether dragging applies and the cursor is the four-way move cursor.
    bool canZoomOut() const { return canFitToWindow(); }

private:
    void fit();
    // Image0 and the shown part from the zoom rectangle.
    void place();

    QSize m_photo;
    QSize m_panel;
    QRect m_fitted;
    QRect m_zoom;
    QRect m_image0;
    QRect m_shown;
};

// Where the viewer opens for a photo: the photo plus the 2-pixel bevel on each side and the
// button bar, no larger than the work area and no smaller than 400 x 400, centred in the
// work area.
QRect ViewerWindowRect(QSize photo, int buttonBarHeight, const QRect &workArea);

} // namespace arkelo
