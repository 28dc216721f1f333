#pragma once

// PanelPlay: the black panel the player draws its video into. The player hands it each
// frame on the main thread; it keeps only the newest and paints it on the next repaint,
// scaled smoothly to fit with its display aspect kept, so frames that come faster than the
// screen refreshes are dropped rather than queued.

#include "core/media/VideoSink.h"

#include <QImage>
#include <QWidget>

namespace arkelo {

class TVideoPanel final : public QWidget, public VideoSink {
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget *parent = nullptr);

    void ShowFrame(const QImage &frame, double displayAspect) override;
    // Back to black, as when nothing plays.
    void clearFrame();
    const QImage &frame() const { return m_frame; }
    // Where the frame is drawn, in the panel's coordinates; empty without a frame.
    QRect pictureRect() const;

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    // A frame of another size than the one before, the first of a file included.
    void frameSizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_frame;
    double m_displayAspect = 0;
    bool m_doubleClicked = false;
};

} // namespace arkelo
