#pragma once

// The subtitles over the picture: a see-through layer on the video panel that draws the
// subtitles the player shows into the picture's rectangle, text as outlined lines centred
// near its bottom, pictures where their stream places them. It takes no input, so clicks
// reach the panel below.

#include "core/media/SubtitleTrack.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace arkelo {

// Where a subtitle picture placed at `place` on `area` lands on the picture drawn at `picture`.
QRect SubtitlePictureRect(QRect place, QSize area, QRect picture);
// The text's pixel size on a picture `pictureHeight` high.
int SubtitleTextPixelSize(int pictureHeight);

class TSubtitleOverlay final : public QWidget {
    Q_OBJECT
public:
    // Covers `panel` and follows its size; `pictureRect` tells where it draws the picture.
    TSubtitleOverlay(QWidget *panel, std::function<QRect()> pictureRect);

    void setCues(std::vector<SubtitleCue> cues);
    const std::vector<SubtitleCue> &cues() const { return m_cues; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QRect()> m_pictureRect;
    std::vector<SubtitleCue> m_cues;
};

} // namespace arkelo
