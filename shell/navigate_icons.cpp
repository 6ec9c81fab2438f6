#include "shell/navigate_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Shared colours: Ink for outlines and text, Blue and LightBlue for fills.
const QColor Ink(0x26, 0x32, 0x38);
const QColor Blue(0x3d, 0x7b, 0xc4);
const QColor LightBlue(0xcf, 0xe2, 0xf7);

// A small box standing for a widget in the layout pictures.
void box(QPainter &p, const QRectF &r)
{
    // A 1-pixel outline with a light fill, so each box reads as a widget on the transparent
    // pixmap.
    p.setPen(QPen(Ink, 1));
    p.setBrush(LightBlue);
    p.drawRect(r);
}

// The guide line of a layout picture.
void guide(QPainter &p, QPointF a, QPointF b)
{
    // The guide pen is 2 wide against the boxes' 1, so the reference line stands out where it
    // touches a box.
    p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 2));
    p.drawLine(a, b);
}

// Draws both diagonals of r with a round-capped pen 3.5 wide; the two delete pictures use it as
// their removal mark.
void cross(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void draw(QPainter &p, int id)
{
    // An id with no case draws nothing, which leaves a blank pixmap. LoadNavigateIcon filters
    // those ids out first.
    switch (id) {
    case ID_NAV_LABEL: {
        // A bold 24-pixel "A" centred in the top 30 rows, underlined at y 29, stands for a text
        // label.
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(24);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Ink);
        p.drawText(QRectF(0, 0, 32, 30), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QPen(Blue, 2));
        p.drawLine(QPointF(5, 29), QPointF(27, 29));
        break;
    }
    // A framed landscape: a sky rectangle, a hill polygon whose points stay inside the frame (x
    // 3..29, y 6..26), and a small disc near the top right.
    case ID_NAV_PICTURE:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0xe3, 0xf2, 0xfd));
        p.drawRect(QRectF(3, 6, 26, 20));
        p.setBrush(QColor(0x43, 0xa0, 0x47));
        p.drawPolygon(QPolygonF({QPointF(4, 25), QPointF(13, 13), QPointF(20, 21), QPointF(23, 17), QPointF(28, 25)}));
        p.setBrush(QColor(0xfb, 0xc0, 0x2d));
        p.drawEllipse(QRectF(21, 8, 5, 5));
        break;
    // The page button command and the starting icon of a new page button share one picture: a
    // rounded button with an arrow on it.
    case ID_NAV_PAGE_BUTTON:
    case IDI_PAGE_BUTTON:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(3, 8, 26, 16), 4, 4);
        // The arrow is a shaft from x 10 to 21 at y 16, plus two heads that meet at its tip (21,
        // 16).
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 16), QPointF(21, 16));
        p.drawLine(QPointF(17, 12), QPointF(21, 16));
        p.drawLine(QPointF(17, 20), QPointF(21, 16));
        break;
    case ID_NAV_PROPERTIES:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 3, 22, 26));
        // Three rows at y 9, 16 and 23; the next value, 30, ends the loop. Each row is a square
        // bullet and a line, like a property list.
        for (int y = 9; y <= 23; y += 7) {
            p.setBrush(Blue);
            p.drawRect(QRectF(8, y - 2, 4, 4));
            p.drawLine(QPointF(15, y), QPointF(24, y));
        }
        break;
    // One widget box with a cross over its lower right corner (box 4..20, cross 17..27), for
    // deleting the current widget.
    case ID_NAV_DELETE_CURRENT:
        box(p, QRectF(4, 8, 16, 16));
        cross(p, QRectF(17, 15, 10, 10), QColor(0xd3, 0x2f, 0x2f));
        break;
    // Two widget boxes with a taller cross beside them, for deleting all widgets.
    case ID_NAV_DELETE_ALL:
        box(p, QRectF(3, 4, 12, 10));
        box(p, QRectF(3, 18, 12, 10));
        cross(p, QRectF(17, 9, 12, 14), QColor(0xd3, 0x2f, 0x2f));
        break;
    // A diskette shape: a blue body, a white label strip at the top and a light shutter at the
    // bottom.
    case ID_NAV_SAVE:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Blue);
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(LightBlue);
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    // In each align picture the guide runs along the edge the boxes share. Here it is x 6, one
    // pixel left of both boxes' left sides at 7.
    case ID_NAV_ALIGN_LEFT:
        box(p, QRectF(7, 6, 20, 8));
        box(p, QRectF(7, 18, 12, 8));
        guide(p, QPointF(6, 3), QPointF(6, 29));
        break;
    case ID_NAV_ALIGN_RIGHT:
        box(p, QRectF(5, 6, 20, 8));
        box(p, QRectF(13, 18, 12, 8));
        guide(p, QPointF(26, 3), QPointF(26, 29));
        break;
    case ID_NAV_ALIGN_TOP:
        box(p, QRectF(6, 7, 8, 20));
        box(p, QRectF(18, 7, 8, 12));
        guide(p, QPointF(3, 6), QPointF(29, 6));
        break;
    case ID_NAV_ALIGN_BOTTOM:
        box(p, QRectF(6, 5, 8, 20));
        box(p, QRectF(18, 13, 8, 12));
        guide(p, QPointF(3, 26), QPointF(29, 26));
        break;
    // Three equal boxes spanning x 2..8, 13..19 and 24..30, so both gaps are 5, above a guide from
    // x 2 to 30.
    case ID_NAV_SPACE_ACROSS:
        box(p, QRectF(2, 10, 6, 12));
        box(p, QRectF(13, 10, 6, 12));
        box(p, QRectF(24, 10, 6, 12));
        guide(p, QPointF(2, 27), QPointF(30, 27));
        break;
    case ID_NAV_SPACE_DOWN:
        box(p, QRectF(10, 2, 12, 6));
        box(p, QRectF(10, 13, 12, 6));
        box(p, QRectF(10, 24, 12, 6));
        guide(p, QPointF(27, 2), QPointF(27, 30));
        break;
    // The same-size pictures show boxes of equal extent, with the guide marking the shared
    // dimension: here a width of 20, from x 6 to 26.
    case ID_NAV_SAME_WIDTH:
        box(p, QRectF(6, 5, 20, 8));
        box(p, QRectF(6, 19, 20, 8));
        guide(p, QPointF(6, 16), QPointF(26, 16));
        break;
    case ID_NAV_SAME_HEIGHT:
        box(p, QRectF(5, 6, 8, 20));
        box(p, QRectF(19, 6, 8, 20));
        guide(p, QPointF(16, 6), QPointF(16, 26));
        break;
    // Two 12 x 12 boxes that meet at (16, 16); a diagonal guide ends at that shared corner.
    case ID_NAV_SAME_SIZE:
        box(p, QRectF(4, 4, 12, 12));
        box(p, QRectF(16, 16, 12, 12));
        guide(p, QPointF(4, 28), QPointF(16, 16));
        break;
    default:
        break;
    }
}

bool known(int id)
{
    // Exactly the ids draw has a case for. The two ranges rely on the contiguous enum values
    // 32805..32813 and 32853..32856.
    return id == IDI_PAGE_BUTTON || (id >= ID_NAV_ALIGN_LEFT && id <= ID_NAV_SAME_SIZE) || id == ID_NAV_DELETE_ALL
           || (id >= ID_NAV_LABEL && id <= ID_NAV_DELETE_CURRENT) || id == ID_NAV_SAVE || id == ID_NAV_PROPERTIES;
}

} // namespace

QIcon LoadNavigateIcon(int id)
{
    // Unknown ids return a null QIcon, so callers can test isNull instead of getting a blank
    // picture.
    if (!known(id))
        return QIcon();
    QPixmap pixmap(32, 32);
    // QPixmap starts with undefined contents, and the shapes cover only part of the square, so it
    // is cleared to transparent first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, id);
    // Painting ends before the pixmap is handed to QIcon, so the icon gets the finished picture.
    p.end();
    return QIcon(pixmap);
}
