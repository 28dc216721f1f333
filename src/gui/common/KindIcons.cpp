/*
 * Paints the item kind icons with vector shapes in a fixed coordinate square. KindPixmap sizes a
 * transparent pixmap, scales the painter to that square and picks the archive, the folder, or a
 * coloured page with a white glyph on top. KindIcon calls it repeatedly to fill one QIcon. The
 * helpers set the pen and brush they need and do not restore them, so each must set its own before
 * drawing.
 */
#include "KindIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace arkelo {

namespace {

// Every icon is drawn in a 64-unit square and scaled to the asked size.
constexpr qreal Unit = 64.0;

// `page` fills the sheet; `edge`, a darker shade, fills its folded corner.
struct PageColours {
    QColor page;
    QColor edge;
};

PageColours pageColours(int kind)
{
    switch (kind) {
    case 2: return {QColor(0xE0, 0x4F, 0x3F), QColor(0xB8, 0x3A, 0x2D)};  // video
    case 3: return {QColor(0x2F, 0x9E, 0x5E), QColor(0x23, 0x7C, 0x49)};  // photo
    case 4: return {QColor(0xEE, 0x96, 0x1E), QColor(0xC4, 0x76, 0x10)};  // audio
    case 5: return {QColor(0x3F, 0x78, 0xD0), QColor(0x2E, 0x5C, 0xA8)};  // text
    default: return {QColor(0x86, 0x90, 0xA0), QColor(0x68, 0x71, 0x80)}; // other
    }
}

// Draws a sheet from (10, 4) to (54, 60) whose top right corner is cut along the line from (40, 4)
// to (54, 18). The fold is painted afterwards, because it lies on the sheet with its long side on
// that cut.
void drawPage(QPainter &p, int kind)
{
    const PageColours colours = pageColours(kind);
    QPainterPath page;
    page.moveTo(14, 4);
    page.lineTo(40, 4);
    page.lineTo(54, 18);
    page.lineTo(54, 56);
    page.quadTo(54, 60, 50, 60);
    page.lineTo(14, 60);
    page.quadTo(10, 60, 10, 56);
    page.lineTo(10, 8);
    page.quadTo(10, 4, 14, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.page);
    p.drawPath(page);

    QPainterPath fold;
    fold.moveTo(40, 4);
    fold.lineTo(40, 15);
    fold.quadTo(40, 18, 43, 18);
    fold.lineTo(54, 18);
    fold.closeSubpath();
    p.setBrush(colours.edge);
    p.drawPath(fold);
}

void drawGlyph(QPainter &p, int kind)
{
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    switch (kind) {
    case 2: {  // play triangle
        const std::array<QPointF, 3> triangle{QPointF(24, 27), QPointF(24, 51), QPointF(44, 39)};
        // The pen rounds the triangle's corners and grows it by 1.5 units on each side.
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(triangle.data(), int(triangle.size()));
        break;
    }
    case 3: {  // sun over two hills
        p.drawEllipse(QPointF(41, 29), 5, 5);
        // Peaks at y 35 and 39 with a dip at 45 between them; drawPolygon closes the shape along
        // the base at 52.
        const std::array<QPointF, 5> hills{QPointF(16, 52), QPointF(27, 35), QPointF(35, 45),
                                           QPointF(40, 39), QPointF(48, 52)};
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(hills.data(), int(hills.size()));
        break;
    }
    case 4: {  // two beamed notes
        p.drawEllipse(QPointF(23, 49), 5.5, 4.5);
        p.drawEllipse(QPointF(40, 45), 5.5, 4.5);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
        // Each stem sits just inside the right edge of its head: 23 + 5.5 is 28.5, and the 3-unit
        // stem covers 26 to 29. Its top ends within the thick beam drawn last.
        p.drawLine(QPointF(27.5, 49), QPointF(27.5, 28));
        p.drawLine(QPointF(44.5, 45), QPointF(44.5, 24));
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(26, 29), QPointF(46, 25));
        break;
    }
    case 5: {  // lines of text
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            // Lines fall at y 28, 35.5, 43 and 50.5; the last stops at x 36, like the end of a
            // paragraph.
            const qreal y = 28 + i * 7.5;
            p.drawLine(QPointF(19, y), QPointF(i == 3 ? 36 : 45, y));
        }
        break;
    }
    // Dots at x 21, 32 and 43, centred on the square. Kinds outside the known range land here too.
    default:  // an ellipsis
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(21 + i * 11, 41), 4, 4);
        break;
    }
}

void drawFolder(QPainter &p)
{
    QPainterPath back;
    back.addRoundedRect(QRectF(5, 10, 54, 46), 4, 4);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(5, 7, 24, 12), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD9, 0x9A, 0x1E));
    p.drawPath(back.united(tab));
    p.setBrush(QColor(0xF6, 0xC3, 0x43));
    // The lighter front starts at y 20, leaving the darker back and its tab visible above it.
    p.drawRoundedRect(QRectF(5, 20, 54, 38), 4, 4);
}

void drawArchive(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x4A, 0x64));
    p.drawRoundedRect(QRectF(6, 8, 52, 50), 6, 6);
    p.setBrush(QColor(0x4E, 0x61, 0x80));
    p.drawRoundedRect(QRectF(6, 8, 52, 12), 6, 6);
    // Squares off the lower corners of the rounded band, so that it meets the body in a straight
    // line.
    p.drawRect(QRectF(6, 14, 52, 6));
    // padlock
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xF4, 0xC5, 0x4B), 4, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree. This upper half ends at y 31, where the two
    // straight legs take over and run to 35, just inside the lock's body at 34.
    p.drawArc(QRectF(25, 23, 14, 16), 0, 180 * 16);
    p.drawLine(QPointF(25, 31), QPointF(25, 35));
    p.drawLine(QPointF(39, 31), QPointF(39, 35));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xC5, 0x4B));
    p.drawRoundedRect(QRectF(20, 34, 24, 18), 3, 3);
    p.setBrush(QColor(0x3A, 0x4A, 0x64));
    p.drawEllipse(QPointF(32, 41), 3, 3);
    p.drawRect(QRectF(31, 42, 2, 6));
}

} // namespace

QPixmap KindPixmap(int kind, int size, qreal devicePixelRatio)
{
    // At least one pixel, since a painter cannot work on an empty pixmap. A size of 20 at ratio
    // 1.5 gives 30 pixels.
    const int pixels = std::max(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales by the rounded pixel count, so the drawing fills the pixmap exactly: 40 pixels give a
    // factor of 0.625.
    p.scale(pixels / Unit, pixels / Unit);
    switch (kind) {
    case 0: drawArchive(p); break;
    case 1: drawFolder(p); break;
    default:
        // Unknown kinds get the grey page of 6, matching the ellipsis that drawGlyph falls back
        // to.
        drawPage(p, kind >= 2 && kind <= 6 ? kind : 6);
        drawGlyph(p, kind);
        break;
    }
    p.end();
    // Set only after painting: a painter opened on a pixmap that already had the ratio would apply
    // it on top of the scale above.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon KindIcon(int kind)
{
    QIcon icon;
    for (int size : {20, 32, 64})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(KindPixmap(kind, size, ratio));
    return icon;
}

} // namespace arkelo
