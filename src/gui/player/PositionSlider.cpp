#include "PositionSlider.h"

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
