#include "PhotoView.h"

#include <algorithm>
#include <cmath>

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

void PhotoView::place()
{
    const QSize size = fittedSize(m_photo, m_panel);
    m_image0 = QRect(QPoint((m_panel.width() - size.width()) / 2, (m_panel.height() - size.height()) / 2), size);
}

void PhotoView::fitToWindow()
{
    place();
    m_shown = QRect(QPoint(0, 0), m_photo);
}

void PhotoView::actualSize()
{
    place();
    const QSize size = m_image0.size();
    m_shown = QRect(QPoint((m_photo.width() - size.width()) / 2, (m_photo.height() - size.height()) / 2), size);
}

void PhotoView::zoomIn()
{
    place();
    int left = m_shown.left();
    int width = m_shown.width();
    int top = m_shown.top();
    int height = m_shown.height();
    shrinkSpan(left, width, m_image0.width());
    shrinkSpan(top, height, m_image0.height());
    m_shown = QRect(left, top, width, height);
}

void PhotoView::zoomOut()
{
    place();
    int left = m_shown.left();
    int width = m_shown.width();
    int top = m_shown.top();
    int height = m_shown.height();
    growSpan(left, width, m_photo.width());
    growSpan(top, height, m_photo.height());
    m_shown = QRect(left, top, width, height);
}

bool PhotoView::drag(QPoint screenDelta)
{
    if (m_image0.isEmpty())
        return false;
    const QRect before = m_shown;
    m_shown.moveTo(dragSpan(m_shown.left(), m_shown.width(), m_image0.width(), m_photo.width(), screenDelta.x()),
                   dragSpan(m_shown.top(), m_shown.height(), m_image0.height(), m_photo.height(), screenDelta.y()));
    return m_shown != before;
}

bool PhotoView::canActualSize() const
{
    return m_shown.size() != m_image0.size();
}

bool PhotoView::canFitToWindow() const
{
    return m_shown != QRect(QPoint(0, 0), m_photo);
}

bool PhotoView::canZoomIn() const
{
    return m_shown.width() > 0.1 * m_image0.width() || m_shown.height() > 0.1 * m_image0.height();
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
