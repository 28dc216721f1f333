#include "VideoPanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace arkelo {

TVideoPanel::TVideoPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelPlay"));
    // Every pixel is painted each time: no erase in between, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void TVideoPanel::ShowFrame(const QImage &frame, QSize sourceSize, double displayAspect)
{
    if (!sourceSize.isValid() || sourceSize.isEmpty())
        sourceSize = frame.size();
    const bool resized = sourceSize != m_sourceSize;
    m_frame = frame;
    m_sourceSize = sourceSize;
    m_displayAspect = displayAspect;
    update();
    if (resized)
        Q_EMIT frameSizeChanged(sourceSize);
}

void TVideoPanel::clearFrame()
{
    m_frame = {};
    m_sourceSize = {};
    update();
}

QRect TVideoPanel::pictureRect() const
{
    if (m_frame.isNull() || m_sourceSize.isEmpty())
        return {};
    const double aspect = m_displayAspect > 0 ? m_displayAspect : double(m_sourceSize.width()) / m_sourceSize.height();
    // Whole pixels at the sides, so that the bars stay still from frame to frame.
    QSize shown(qRound(m_sourceSize.height() * aspect), m_sourceSize.height());
    shown.scale(size(), Qt::KeepAspectRatio);
    return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height()};
}

QSize TVideoPanel::PaintSize() const
{
    const QRect picture = pictureRect();
    if (picture.isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    return {qRound(picture.width() * ratio), qRound(picture.height() * ratio)};
}

void TVideoPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect picture = pictureRect();
    if (picture.isEmpty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRegion bars = QRegion(rect()).subtracted(picture);
    for (const QRect &bar : bars)
        painter.fillRect(bar, Qt::black);
    if (m_frame.size() == PaintSize() && devicePixelRatioF() == 1.0) {
        painter.drawImage(picture.topLeft(), m_frame);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, m_frame);
}

void TVideoPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

void TVideoPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool endsDoubleClick = std::exchange(m_doubleClicked, false);
    if (event->button() == Qt::LeftButton && !endsDoubleClick && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void TVideoPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of the pair counts too, so that a double click leaves pause as it was;
    // its release, which may reach a window that went full screen meanwhile, does not.
    if (event->button() == Qt::LeftButton) {
        m_doubleClicked = true;
        Q_EMIT clicked();
        Q_EMIT doubleClicked();
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace arkelo
