/*
 * Paints the node icons in code on 32 x 32 transparent pixmaps: folders, ruled sheets with a
 * coloured top band, and a report sheet with bars. NodeIconsOfType turns a node type into icon
 * ids, and LoadNodeIcon turns an id into a picture, so the ids are the only link between the two.
 */
#include "shell/node_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor Ink(0x26, 0x32, 0x38);

// The back is an outline with a tab. An open folder draws its front as a slanted shape, wider at
// the top, and a closed one as a plain rectangle over the back's lower part.
void folder(QPainter &p, bool open)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(0xE8, 0xB0, 0x3A));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xF7, 0xD0, 0x6A));
    if (open) {
        QPolygonF front;
        front << QPointF(7, 15) << QPointF(31, 15) << QPointF(27, 27) << QPointF(3, 27);
        p.drawPolygon(front);
    } else {
        p.drawRect(QRectF(3, 14, 26, 13));
    }
}

void sheet(QPainter &p, const QColor &band)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 4, 22, 24));
    p.setBrush(band);
    p.drawRect(QRectF(5, 4, 22, 5));
    p.setPen(QPen(Ink.lighter(200), 1));
    // Draws ruled lines at y = 13, 17, 21 and 25 in a lighter ink.
    for (int y = 13; y < 26; y += 4)
        p.drawLine(QPointF(9, y), QPointF(23, y));
}

void report(QPainter &p)
{
    sheet(p, QColor(0x4C, 0xAF, 0x50));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xAF, 0x50));
    p.drawRect(QRectF(10, 20, 3, 6));
    p.drawRect(QRectF(15, 16, 3, 10));
    p.drawRect(QRectF(20, 18, 3, 8));
}

} // namespace

QIcon LoadNodeIcon(int resourceId)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (resourceId) {
    case IDI_NODE_FOLDER:
        folder(p, false);
        break;
    case IDI_NODE_FOLDER_OPEN:
        folder(p, true);
        break;
    case IDI_NODE_PANEL:
        sheet(p, QColor(0x1E, 0x88, 0xE5));
        break;
    case IDI_NODE_INNER_PANEL:
        sheet(p, QColor(0x8E, 0x24, 0xAA));
        break;
    case IDI_NODE_REPORT:
        report(p);
        break;
    // An unknown id returns before anything is drawn, and the painter's destructor ends painting
    // on the unused pixmap.
    default:
        return QIcon();
    }
    p.end();
    return QIcon(pixmap);
}

NodeIcons NodeIconsOfType(int nodeType)
{
    switch (nodeType) {
    case 0:
    case 1:
        return {IDI_NODE_FOLDER, IDI_NODE_FOLDER_OPEN};
    case 2:
    case 5:
        return {IDI_NODE_PANEL, 0};
    case 3:
        return {IDI_NODE_INNER_PANEL, 0};
    case 4:
        return {IDI_NODE_REPORT, 0};
    default:
        return {};
    }
}
