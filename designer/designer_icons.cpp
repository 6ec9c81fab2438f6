/*
 * Paints each designer command's toolbar icon with QPainter. LoadDesignerIcon checks the id
 * against the command tables, sizes a transparent pixmap for the toolbar it belongs to and hands
 * an antialiased painter to Draw. Draw switches on the id and builds the picture from a few
 * primitives: boxes, centred text, rule lines, arrows, check marks and crosses. All coordinates
 * assume a canvas of about 32 by 32 pixels, and the colours come from the DesignerIconColour
 * namespace.
 */
#include "designer/designer_icons.h"

#include "designer/designer_commands.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

using namespace DesignerIconColour;

// Outlines at 1.2 pixels in `pen` and fills with `fill`. The brush it sets stays in force for
// later shapes in the same icon unless they set their own.
void Box(QPainter &p, const QRectF &r, const QColor &fill = Qt::white, const QColor &pen = Ink)
{
    p.setPen(QPen(pen, 1.2));
    p.setBrush(fill);
    p.drawRect(r);
}

// Sets the size in pixels, not points, so a glyph fills the same share of the icon on any screen.
// The text is centred in `r` without clipping.
void Text(QPainter &p, const QRectF &r, const QString &text, int pixels, const QColor &colour = Ink, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// Draws `count` horizontal rules from `left` to `right`: the first at `top`, each next one `step`
// lower. With count 1 the step is unused, so Lines(p, 18, 29, 15, 1, 0) is a single rule at y 15.
void Lines(QPainter &p, double left, double right, double top, int count, double step)
{
    p.setPen(QPen(Ink, 1.2));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

void Arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour = Blue)
{
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    // Clamping the length to 1 keeps a zero-length arrow from dividing by zero. u is then the
    // direction scaled to 4 pixels, and n is u turned a quarter turn.
    const double length = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u = d / length * 4.0;
    const QPointF n(-u.y(), u.x());
    p.setBrush(colour);
    // The head is a triangle with its tip at `to`, its base 4 pixels back and 4 pixels either
    // side. From (16, 28) to (28, 28): u is (4, 0), n is (0, 4) and the corners are (28, 28), (24,
    // 32), (24, 24).
    p.drawPolygon(QPolygonF{to, to - u + n, to - u - n});
}

void Check(QPainter &p, QPointF at, double size, const QColor &colour = Green)
{
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A tick of three points. It runs down and right by 0.35 and 0.4 of `size`, then up to `size`
    // right of the start and half of `size` above it.
    p.drawPolyline(QPolygonF{at, at + QPointF(size * 0.35, size * 0.4), at + QPointF(size, -size * 0.5)});
}

void Cross(QPainter &p, const QRectF &r, const QColor &colour = Red)
{
    // Both diagonals of `r` are drawn 3.5 pixels wide with round caps, so the cross spills a
    // little past `r`.
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// Two or three bars standing against a common edge, for the alignment commands.
void AlignBars(QPainter &p, Qt::Edge edge)
{
    // For the left or right edge the guide is vertical at x 5 or 27, with bars 18 and 12 long set
    // 2 pixels off it. On the right edge the long bar starts at 27 - 2 - 18 = 7, so both bars end
    // at 25. Top and bottom mirror this with the axes swapped.
    const bool vertical = edge == Qt::LeftEdge || edge == Qt::RightEdge;
    p.setPen(QPen(Red, 2));
    if (vertical) {
        const double x = edge == Qt::LeftEdge ? 5 : 27;
        p.drawLine(QPointF(x, 3), QPointF(x, 29));
        const double w1 = 18, w2 = 12;
        Box(p, QRectF(edge == Qt::LeftEdge ? x + 2 : x - 2 - w1, 7, w1, 7), Pale, Blue);
        Box(p, QRectF(edge == Qt::LeftEdge ? x + 2 : x - 2 - w2, 18, w2, 7), Pale, Blue);
    } else {
        const double y = edge == Qt::TopEdge ? 5 : 27;
        p.drawLine(QPointF(3, y), QPointF(29, y));
        const double h1 = 18, h2 = 12;
        Box(p, QRectF(7, edge == Qt::TopEdge ? y + 2 : y - 2 - h1, 7, h1), Pale, Blue);
        Box(p, QRectF(18, edge == Qt::TopEdge ? y + 2 : y - 2 - h2, 7, h2), Pale, Blue);
    }
}

void Draw(QPainter &p, int id)
{
    // An unknown id falls to the default and leaves the pixmap transparent. Cases that declare a
    // QPainterPath are braced so the path has its own scope.
    switch (id) {
    case ID_TOOL_STATIC:
        Text(p, QRectF(2, 1, 28, 28), QStringLiteral("A"), 24, Blue);
        break;
    case ID_TOOL_RADIO:
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(Qt::white);
        // An outer ring of radius 6 with a filled dot of radius 2.5 at the same centre. One rule
        // to the right stands for the label.
        p.drawEllipse(QPointF(9, 15), 6, 6);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(9, 15), 2.5, 2.5);
        Lines(p, 18, 29, 15, 1, 0);
        break;
    case ID_TOOL_GROUPBOX:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::NoBrush);
        // The open polyline leaves a gap along the top edge between x 9 and 22, and the letter
        // sits in that gap.
        p.drawPolyline(QPolygonF{{9, 7}, {3, 7}, {3, 28}, {29, 28}, {29, 7}, {22, 7}});
        Text(p, QRectF(9, 1, 13, 12), QStringLiteral("G"), 11, Blue);
        break;
    case ID_TOOL_EDIT:
        Box(p, QRectF(2, 8, 28, 15));
        Text(p, QRectF(4, 8, 18, 15), QStringLiteral("ab"), 11, Ink, false);
        p.setPen(QPen(Blue, 1.5));
        p.drawLine(QPointF(24, 11), QPointF(24, 20));
        break;
    case ID_TOOL_RICHEDIT:
        Box(p, QRectF(3, 3, 26, 25));
        Lines(p, 7, 25, 9, 4, 5);
        break;
    case ID_TOOL_CHECKBOX:
        Box(p, QRectF(4, 8, 14, 14));
        Check(p, QPointF(7, 15), 9);
        Lines(p, 21, 29, 15, 1, 0);
        break;
    case ID_TOOL_DROPDOWN:
        Box(p, QRectF(2, 8, 28, 14));
        Box(p, QRectF(20, 8, 10, 14), Pale);
        p.setBrush(Ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{22, 13}, {28, 13}, {25, 17}});
        break;
    case ID_TOOL_DATETIME:
        Box(p, QRectF(4, 5, 24, 22));
        // A red band over the top 6 pixels, then a grid of 3 rows by 4 columns of 3-pixel squares,
        // spaced 5.5 across and 4.5 down.
        p.fillRect(QRectF(4, 5, 24, 6), Red);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                p.fillRect(QRectF(7 + column * 5.5, 14 + row * 4.5, 3, 3), Ink);
        break;
    case ID_TOOL_GRID:
        Box(p, QRectF(3, 4, 26, 23));
        // The header fill is inset half a pixel from the box so it stays inside the outline.
        p.fillRect(QRectF(3.5, 4.5, 25, 5), Pale);
        Lines(p, 3, 29, 10, 4, 5);
        p.drawLine(QPointF(12, 4), QPointF(12, 27));
        p.drawLine(QPointF(20, 4), QPointF(20, 27));
        break;
    case ID_TOOL_PICTURE:
        Box(p, QRectF(3, 5, 26, 21), Pale);
        p.setBrush(QColor(0xf4, 0xb4, 0x00));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(22, 11), 3, 3);
        p.setBrush(Green);
        p.drawPolygon(QPolygonF{{4, 25}, {12, 13}, {18, 21}, {21, 18}, {28, 25}});
        break;
    case ID_TOOL_ATTACHMENT: {
        p.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath clip;
        clip.moveTo(20, 10);
        clip.lineTo(20, 22);
        // A negative sweep runs clockwise. The lower arc turns from the right of its 8-pixel box
        // round the bottom to x 12. The upper arc goes from the left of its box over the top to x
        // 24, closing the paper-clip loop.
        clip.arcTo(QRectF(12, 18, 8, 8), 0, -180);
        clip.lineTo(12, 7);
        clip.arcTo(QRectF(12, 3, 12, 8), 180, -180);
        clip.lineTo(24, 23);
        p.drawPath(clip);
        break;
    }
    case ID_TOOL_BUTTON:
        Box(p, QRectF(3, 8, 26, 15), QColor(0xe8, 0xe8, 0xe8));
        // A white line just inside the top edge gives the button a raised look.
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(4, 9), QPointF(28, 9));
        Text(p, QRectF(3, 8, 26, 15), QStringLiteral("OK"), 10);
        break;
    case ID_TOOL_TABCTRL:
        Box(p, QRectF(3, 10, 26, 18));
        Box(p, QRectF(3, 5, 10, 6), Pale);
        Box(p, QRectF(13, 5, 10, 6));
        break;
    case ID_TOOL_CHART:
        p.setPen(QPen(Ink, 1.2));
        p.drawLine(QPointF(4, 3), QPointF(4, 27));
        p.drawLine(QPointF(4, 27), QPointF(29, 27));
        p.fillRect(QRectF(7, 17, 5, 10), Blue);
        p.fillRect(QRectF(14, 9, 5, 18), Green);
        p.fillRect(QRectF(21, 13, 5, 14), Red);
        break;
    case ID_TOOL_CHECKLIST:
        Box(p, QRectF(3, 3, 26, 25));
        // Three rows, 7 pixels apart. Only the first and third boxes get ticks: y 9 falls in row 0
        // (6 to 11) and y 23 in row 2 (20 to 25).
        for (int i = 0; i < 3; ++i) {
            Box(p, QRectF(6, 6 + i * 7, 5, 5));
            Lines(p, 14, 26, 8.5 + i * 7, 1, 0);
        }
        Check(p, QPointF(6.5, 9), 5);
        Check(p, QPointF(6.5, 23), 5);
        break;
    case ID_TOOL_TREE:
        p.setPen(QPen(Ink, 1.2));
        p.drawLine(QPointF(7, 9), QPointF(7, 24));
        p.drawLine(QPointF(7, 16), QPointF(14, 16));
        p.drawLine(QPointF(7, 24), QPointF(14, 24));
        Box(p, QRectF(3, 4, 8, 6), Pale, Blue);
        Box(p, QRectF(14, 13, 14, 6), Pale, Blue);
        Box(p, QRectF(14, 21, 14, 6), Pale, Blue);
        break;
    case ID_TOOL_MAP: {
        Box(p, QRectF(3, 6, 26, 21), QColor(0xe3, 0xf1, 0xdf));
        QPainterPath pin;
        // The pin is a circle plus a downward V. simplified() merges the two into one outline, so
        // the stroke does not cross where they overlap.
        pin.addEllipse(QRectF(11, 4, 10, 10));
        pin.moveTo(12, 11);
        pin.lineTo(16, 22);
        pin.lineTo(20, 11);
        p.setPen(QPen(Red.darker(130), 1));
        p.setBrush(Red);
        p.drawPath(pin.simplified());
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 9), 2, 2);
        break;
    }
    case ID_TOOL_ICONBOARD:
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                Box(p, QRectF(4 + column * 13, 4 + row * 13, 10, 10), column == row ? Pale : QColor(0xfd, 0xe9, 0xc5));
        break;
    case ID_TOOL_HTML:
        Box(p, QRectF(2, 5, 28, 21));
        Text(p, QRectF(2, 5, 28, 21), QStringLiteral("</>"), 11, Blue);
        break;

    case ID_ALIGN_LEFT: AlignBars(p, Qt::LeftEdge); break;
    case ID_ALIGN_RIGHT: AlignBars(p, Qt::RightEdge); break;
    case ID_ALIGN_TOP: AlignBars(p, Qt::TopEdge); break;
    case ID_ALIGN_BOTTOM: AlignBars(p, Qt::BottomEdge); break;
    case ID_SPACE_HORIZONTALLY:
        // Three bars 10 pixels apart, with two arrows running from the middle (x 16) out to both
        // sides.
        for (int i = 0; i < 3; ++i)
            Box(p, QRectF(3 + i * 10, 9, 6, 14), Pale, Blue);
        Arrow(p, QPointF(16, 28), QPointF(28, 28));
        Arrow(p, QPointF(16, 28), QPointF(4, 28));
        break;
    case ID_SPACE_VERTICALLY:
        for (int i = 0; i < 3; ++i)
            Box(p, QRectF(9, 3 + i * 10, 14, 6), Pale, Blue);
        Arrow(p, QPointF(28, 16), QPointF(28, 28));
        Arrow(p, QPointF(28, 16), QPointF(28, 4));
        break;
    case ID_SAME_WIDTH:
        Box(p, QRectF(5, 4, 22, 8), Pale, Blue);
        Box(p, QRectF(5, 16, 22, 8), Pale, Blue);
        Arrow(p, QPointF(16, 28), QPointF(27, 28));
        Arrow(p, QPointF(16, 28), QPointF(5, 28));
        break;
    case ID_SAME_HEIGHT:
        Box(p, QRectF(4, 5, 8, 22), Pale, Blue);
        Box(p, QRectF(16, 5, 8, 22), Pale, Blue);
        Arrow(p, QPointF(28, 16), QPointF(28, 27));
        Arrow(p, QPointF(28, 16), QPointF(28, 5));
        break;
    case ID_SAME_SIZE:
        Box(p, QRectF(3, 3, 12, 12), Pale, Blue);
        Box(p, QRectF(17, 17, 12, 12), Pale, Blue);
        // Two diagonal arrows run from the centre towards the two boxes.
        Arrow(p, QPointF(16, 16), QPointF(27, 5), Green);
        Arrow(p, QPointF(16, 16), QPointF(5, 27), Green);
        break;
    case ID_CHAIN_IN_ORDER:
        Box(p, QRectF(2, 11, 9, 10), Pale, Blue);
        Box(p, QRectF(11, 11, 9, 10), Pale, Blue);
        Box(p, QRectF(20, 11, 10, 10), Pale, Blue);
        // One arrow runs over the three joined boxes from left to right.
        Arrow(p, QPointF(4, 6), QPointF(28, 6), Green);
        break;
    case ID_CONTROL_PROPERTIES:
        Box(p, QRectF(5, 3, 22, 26));
        p.fillRect(QRectF(5.5, 3.5, 21, 5), Blue);
        for (int i = 0; i < 3; ++i) {
            p.fillRect(QRectF(8, 12 + i * 5.5, 4, 3), Blue);
            Lines(p, 14, 24, 13.5 + i * 5.5, 1, 0);
        }
        break;
    case ID_TOOL_RECORD_COUNT:
        Box(p, QRectF(2, 4, 28, 14));
        Lines(p, 2, 30, 9, 1, 0);
        // A small grid above a "1/n" count label.
        Text(p, QRectF(0, 18, 32, 13), QStringLiteral("1/n"), 10, Blue);
        break;
    case ID_TOOL_SUM_AVERAGE:
        Text(p, QRectF(0, 0, 20, 30), QStringLiteral("Σ"), 22, Blue);
        Text(p, QRectF(17, 12, 15, 18), QStringLiteral("x̄"), 13, Green);
        break;
    case ID_TOOL_OK_CANCEL:
        Box(p, QRectF(1, 9, 14, 13), QColor(0xe8, 0xe8, 0xe8));
        // A tick on the left button and a cross on the right button.
        Check(p, QPointF(4, 16), 8);
        Box(p, QRectF(17, 9, 14, 13), QColor(0xe8, 0xe8, 0xe8));
        Cross(p, QRectF(21, 12.5, 6, 6));
        break;
    case ID_TOOL_FIELD_IMPORT:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Pale);
        p.drawRect(QRectF(3, 7, 10, 17));
        // lighter(105) makes the cylinder's top slightly brighter than its body.
        p.setBrush(Pale.lighter(105));
        p.drawEllipse(QRectF(3, 4, 10, 6));
        Arrow(p, QPointF(14, 16), QPointF(22, 16), Green);
        Box(p, QRectF(23, 8, 7, 5));
        Box(p, QRectF(23, 19, 7, 5));
        break;
    case ID_CONVERT_CONTROL:
        Box(p, QRectF(2, 3, 11, 9), Pale, Blue);
        Box(p, QRectF(19, 20, 11, 9), QColor(0xfd, 0xe9, 0xc5), Ink);
        Arrow(p, QPointF(8, 14), QPointF(17, 24), Green);
        Arrow(p, QPointF(24, 18), QPointF(15, 8), Green);
        break;
    case ID_SET_TAB_ORDER:
        Text(p, QRectF(0, 2, 32, 14), QStringLiteral("123"), 11, Blue);
        Arrow(p, QPointF(4, 23), QPointF(28, 23), Green);
        break;
    case ID_DELETE_SELECTED:
        Box(p, QRectF(4, 6, 16, 14), Pale, Blue);
        Cross(p, QRectF(15, 16, 12, 12));
        break;
    case ID_DELETE_ALL:
        Box(p, QRectF(2, 3, 12, 10), Pale, Blue);
        Box(p, QRectF(16, 3, 12, 10), Pale, Blue);
        Box(p, QRectF(2, 16, 12, 10), Pale, Blue);
        Cross(p, QRectF(14, 15, 14, 14));
        break;
    case ID_SAVE_DESIGN:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Blue);
        // A rounded blue body, a white label strip at the top and a grey shutter at the bottom.
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 16, 9));
        p.setBrush(QColor(0xd0, 0xd0, 0xd0));
        p.drawRect(QRectF(9, 18, 14, 10));
        break;
    default:
        break;
    }
}

} // namespace

QIcon LoadDesignerIcon(int toolbarResource, int commandId)
{
    // The buttonless command is found by FindDesignerCommand but belongs to no toolbar, so it gets
    // a null icon, like unknown ids and separators (id 0 is refused by the lookup).
    if (!FindDesignerCommand(commandId) || commandId == ID_TOOL_SELFLIST)
        return QIcon();
    // Control-toolbar icons are 31 pixels high and all others 32. The pixmap is made transparent
    // first because Draw leaves unpainted pixels as they are.
    const QSize size(32, toolbarResource == IDR_CONTROL_TOOLBAR ? 31 : 32);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, commandId);
    // Painting is ended before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}
