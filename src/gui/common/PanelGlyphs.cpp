/*
 * Paints the panels' button glyphs as vector shapes and packs them into icons. GlyphIcon makes a
 * transparent pixmap for each size and pixel ratio, scales a new painter to the drawing square and
 * has drawGlyph paint one glyph. As every pixmap gets its own painter, a glyph may change pen,
 * brush or font without putting them back.
 */
#include "PanelGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace arkelo {

namespace {

const QColor Ink(0x3C, 0x46, 0x55);

// Drawn in a 24-unit square.
void drawGlyph(QPainter &p, Glyph glyph)
{
    // The starting state for every glyph: an outline 2.2 units wide and no fill. Cases that need a
    // solid shape set the brush themselves, and the pen then adds 1.1 units around it.
    QPen pen(Ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Previous:
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        break;
    case Glyph::Next:
        // The mirror image of Previous about x 12: 15 becomes 9 and 8 becomes 16.
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case Glyph::RotateLeft:
    case Glyph::RotateRight: {
        const bool left = glyph == Glyph::RotateLeft;
        QPainterPath arc;
        arc.arcMoveTo(QRectF(5, 5, 14, 14), left ? 90 : 90);
        // Both turns start at the top, 90 degrees. Positive sweeps run counterclockwise in Qt, so
        // 270 turns left and leaves the top right quarter open, while -270 leaves the top left one
        // open.
        arc.arcTo(QRectF(5, 5, 14, 14), 90, left ? 270 : -270);
        p.drawPath(arc);
        // Arrow head at the start of the arc, pointing the way of the turn.
        const QPointF tip(12, 5);
        const qreal dir = left ? -1 : 1;
        p.setBrush(Ink);
        p.setPen(Qt::NoPen);
        // For a left turn the points are (16, 1.5), (10, 5) and (16, 8.5), so the head points
        // left; a right turn mirrors them about x 12.
        p.drawPolygon(QPolygonF({tip + QPointF(-dir * 4, -3.5), tip + QPointF(dir * 2, 0), tip + QPointF(-dir * 4, 3.5)}));
        break;
    }
    case Glyph::Copy:
        p.drawRoundedRect(QRectF(4, 4, 11, 13), 2, 2);
        // The white fill hides the lines of the rear sheet where the front one overlaps it.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(9, 8, 11, 13), 2, 2);
        break;
    case Glyph::Play:
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(19, 12), QPointF(8, 19)}));
        break;
    case Glyph::PlayLarge:
        p.setPen(Qt::NoPen);
        // Black at alpha 120 of 255, about 47 percent, so what lies behind the disc still shows
        // through.
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(9.5, 7), QPointF(17.5, 12), QPointF(9.5, 17)}));
        break;
    case Glyph::ActualSize: {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        QFont font = p.font();
        // In drawing units, so the text grows with the icon: about 21 pixels high in a 64-pixel
        // one.
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(3, 5, 18, 14), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case Glyph::FitToWindow:
        for (const QPointF corner : {QPointF(4, 4), QPointF(20, 4), QPointF(20, 20), QPointF(4, 20)}) {
            // The signs point each bracket's arms inward. For the corner (20, 4) they are -1 and
            // 1, giving (20, 9), (20, 4), (15, 4).
            const qreal x = corner.x() < 12 ? 1 : -1;
            const qreal y = corner.y() < 12 ? 1 : -1;
            p.drawPolyline(QPolygonF({corner + QPointF(0, 5 * y), corner, corner + QPointF(5 * x, 0)}));
        }
        p.drawRect(QRectF(9, 9, 6, 6));
        break;
    case Glyph::ZoomIn:
    case Glyph::ZoomOut:
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        // Both zoom glyphs share this bar as the minus; ZoomIn crosses it to make a plus.
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
        if (glyph == Glyph::ZoomIn)
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
        break;
    case Glyph::Decrypt: {
        // An open padlock.
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7);
        // A clockwise half circle from (8, 7) over the top to (16, 7). The left leg reaches the
        // body at y 11 but the right one stops short, which makes the lock look open.
        shackle.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        shackle.lineTo(16, 5.5);
        p.drawPath(shackle);
        break;
    }
    case Glyph::Pause:
        p.setBrush(Ink);
        // The bars lie evenly about x 12, from 7 to 10 and from 14 to 17 before the pen's width is
        // added.
        p.drawRect(QRectF(7, 6, 3, 12));
        p.drawRect(QRectF(14, 6, 3, 12));
        break;
    case Glyph::Stop:
        p.setBrush(Ink);
        p.drawRect(QRectF(7, 7, 10, 10));
        break;
    case Glyph::SoundOn:
    case Glyph::SoundOff: {
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4), QPointF(12, 20), QPointF(7, 15),
                                 QPointF(3, 15)}));
        p.setBrush(Qt::NoBrush);
        if (glyph == Glyph::SoundOn) {
            // Angles in sixteenths of a degree: from -60 through 120 degrees, so each wave is
            // centred on the side facing away from the speaker.
            p.drawArc(QRectF(9, 8, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(9, 4, 11, 16), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        }
        break;
    }
    }
}

} // namespace

QIcon GlyphIcon(Glyph glyph)
{
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64}) {
        for (qreal ratio : {1.0, 2.0}) {
            const int pixels = qRound(size * ratio);
            QPixmap pixmap(pixels, pixels);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // A 48-pixel pixmap gets a factor of 2, which draws the 2.2-unit pen 4.4 pixels wide.
            p.scale(pixels / 24.0, pixels / 24.0);
            drawGlyph(p, glyph);
            p.end();
            // Tells a 24 at ratio 2 from a 48 at ratio 1, which have equal pixels. It follows the
            // painting, as the scale above already works in device pixels.
            pixmap.setDevicePixelRatio(ratio);
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

} // namespace arkelo
