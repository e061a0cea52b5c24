/*
 * Paints pictures with QPainter at fixed pixel sizes, from shapes and colours written in the code.
 * Each public function makes a new pixmap on every call and keeps nothing, so a caller that needs
 * one often should hold on to it. Small helpers draw the motifs that recur: the lens in splash and
 * about, the film in splash and statusPanel, the sheet and person in tool. Later shapes cover
 * earlier ones, so the order of the drawing calls matters.
 */
#include "app/Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

namespace pd::app::pictures {

namespace {

// A camera lens: rings and a highlight, centred on `c`.
void drawLens(QPainter& p, QPointF c, qreal r) {
    // Discs are painted from the largest inwards, each leaving a ring of the one before. All sizes
    // are fractions of r: with r = 58 the radii are 58, about 45 and about 35.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 48));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(90, 90, 105));
    p.drawEllipse(c, r * 0.78, r * 0.78);
    // The gradient's focal point is moved up and left, the same direction as the white highlight,
    // so the light seems to come from one side.
    QRadialGradient glass(c, r * 0.6, c - QPointF(r * 0.2, r * 0.2));
    glass.setColorAt(0, QColor(120, 170, 255));
    glass.setColorAt(1, QColor(10, 20, 70));
    p.setBrush(glass);
    p.drawEllipse(c, r * 0.6, r * 0.6);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(c - QPointF(r * 0.22, r * 0.22), r * 0.12, r * 0.12);
}

// A strip of film with perforations, from x0 to x1 at height y.
void drawFilm(QPainter& p, qreal x0, qreal x1, qreal y, qreal h) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 25));
    p.drawRect(QRectF(x0, y, x1 - x0, h));
    p.setBrush(QColor(240, 240, 235));
    // Hole size and spacing scale with the height: h = 56 gives holes of 7.84 every 17.2 pixels.
    // The margins of 6 and 10 pixels and the gap of 8 between frames do not scale.
    const qreal hole = h * 0.14;
    for (qreal x = x0 + 6; x + hole < x1; x += hole * 2.2) {
        p.drawRect(QRectF(x, y + h * 0.06, hole, hole));
        p.drawRect(QRectF(x, y + h - h * 0.06 - hole, hole, hole));
    }
    const QColor frames[] = {QColor(230, 120, 60), QColor(80, 170, 210), QColor(120, 190, 90),
                             QColor(220, 190, 70)};
    const qreal frameW = h * 0.95;
    int i = 0;
    // Only frames that fit whole are drawn, and the colours repeat after four. The splash strip
    // (480 by 56) gets seven frames, 53.2 wide; the status strip (44 by 18) has room for one.
    // Frames cover 26% to 74% of the height, clear of the holes, which end at 20% and start again
    // at 80%.
    for (qreal x = x0 + 10; x + frameW < x1 - 4; x += frameW + 8, ++i) {
        p.setBrush(frames[i % 4]);
        p.drawRect(QRectF(x, y + h * 0.26, frameW, h * 0.48));
    }
}

}  // namespace

// The gradient covers the whole pixmap, so no fill is needed first. The lens reaches x = 148 and
// the texts start at 160.
QPixmap splash() {
    QPixmap pixmap(480, 280);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 280);
    back.setColorAt(0, QColor(24, 64, 128));
    back.setColorAt(1, QColor(8, 24, 56));
    p.fillRect(pixmap.rect(), back);
    drawFilm(p, 0, 480, 200, 56);
    drawLens(p, QPointF(90, 100), 58);
    QFont title;
    // Sized in pixels, not points, so the text fits its box whatever the screen's resolution.
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(160, 60, 310, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("彩扩冲印店管理系统"));
    QFont sub;
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(190, 210, 240));
    p.drawText(QRectF(160, 110, 310, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("正在启动, 请稍候......"));
    return pixmap;
}

QPixmap statusPanel() {
    QPixmap pixmap(44, 18);
    // A new pixmap has undefined content, so it is cleared before shapes that may not cover it
    // all.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawFilm(p, 0, 44, 0, 18);
    return pixmap;
}

QPixmap about() {
    QPixmap pixmap(72, 72);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    // The body spans 4 to 68 by 16 to 62, which puts its centre at (36, 39), where the lens is
    // drawn.
    p.drawRoundedRect(QRectF(4, 16, 64, 46), 8, 8);
    p.drawRect(QRectF(22, 8, 26, 12));
    drawLens(p, QPointF(36, 39), 18);
    return pixmap;
}

namespace {

void drawSheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(90, 100, 120), 1.5));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 140, 170), 1.5));
    // Rules start 5 below the top and stop short of the last 3 pixels: a sheet from 3 to 27 gets
    // them at 8, 12.5, 17 and 21.5.
    for (qreal y = r.top() + 5; y < r.bottom() - 3; y += 4.5)
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

// `at` lies between head and shoulders, not at the figure's centre. For (12, 16) and size 20 the
// head is centred at y = 9 and the body runs from 15 to 24. Qt counts angles in sixteenths of a
// degree, so 180 * 16 keeps the upper half of the ellipse.
void drawPerson(QPainter& p, QPointF at, qreal size, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(at.x(), at.y() - size * 0.35), size * 0.22, size * 0.22);
    p.drawChord(QRectF(at.x() - size * 0.4, at.y() - size * 0.05, size * 0.8, size * 0.9), 0,
                180 * 16);
}

}  // namespace

// The cases draw in a 32 by 32 space on a transparent ground. There is no default, so a new Tool
// value without a case comes out as an empty picture.
QPixmap tool(Tool which) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
        case Tool::AcceptFind:
            drawSheet(p, QRectF(4, 3, 18, 24));
            p.setPen(QPen(QColor(60, 60, 70), 3));
            // Partly transparent, so the sheet's rules show through the glass.
            p.setBrush(QColor(200, 225, 255, 200));
            p.drawEllipse(QPointF(19, 17), 6.5, 6.5);
            p.drawLine(QPointF(24, 22), QPointF(29, 28));
            break;
        case Tool::GetFind:
            drawSheet(p, QRectF(6, 3, 20, 26));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 160, 80));
            p.drawEllipse(QPointF(23, 24), 6, 6);
            p.setPen(QPen(Qt::white, 2));
            p.drawPolyline(QPolygonF({QPointF(20, 24), QPointF(22.5, 26.5), QPointF(26, 21.5)}));
            break;
        case Tool::CustomerManage:
            drawPerson(p, QPointF(12, 16), 20, QColor(90, 130, 200));
            // Drawn second, so this figure stands in front of the first.
            drawPerson(p, QPointF(21, 18), 20, QColor(230, 140, 60));
            break;
        case Tool::ServiceManage: {
            // Three faces meet at the corner (16, 14), from light on top to dark on the right;
            // moving that point means changing all three polygons.
            p.setPen(QPen(QColor(130, 90, 40), 1.5));
            p.setBrush(QColor(215, 170, 100));
            p.drawPolygon(
                QPolygonF({QPointF(16, 4), QPointF(28, 9), QPointF(16, 14), QPointF(4, 9)}));
            p.setBrush(QColor(190, 140, 70));
            p.drawPolygon(
                QPolygonF({QPointF(4, 9), QPointF(16, 14), QPointF(16, 29), QPointF(4, 23)}));
            p.setBrush(QColor(170, 120, 55));
            p.drawPolygon(
                QPolygonF({QPointF(28, 9), QPointF(16, 14), QPointF(16, 29), QPointF(28, 23)}));
            break;
        }
        case Tool::UserManage:
            drawPerson(p, QPointF(13, 16), 22, QColor(80, 110, 160));
            p.setPen(QPen(QColor(170, 130, 20), 1.5));
            p.setBrush(QColor(250, 210, 80));
            p.drawEllipse(QPointF(23, 21), 4.5, 4.5);
            // Starts at 25, just inside the disc's lower edge at 25.5, so the two shapes join.
            p.drawRect(QRectF(22, 25, 2.5, 5));
            break;
        case Tool::WWW: {
            p.setPen(QPen(QColor(30, 90, 160), 1.8));
            p.setBrush(QColor(140, 200, 240));
            p.drawEllipse(QPointF(16, 16), 12, 12);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(16, 16), 5, 12);
            p.drawLine(QPointF(4, 16), QPointF(28, 16));
            p.drawLine(QPointF(16, 4), QPointF(16, 28));
            // Angles run anticlockwise from three o'clock: 200 to 340 degrees is the bottom of its
            // ellipse, and 20 to 160 below is the top, so the two curves bulge towards the middle
            // line.
            p.drawArc(QRectF(6, 2, 20, 10), 200 * 16, 140 * 16);
            p.drawArc(QRectF(6, 20, 20, 10), 20 * 16, 140 * 16);
            break;
        }
        case Tool::Exit:
            p.setPen(QPen(QColor(100, 70, 40), 1.5));
            p.setBrush(QColor(170, 120, 70));
            p.drawRect(QRectF(5, 3, 14, 26));
            p.setBrush(QColor(240, 220, 120));
            p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
            // Round caps and joins make the shaft and the head merge cleanly at their common point
            // (29, 16).
            p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(17, 16), QPointF(29, 16));
            p.drawPolyline(QPolygonF({QPointF(25, 11), QPointF(29, 16), QPointF(25, 21)}));
            break;
    }
    return pixmap;
}

}  // namespace pd::app::pictures
