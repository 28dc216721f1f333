#pragma once

// TrackBar1: the position slider, whose thumb can be hidden while the slider stays, for
// items of unknown length and while nothing plays.

#include <QSlider>

namespace arkelo {

class TPositionSlider final : public QSlider {
    Q_OBJECT
public:
    explicit TPositionSlider(QWidget *parent = nullptr);

    bool thumbShown() const { return m_thumbShown; }
    void setThumbShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_thumbShown = true;
};

} // namespace arkelo
