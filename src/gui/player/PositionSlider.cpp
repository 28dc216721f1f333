#include "PositionSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>

namespace arkelo {

TPositionSlider::TPositionSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void TPositionSlider::setThumbShown(bool shown)
{
    if (m_thumbShown == shown)
        return;
    m_thumbShown = shown;
    update();
}

int TPositionSlider::valueAt(int x) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The thumb's centre travels from half a thumb inside the groove's left to as much inside its right.
    const int span = groove.width() - handle.width();
    const int along = x - groove.left() - handle.width() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), along, std::max(span, 1), option.upsideDown);
}

void TPositionSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            setSliderPosition(valueAt(event->position().toPoint().x()));
            // The thumb is under the mouse now: the press takes hold of it as a drag would.
        }
    }
    QSlider::mousePressEvent(event);
}

void TPositionSlider::paintEvent(QPaintEvent *event)
{
    if (m_thumbShown) {
        QSlider::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

} // namespace arkelo
