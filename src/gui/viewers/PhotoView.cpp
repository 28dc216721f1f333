#include "PhotoView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace arkelo {

namespace {

int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// Image0's size for a photo in a panel: never enlarged, else as large as fits in proportion.
QSize fittedSize(QSize photo, QSize panel)
{
    const int w = photo.width();
    const int h = photo.height();
    const int pw = panel.width();
    const int ph = panel.height();
    if (w <= pw && h <= ph)
        return photo;
    if (double(pw) / ph >= double(w) / h)
        return {roundHalfEven(double(w) / h * ph), ph};
    return {pw, roundHalfEven(double(h) / w * pw)};
}

// One axis of a zoom-in step: a tenth off each side, down to about a tenth of Image0.
void shrinkSpan(int &start, int &span, int shownPixels)
{
    if (span > 0.1 * shownPixels) {
        const int a = roundHalfEven(0.1 * span);
        start += a;
        span -= 2 * a;
    }
}

// One axis of a zoom-out step: grows the shown span by a tenth on each side, kept inside the
// photo. A step is at least one pixel, so that a tiny photo zoomed all the way in can still
// come back out (a tenth of a span under 5 pixels rounds to nothing).
void growSpan(int &start, int &span, int extent)
{
    const int a = std::max(1, roundHalfEven(0.1 * span));
    start = std::max(0, start - a);
    span = std::min(extent, span + 2 * a);
    if (start + span > extent)
        start = extent - span;
}

// One axis of a drag step: the screen distance in photo pixels, the start kept inside.
int dragSpan(int start, int span, int shownPixels, int extent, int screenDelta)
{
    const int moved = roundHalfEven(double(span) / shownPixels * screenDelta);
    return std::min(std::max(0, start + moved), extent - span);
}

struct AxisView {
    int start;
    int span;
    int pixels;  // Image0's extent on this axis
};

// One axis of the view of a zoom span: at the zoom's scale, the shown span grows around it to
// what fills the panel, kept inside the photo. Only a zoom beyond the fit grows it.
AxisView axisView(int zoomStart, int zoomSpan, int fittedPixels, int panelPixels, int extent)
{
    if (zoomSpan <= 0 || fittedPixels <= 0)
        return {zoomStart, zoomSpan, fittedPixels};
    // Rounded down, so that the grown Image0 never needs more than the panel.
    const int span = static_cast<int>(std::min<std::int64_t>(extent, std::int64_t(panelPixels) * zoomSpan / fittedPixels));
    if (span <= zoomSpan)
        return {zoomStart, zoomSpan, fittedPixels};
    const int pixels = std::min(panelPixels, roundHalfEven(double(span) * fittedPixels / zoomSpan));
    return {std::clamp(zoomStart - (span - zoomSpan) / 2, 0, extent - span), span, pixels};
}

// Where the zoom span starts when the shown span grown around it starts at `shownStart`: the
// inverse of axisView's centring, exact in integers.
int zoomStartOf(int shownStart, int shownSpan, int zoomSpan)
{
    return shownStart + (shownSpan - zoomSpan) / 2;
}

} // namespace

void PhotoView::setPhoto(QSize photo, QSize panel)
{
    m_photo = photo.isValid() ? photo : QSize(0, 0);
    setPanel(panel);
}

void PhotoView::setPanel(QSize panel)
{
    m_panel = panel.expandedTo(QSize(0, 0));
    fitToWindow();
}

void PhotoView::fit()
{
    const QSize size = fittedSize(m_photo, m_panel);
    m_fitted = QRect(QPoint((m_panel.width() - size.width()) / 2, (m_panel.height() - size.height()) / 2), size);
}

void PhotoView::place()
{
    const AxisView x = axisView(m_zoom.left(), m_zoom.width(), m_fitted.width(), m_panel.width(), m_photo.width());
    const AxisView y = axisView(m_zoom.top(), m_zoom.height(), m_fitted.height(), m_panel.height(), m_photo.height());
    m_image0 = QRect((m_panel.width() - x.pixels) / 2, (m_panel.height() - y.pixels) / 2, x.pixels, y.pixels);
    m_shown = QRect(x.start, y.start, x.span, y.span);
}

void PhotoView::fitToWindow()
{
    fit();
    m_zoom = QRect(QPoint(0, 0), m_photo);
    place();
}

void PhotoView::actualSize()
{
    fit();
    const QSize size = m_fitted.size();
    m_zoom = QRect(QPoint((m_photo.width() - size.width()) / 2, (m_photo.height() - size.height()) / 2), size);
    place();
}

void PhotoView::zoomIn()
{
    fit();
    int left = m_zoom.left();
    int width = m_zoom.width();
    int top = m_zoom.top();
    int height = m_zoom.height();
    shrinkSpan(left, width, m_fitted.width());
    shrinkSpan(top, height, m_fitted.height());
    m_zoom = QRect(left, top, width, height);
    place();
}

void PhotoView::zoomOut()
{
    fit();
    int left = m_zoom.left();
    int width = m_zoom.width();
    int top = m_zoom.top();
    int height = m_zoom.height();
    growSpan(left, width, m_photo.width());
    growSpan(top, height, m_photo.height());
    m_zoom = QRect(left, top, width, height);
    place();
}

bool PhotoView::drag(QPoint screenDelta)
{
    if (m_image0.isEmpty())
        return false;
    const QRect before = m_shown;
    const int left = dragSpan(m_shown.left(), m_shown.width(), m_image0.width(), m_photo.width(), screenDelta.x());
    const int top = dragSpan(m_shown.top(), m_shown.height(), m_image0.height(), m_photo.height(), screenDelta.y());
    m_zoom.moveTo(zoomStartOf(left, m_shown.width(), m_zoom.width()), zoomStartOf(top, m_shown.height(), m_zoom.height()));
    place();
    return m_shown != before;
}

bool PhotoView::canActualSize() const
{
    return m_zoom.size() != m_fitted.size();
}

bool PhotoView::canFitToWindow() const
{
    return m_zoom != QRect(QPoint(0, 0), m_photo);
}

bool PhotoView::canZoomIn() const
{
    return m_zoom.width() > 0.1 * m_fitted.width() || m_zoom.height() > 0.1 * m_fitted.height();
}

QRect ViewerWindowRect(QSize photo, int buttonBarHeight, const QRect &workArea)
{
    constexpr int MinimumSide = 400;
    const int width = std::max(MinimumSide, std::min(workArea.width(), photo.width() + 4));
    const int height = std::max(MinimumSide, std::min(workArea.height(), photo.height() + buttonBarHeight + 4));
    return {workArea.left() + (workArea.width() - width) / 2, workArea.top() + (workArea.height() - height) / 2,
            width, height};
}

} // namespace arkelo
