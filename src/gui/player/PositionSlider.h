#pragma once

// TrackBar1: the position slider, whose thumb can be hidden while the slider stays, for
// items of unknown length and while nothing plays. A press in the groove moves the thumb
// under the mouse at once (not a page towards it), and the press drags on from there.

#include <QSlider>

namespace arkelo {

class TPositionSlider final : public QSlider {
    Q_OBJECT
public:
    explicit TPositionSlider(QWidget *parent = nullptr);

    bool thumbShown() const { return m_thumbShown; }
    void setThumbShown(bool shown);
    // The value whose thumb is centred at `x` (widget coordinates), within the range.
    int valueAt(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_thumbShown = true;
};

} // namespace arkelo
