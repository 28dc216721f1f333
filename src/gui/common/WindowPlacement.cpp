/*
 * Keeps a window, frame included, inside a screen's available area, before it is shown and once
 * more after. Beforehand the frame comes from the window itself, another shown window or an
 * estimate, and PlaceInArea cuts and moves the rectangle by it. Afterwards a FrameFitter, a child
 * of the window, watches its events and a timer until outer and inside geometry differ, then runs
 * PlaceInArea with the real margins and removes itself.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace arkelo {

namespace {

// Title bars of the usual window managers at scale 1 are under 40 pixels, borders under 10.
const QMargins ConservativeFrame(10, 40, 10, 10);

// Both rectangles carry QRect's one-pixel offset of right and bottom, so the differences are exact
// margins. Before framing all four are zero, hence the callers' test that the geometries differ.
QMargins shownFrame(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

std::optional<QMargins> KnownFrameMargins(const QWidget *window)
{
    if (window->isVisible() && window->frameGeometry() != window->geometry())
        return shownFrame(window);
    // Dialogs and popups are passed over, as their frames may differ from a main window's, and so
    // are full-screen windows, which show none.
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !other->isFullScreen() && other->windowType() == Qt::Window
            && other->frameGeometry() != other->geometry())
            return shownFrame(other);
    }
    return std::nullopt;
}

QMargins WindowFrameMargins(const QWidget *window)
{
    return KnownFrameMargins(window).value_or(ConservativeFrame);
}

QMargins FrameBeforeFraming(QSize size, std::optional<QMargins> known, const QMargins &estimate, const QRect &area)
{
    if (known)
        return *known;
    const QSize room = area.marginsRemoved(estimate).size();
    // For an area of 1920x1080 and an estimate of 10, 40, 10, 10 the room is 1900x1030: a size of
    // 1900x1030 counts no frame, 1900x1031 the whole estimate.
    return size.width() <= room.width() && size.height() <= room.height() ? QMargins() : estimate;
}

QRect PlaceInArea(QSize size, std::optional<QPoint> at, const QMargins &frame, const QRect &area)
{
    // At least one pixel each way, so that an area smaller than the frame still gives a valid
    // size.
    const QSize room = area.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    const QSize inside = size.boundedTo(room);
    const QSize outer = inside.grownBy(frame);
    // Centred in 1920x1040 with a frame of 10, 40, 10, 10, a wanted 2000x500 is cut to 1900x500,
    // its outer size is 1920x550, the corner (0, 245) and the inside's top left (10, 285).
    QPoint corner = at ? *at - QPoint(frame.left(), frame.top())
                       : area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    // The top left wins where the area is smaller than a frame: the title bar stays reachable.
    corner.setX(std::max(area.left(), std::min(corner.x(), area.left() + area.width() - outer.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.top() + area.height() - outer.height())));
    return {corner + QPoint(frame.left(), frame.top()), inside};
}

namespace {

class FrameFitter final : public QObject {
public:
    FrameFitter(QWidget *window, QSize wanted, std::function<void(QSize)> refitted)
        : QObject(window), m_window(window), m_wanted(wanted), m_refitted(std::move(refitted))
    {
        window->installEventFilter(this);
        // The frame's size may come without an event for the window: it is looked for a while.
        m_poll.setInterval(100);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            // Thirty checks, about three seconds from the show, then the fitter gives up on a
            // window that gets no frame.
            if (++m_polls > 30)
                stop();
            else
                check();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Queued, so that the window has handled the event before its geometry is read and perhaps
        // changed.
        if (watched == m_window && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
            QMetaObject::invokeMethod(this, &FrameFitter::check, Qt::QueuedConnection);
        if (watched == m_window && type == QEvent::Show)
            m_poll.start();
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        if (!m_window->isVisible() || m_window->frameGeometry() == m_window->geometry())
            return;  // not framed yet
        // Stopped before setGeometry, whose own move and resize events would otherwise queue
        // further checks.
        stop();
        const QScreen *shownOn = m_window->screen();
        if (!shownOn || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        const QSize size = m_window->size();
        const bool cut = size.width() < m_wanted.width() || size.height() < m_wanted.height();
        if (!cut && shownOn->availableGeometry().contains(m_window->frameGeometry()))
            return;
        // A cut window asks for its full wanted size again, since the real frame may be thinner
        // than the estimate that cut it.
        const QRect inside = PlaceInArea(cut ? m_wanted : size, m_window->geometry().topLeft(), shownFrame(m_window),
                                         shownOn->availableGeometry());
        if (inside == m_window->geometry())
            return;
        m_window->setGeometry(inside);
        m_refitted(inside.size());
    }

    void stop()
    {
        m_poll.stop();
        m_window->removeEventFilter(this);
        // Deferred, because this can run inside the fitter's own timer slot.
        deleteLater();
    }

    QWidget *m_window;
    QSize m_wanted;
    std::function<void(QSize)> m_refitted;
    QTimer m_poll;
    int m_polls = 0;
};

} // namespace

void FitFrameOnceFramed(QWidget *window, QSize wanted, std::function<void(QSize)> refitted)
{
    new FrameFitter(window, wanted, std::move(refitted));
}

QScreen *ScreenFor(const QString &name, std::optional<QPoint> point)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (!name.isEmpty() && screen->name() == name)
            return screen;
    if (point)
        if (QScreen *holding = QGuiApplication::screenAt(*point))
            return holding;
    return QGuiApplication::primaryScreen();
}

} // namespace arkelo
