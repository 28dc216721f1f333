#pragma once

// Where a top-level window goes on the screen. Everything is in device-independent pixels,
// which is what Qt's window coordinates are at every scale factor. A window's frame (the
// window manager's title bar and borders) is counted, so that the frame stays inside the
// screen's available area, not only the part inside it.

#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QScreen;
class QWidget;

namespace arkelo {

// The frame `window` has once shown, else the frame of another shown window of the program;
// none while no window of the program has been framed.
std::optional<QMargins> KnownFrameMargins(const QWidget *window);
// The known frame, else a margin no usual window manager exceeds.
QMargins WindowFrameMargins(const QWidget *window);

// The frame to count for a window placed before the window manager has framed it: the known
// frame, else none for a size that `area` holds with `estimate` around it (the window manager
// frames it where it is put), else `estimate`. A window as large as the area, framed only
// afterwards, would otherwise have its title bar pushed off the area until the frame is known.
QMargins FrameBeforeFraming(QSize size, std::optional<QMargins> known, const QMargins &estimate, const QRect &area);

// The inside rectangle of a window that wants to be `size` large inside its frame, at `at`
// (the inside's top left) or centred without one: cut to the area and moved so that the frame
// lies within `area`.
QRect PlaceInArea(QSize size, std::optional<QPoint> at, const QMargins &frame, const QRect &area);

// The screen named `name`, else the one holding `point`, else the primary screen.
QScreen *ScreenFor(const QString &name, std::optional<QPoint> point);

// Once the window manager has framed `window` (it tells the frame only after the window is
// shown), moves and cuts the window so that its frame lies in its screen's available area if
// it does not, and gives a window cut below `wanted` (for an estimated frame) what room the
// real frame leaves; `refitted` is told the new inside size. Once only: then the user may put
// the window anywhere.
void FitFrameOnceFramed(QWidget *window, QSize wanted, std::function<void(QSize)> refitted);

// A window that was placed for a wanted size and may have been cut to the screen: the size to
// keep is the wanted one until the user gives it another.
class RememberedSize {
public:
    void placed(QSize wanted, QSize given)
    {
        m_wanted = wanted;
        m_given = given;
    }
    QSize toKeep(QSize now) const { return now == m_given && m_wanted.isValid() ? m_wanted : now; }

private:
    QSize m_wanted;
    QSize m_given;
};

} // namespace arkelo
