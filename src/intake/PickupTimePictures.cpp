/*
 * Paints small 16 by 16 pixel icons with QPainter, one for each index from 0 to 6. pickupTimeIcon
 * checks the index, opens a painter on a transparent pixmap and passes it to the helper for that
 * choice. The helpers work in pixel coordinates from the top left corner and set their own pens
 * and brushes, so from the caller they need only an active painter. Nothing is kept between calls:
 * each valid call paints a new pixmap.
 */
#include "intake/PickupTimePictures.h"

#include <QPainter>
#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QtMath>

namespace pd::intake {

namespace {

constexpr int kSize = 16;

// A clock face with the hours the job takes shaded from twelve o'clock on.
void drawClock(QPainter& p, int hours)
{
    const QRectF face(1.5, 1.5, 13, 13);
    p.setPen(QPen(QColor(40, 60, 110), 1.2));
    p.setBrush(QColor(250, 250, 245));
    p.drawEllipse(face);
    p.setPen(Qt::NoPen);
    // The pie starts at 90 degrees, which is twelve o'clock, and its negative span runs clockwise
    // by 30 degrees an hour: 4 hours give -120 degrees and end at four o'clock.
    p.setBrush(QColor(80, 150, 230));
    // Qt counts angles anticlockwise from three o'clock, in sixteenths of a degree.
    p.drawPie(face.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -hours * 30 * 16);
    p.setPen(QPen(QColor(30, 30, 30), 1.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = face.center();
    p.drawLine(centre, centre + QPointF(0, -4.5));
    // Here y grows downwards, so angles run clockwise, and -90 puts zero hours at twelve. For 4
    // hours the angle is 30 degrees and the hand ends about 3.03 right of and 1.75 below the
    // centre.
    const qreal angle = qDegreesToRadians(hours * 30.0 - 90.0);
    p.drawLine(centre, centre + QPointF(3.5 * qCos(angle), 3.5 * qSin(angle)));
}

// The sun: high and yellow in the morning, low and orange in the afternoon.
void drawSun(QPainter& p, bool morning)
{
    const QColor sun = morning ? QColor(250, 200, 40) : QColor(240, 130, 40);
    const QPointF centre = morning ? QPointF(8, 7) : QPointF(8, 10);
    p.setPen(QPen(sun, 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(i * 45.0);
        p.drawLine(centre + QPointF(4.5 * qCos(a), 4.5 * qSin(a)),
                   centre + QPointF(6.5 * qCos(a), 6.5 * qSin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(centre, 3.5, 3.5);
    if (!morning) {
        // The horizon the afternoon sun sinks towards.
        p.setBrush(QColor(90, 140, 70));
        // Painted last so that it covers the lower rays and the foot of the disc, which reaches
        // down to 13.5.
        p.drawRect(QRectF(0, 12.5, kSize, 3.5));
    }
}

void drawFlash(QPainter& p)
{
    const QPolygonF bolt({QPointF(9.5, 0.5), QPointF(3, 9), QPointF(7.5, 9), QPointF(5.5, 15.5),
                          QPointF(13, 6), QPointF(8.5, 6), QPointF(11, 0.5)});
    p.setPen(QPen(QColor(150, 20, 20), 0.8));
    p.setBrush(QColor(230, 40, 30));
    p.drawPolygon(bolt);
}

// A calendar leaf two days on.
void drawCalendar(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 50, 50));
    p.drawRect(QRectF(2, 3, 12, 3.5));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(4, 1, 1.5, 3));
    p.drawRect(QRectF(10.5, 1, 1.5, 3));
    QPainterPath two;
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    two.addText(QPointF(5, 14), font, QStringLiteral("2"));
    // There is no pen at this point, so the digit is filled with the dark brush set for the two
    // rings.
    p.drawPath(two);
}

}  // namespace

QIcon pickupTimeIcon(int index)
{
    if (index < 0 || index > 6) return QIcon();
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: drawClock(p, 1); break;
    case 1: drawClock(p, 2); break;
    case 2: drawClock(p, 4); break;
    case 3: drawSun(p, true); break;
    case 4: drawSun(p, false); break;
    case 5: drawFlash(p); break;
    case 6: drawCalendar(p); break;
    }
    // Ends painting before the icon takes the pixmap; the painter would otherwise stay active on
    // it until the function returns.
    p.end();
    return QIcon(pixmap);
}

}  // namespace pd::intake
