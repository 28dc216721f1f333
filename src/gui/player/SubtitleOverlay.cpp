/*
 * Paints the current cues over a video panel. setCues replaces the list and shows or hides the
 * layer; each paint asks for the picture's rectangle afresh, draws picture cues scaled into it and
 * gathers text cues into one block of lines at the bottom.
 */
#include "SubtitleOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace arkelo {

namespace {

constexpr int MinTextPixels = 12;
constexpr int LinesPerPicture = 18;  // the text's height: one line in this many of the picture

} // namespace

QRect SubtitlePictureRect(QRect place, QSize area, QRect picture)
{
    if (area.isEmpty() || picture.isEmpty())
        return {};
    const double sx = double(picture.width()) / area.width();
    const double sy = double(picture.height()) / area.height();
    const QPointF topLeft(picture.left() + place.left() * sx, picture.top() + place.top() * sy);
    const QSizeF size(place.width() * sx, place.height() * sy);
    // A place at (100, 400) of 200x50 on a 720x480 area, with a 1440x720 picture at (0, 60),
    // scales by 2 and 1.5 and lands at (200, 660) with 400x75.
    return QRectF(topLeft, size).toAlignedRect();
}

int SubtitleTextPixelSize(int pictureHeight)
{
    // A height of 1080 gives 60 pixels; below 216 the minimum of 12 holds.
    return std::max(MinTextPixels, pictureHeight / LinesPerPicture);
}

TSubtitleOverlay::TSubtitleOverlay(QWidget *panel, std::function<QRect()> pictureRect)
    : QWidget(panel), m_pictureRect(std::move(pictureRect))
{
    setObjectName(QStringLiteral("SubtitleOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(panel->rect());
    // The layer is in no layout here, so it learns of the panel's new size by watching its events.
    panel->installEventFilter(this);
    hide();
}

void TSubtitleOverlay::setCues(std::vector<SubtitleCue> cues)
{
    m_cues = std::move(cues);
    setVisible(!m_cues.empty());
    // Needed when the layer was already visible, as setVisible then changes nothing and causes no
    // repaint.
    update();
}

bool TSubtitleOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TSubtitleOverlay::paintEvent(QPaintEvent *)
{
    QRect picture = m_pictureRect ? m_pictureRect() : QRect();
    if (picture.isEmpty())
        picture = rect();  // sound with subtitles: the panel is the picture
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QStringList lines;
    for (const SubtitleCue &cue : m_cues) {
        if (!cue.picture.isNull())
            painter.drawImage(SubtitlePictureRect(cue.place, cue.area, picture), cue.picture);
        else
            lines << cue.text.split(u'\n');
    }
    if (lines.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(SubtitleTextPixelSize(picture.height()));
    const QFontMetrics metrics(font);
    const int margin = metrics.height() / 2;
    // Bottom up, each line centred; an outline keeps it legible on any picture.
    QPainterPath path;
    // The lowest line's baseline; the loop goes from the last line to the first, one line spacing
    // higher each time.
    int baseline = picture.bottom() - margin - metrics.descent();
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const int width = metrics.horizontalAdvance(*line);
        path.addText(picture.center().x() - width / 2.0, baseline, font, *line);
        baseline -= metrics.lineSpacing();
    }
    painter.setPen(QPen(Qt::black, std::max(2.0, font.pixelSize() / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The stroke straddles the letters' edges, so the white fill comes after it and covers the
    // inner half.
    painter.drawPath(path);
    painter.fillPath(path, Qt::white);
}

} // namespace arkelo
