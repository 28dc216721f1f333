#pragma once

// PanelPlay: the black panel the player draws its video into. The player hands it each
// frame on the main thread; it keeps only the newest and paints it on the next repaint, so
// frames that come faster than the screen refreshes are dropped rather than queued. Frames
// come converted at the size they are painted (PaintSize) and are copied as they are; one of
// another size, as after a resize, is scaled smoothly to fit with its display aspect kept.

#include "core/media/VideoSink.h"

#include <QImage>
#include <QWidget>

namespace arkelo {

class TVideoPanel final : public QWidget, public VideoSink {
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget *parent = nullptr);

    void ShowFrame(const QImage &frame, QSize sourceSize, double displayAspect) override;
    QSize PaintSize() const override;
    // Back to black, as when nothing plays.
    void clearFrame();
    const QImage &frame() const { return m_frame; }
    // Where the frame is drawn, in the panel's coordinates; empty without a frame.
    QRect pictureRect() const;

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    // A frame of another size than the one before, the first of a file included: the size
    // of the decoded picture, whatever the size it was converted at.
    void frameSizeChanged(QSize size);
    // The panel was resized: PaintSize may have changed.
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_frame;
    QSize m_sourceSize;
    double m_displayAspect = 0;
    bool m_doubleClicked = false;
};

} // namespace arkelo
