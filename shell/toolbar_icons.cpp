/*
 * Paints toolbar icons at run time with QPainter, by icon id, instead of loading picture files.
 * LoadToolbarIcon checks the id against the known list, then paints onto a transparent 32 x 32
 * pixmap through draw. draw picks the picture by id and builds it from a few shared helpers for
 * drums, arrowheads, gears, clocks, a pencil and round badges, plus direct painter calls. Each
 * helper sets its own pen and brush, and later shapes lie over earlier ones, so the order of calls
 * in a picture decides what shows. All coordinates are pixels inside the 32 x 32 square.
 */
#include "shell/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// The outline colour used by most helpers and many pictures.
const QColor Ink(0x26, 0x32, 0x38);

// A database drum: an upright cylinder.
void drum(QPainter &p, const QRectF &r, const QColor &fill)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(fill);
    // The lid is an ellipse a quarter of the drum's height. For the new-database drum, of height
    // 22, it is 5.5 px, so the side walls start 2.75 px below the top.
    const double lid = r.height() / 4;
    QPainterPath body;
    // The body runs down the left wall and round the front half of the bottom ellipse, from 180
    // through 270 (Qt's bottom) to 0 degrees. It then goes up the right wall and straight back
    // across, and that flat top edge is later hidden under the lid.
    body.moveTo(r.left(), r.top() + lid / 2);
    body.lineTo(r.left(), r.bottom() - lid / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    body.closeSubpath();
    p.drawPath(body);
    // The lid is filled 30 percent lighter and drawn last, so it covers the body's flat top.
    p.setBrush(fill.lighter(130));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
}

void arrowHead(QPainter &p, QPointF tip, double angleDeg, double size)
{
    // Draws a filled triangle whose tip is at tip and which points along angleDeg in screen
    // coordinates, where y grows downward: 90 points down and 0 points right. The two back corners
    // lie size pixels behind the tip, 0.5 radian to either side of the direction.
    const double a = angleDeg * M_PI / 180;
    QPolygonF head;
    head << tip << tip - QPointF(size * std::cos(a - 0.5), size * std::sin(a - 0.5))
         << tip - QPointF(size * std::cos(a + 0.5), size * std::sin(a + 0.5));
    // The fill is the current pen colour, so callers set the pen first. This brush stays set after
    // the call.
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
}

void gear(QPainter &p, QPointF c, double outer, const QColor &fill)
{
    QPainterPath teeth;
    // Builds 16 arcs of pi/8 round c, alternating between the full radius and 72 percent of it,
    // which gives 8 teeth. Each arc is replaced by its chord, and the jump between the two radii
    // forms the tooth flanks. For outer 13, the tips reach 13 px, the roots 9.36 px and the hub
    // hole 3.9 px.
    const int n = 8;
    for (int i = 0; i < n * 2; ++i) {
        const double a0 = M_PI * i / n, a1 = M_PI * (i + 1) / n;
        const double r = i % 2 ? outer * 0.72 : outer;
        const QPointF p0 = c + QPointF(r * std::cos(a0), r * std::sin(a0));
        const QPointF p1 = c + QPointF(r * std::cos(a1), r * std::sin(a1));
        if (i == 0)
            teeth.moveTo(p0);
        else
            teeth.lineTo(p0);
        teeth.lineTo(p1);
    }
    teeth.closeSubpath();
    // The hole is part of the same path, and the odd-even rule leaves the area covered twice
    // unfilled, so the background shows through the hub.
    teeth.addEllipse(c, outer * 0.3, outer * 0.3);
    teeth.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(fill);
    p.drawPath(teeth);
}

void clock(QPainter &p, QPointF c, double r, const QColor &fill)
{
    // A round face with two round-capped hands from the centre: one straight up at 0.7 of the
    // radius, and a shorter one toward the lower right.
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(0, -r * 0.7));
    p.drawLine(c, c + QPointF(r * 0.5, r * 0.2));
}

void pencil(QPainter &p, QPointF tip)
{
    // A slanted pencil as a five-point polygon at fixed offsets from its tip, reaching 18 px right
    // and 18 px up. The caller's tip at (12, 30) keeps it inside the square.
    QPolygonF body;
    body << tip << tip + QPointF(3, -8) << tip + QPointF(13, -18) << tip + QPointF(18, -13) << tip + QPointF(8, -3);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xf4, 0xb4, 0x00));
    p.drawPolygon(body);
}

void roundBadge(QPainter &p, const QColor &fill, const QString &mark)
{
    // A filled circle spanning 3 to 29 on both axes, with a rim 40 percent darker and one bold
    // white mark centred in it.
    p.setPen(QPen(fill.darker(140), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // The 20 px font is asked for by family name; if that family is absent, Qt falls back to
    // another font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, mark);
}

void draw(QPainter &p, int id)
{
    // Each ToolbarIconId has its own case. An id without a case paints nothing, which leaves the
    // pixmap transparent.
    switch (id) {
    case IDI_TB_NEW_DATABASE:
        drum(p, QRectF(4, 5, 18, 22), QColor(0x4f, 0x8f, 0xd8));
        p.setPen(QPen(QColor(0x2e, 0x9d, 0x3a), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 16), QPointF(25, 28));
        p.drawLine(QPointF(19, 22), QPointF(31, 22));
        break;
    case IDI_TB_NAVIGATE_SET:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 24, 20));
        p.setBrush(QColor(0x3d, 0x7b, 0xc4));
        p.drawRect(QRectF(3, 5, 24, 5));
        p.setBrush(QColor(0xcf, 0xe2, 0xf7));
        p.drawRect(QRectF(7, 13, 7, 8));
        pencil(p, QPointF(12, 30));
        break;
    case IDI_TB_SWITCH_VIEW:
        p.setPen(QPen(QColor(0x1b, 0x7f, 0x5a), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree. Two 150-degree arcs, starting at 30 and at 210
        // degrees, leave gaps at the right and left where the two arrowheads sit.
        p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 150 * 16);
        p.drawArc(QRectF(5, 5, 22, 22), 210 * 16, 150 * 16);
        arrowHead(p, QPointF(5.5, 16), 90, 6);
        arrowHead(p, QPointF(26.5, 16), -90, 6);
        break;
    case IDI_TB_SERVER_SET:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0x90, 0xa4, 0xae));
        p.drawRoundedRect(QRectF(3, 4, 12, 24), 2, 2);
        p.drawRoundedRect(QRectF(17, 4, 12, 24), 2, 2);
        p.setPen(QPen(QColor(0x2e, 0x9d, 0x3a), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 16), QPointF(23, 16));
        break;
    case IDI_TB_COMPACT:
        drum(p, QRectF(7, 11, 18, 18), QColor(0x8e, 0x6b, 0xc9));
        p.setPen(QPen(QColor(0xd8, 0x43, 0x15), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 1), QPointF(16, 8));
        // The shaft ends at y 8 and the head's tip at y 10, just above the drum's top at 11, so
        // the arrow points down into the drum.
        arrowHead(p, QPointF(16, 10), 90, 5);
        break;
    case IDI_TB_BACKUP:
        drum(p, QRectF(3, 6, 16, 22), QColor(0x4f, 0x8f, 0xd8));
        p.setPen(QPen(QColor(0x2e, 0x9d, 0x3a), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A 270-degree arc starts at the top point (22, 12) and runs counterclockwise, which
        // leaves the upper right open. The arrowhead at that start points left.
        p.drawArc(QRectF(15, 12, 14, 14), 90 * 16, 270 * 16);
        arrowHead(p, QPointF(22, 12), 180, 5);
        break;
    case IDI_TB_RIGHTS:
        p.setPen(QPen(QColor(0x9a, 0x6a, 0x00), 1.5));
        p.setBrush(QColor(0xf2, 0xc2, 0x2e));
        p.drawEllipse(QRectF(3, 3, 13, 13));
        // The key's shaft and bit form one polygon from the ring toward the lower right. The white
        // hole drawn afterwards lies over the ring.
        p.drawPolygon(QPolygonF({QPointF(13, 12), QPointF(28, 27), QPointF(25, 30), QPointF(22, 27), QPointF(20, 29),
                                 QPointF(18, 27), QPointF(10, 19)}));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case IDI_TB_SQL_WINDOW:
        p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(Ink, 2));
        p.setBrush(QColor(0xcf, 0xe8, 0xff));
        p.drawEllipse(QRectF(3, 3, 19, 19));
        break;
    case IDI_TB_DEBUG:
        p.setPen(QPen(Ink, 1.5));
        // Three legs across at y 12, 18 and 24 are drawn first, so the body covers their middles.
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(6, 12 + 6 * i), QPointF(26, 12 + 6 * i));
        }
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.drawEllipse(QRectF(9, 8, 14, 20));
        p.setBrush(Ink);
        p.drawEllipse(QRectF(12, 3, 8, 7));
        break;
    case IDI_TB_TRANSACTIONS:
        clock(p, QPointF(16, 16), 12, QColor(0xff, 0xf3, 0xc4));
        break;
    case IDI_TB_AUTO_TRANSACTION:
        clock(p, QPointF(13, 13), 10, QColor(0xff, 0xf3, 0xc4));
        gear(p, QPointF(23, 23), 8, QColor(0x90, 0xa4, 0xae));
        break;
    case IDI_TB_BACKGROUND:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0xbb, 0xde, 0xfb));
        p.drawRect(QRectF(3, 5, 26, 22));
        // No outline for the sun and the hills, which lie inside the framed sky.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xc1, 0x07));
        p.drawEllipse(QRectF(20, 8, 6, 6));
        p.setBrush(QColor(0x38, 0x8e, 0x3c));
        p.drawPolygon(QPolygonF({QPointF(4, 26), QPointF(12, 13), QPointF(19, 22), QPointF(23, 17), QPointF(28, 26)}));
        break;
    case IDI_TB_SYSTEM_SETTINGS:
        gear(p, QPointF(16, 16), 13, QColor(0x90, 0xa4, 0xae));
        break;
    case IDI_TB_SMS:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0x37, 0x47, 0x4f));
        p.drawRoundedRect(QRectF(8, 2, 16, 28), 3, 3);
        p.setBrush(QColor(0xa5, 0xd6, 0xa7));
        p.drawRect(QRectF(10, 6, 12, 15));
        p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1));
        p.drawLine(QPointF(12, 10), QPointF(20, 10));
        p.drawLine(QPointF(12, 14), QPointF(18, 14));
        break;
    case IDI_TB_HELP:
        roundBadge(p, QColor(0x1e, 0x88, 0xe5), QStringLiteral("?"));
        break;
    case IDI_TB_ABOUT:
        roundBadge(p, QColor(0x00, 0x89, 0x7b), QStringLiteral("i"));
        break;
    case IDI_TB_EXIT:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0x8d, 0x6e, 0x63));
        p.drawRect(QRectF(4, 3, 14, 26));
        p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 16), QPointF(26, 16));
        arrowHead(p, QPointF(30, 16), 0, 6);
        break;
    default:
        break;
    }
}

bool known(int id)
{
    // Holds all 17 ids of ToolbarIconId and is built once, at the first call. LoadToolbarIcon uses
    // it to give a null icon, not an empty picture, for any other number.
    static const QList<int> ids = {IDI_TB_EXIT,     IDI_TB_SYSTEM_SETTINGS, IDI_TB_TRANSACTIONS, IDI_TB_NAVIGATE_SET,
                                   IDI_TB_SERVER_SET, IDI_TB_ABOUT,         IDI_TB_BACKGROUND,   IDI_TB_HELP,
                                   IDI_TB_NEW_DATABASE, IDI_TB_COMPACT,     IDI_TB_SWITCH_VIEW,  IDI_TB_BACKUP,
                                   IDI_TB_RIGHTS,   IDI_TB_SQL_WINDOW,      IDI_TB_DEBUG,        IDI_TB_AUTO_TRANSACTION,
                                   IDI_TB_SMS};
    return ids.contains(id);
}

} // namespace

QIcon LoadToolbarIcon(int resourceId)
{
    if (!known(resourceId))
        return QIcon();
    // A new QPixmap has undefined pixels, so it is cleared to transparent first. Otherwise the
    // area that no shape covers would show whatever was in memory.
    QPixmap pixmap(ToolbarIconSize, ToolbarIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, resourceId);
    // Painting is finished before the pixmap is handed to QIcon, so the icon receives the
    // completed picture.
    painter.end();
    return QIcon(pixmap);
}
