/*
 * Turns a report toolbar command id into its 32 x 32 icon by one of three routes. 退出系统 takes the
 * shell's toolbar exit picture. Commands with a panel designer counterpart reuse that designer's
 * picture from its layout toolbar. The three report-only commands are painted here onto a
 * transparent pixmap. Any other id gives an empty QIcon, so the caller can pass every id without
 * checking it first.
 */
#include "reports/designer/report_designer_icons.h"

#include "designer/designer_commands.h"
#include "designer/designer_icons.h"
#include "reports/designer/report_designer_commands.h"
#include "shell/toolbar_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

using namespace DesignerIconColour;

// The panel designer's command that looks the same.
int PanelDesignerLook(int id)
{
    // Returns 0 when a report command has no panel designer counterpart, and
    // LoadReportDesignerIcon tests that 0 as false.
    switch (id) {
    case ID_CELL_PROPERTIES: return ID_CONTROL_PROPERTIES;
    case ID_REPORT_ALIGN_LEFT: return ID_ALIGN_LEFT;
    case ID_REPORT_ALIGN_RIGHT: return ID_ALIGN_RIGHT;
    case ID_REPORT_ALIGN_TOP: return ID_ALIGN_TOP;
    case ID_REPORT_ALIGN_BOTTOM: return ID_ALIGN_BOTTOM;
    case ID_REPORT_SPACE_HORIZONTALLY: return ID_SPACE_HORIZONTALLY;
    case ID_REPORT_SPACE_VERTICALLY: return ID_SPACE_VERTICALLY;
    case ID_REPORT_SAME_WIDTH: return ID_SAME_WIDTH;
    case ID_REPORT_SAME_HEIGHT: return ID_SAME_HEIGHT;
    case ID_REPORT_SAME_SIZE: return ID_SAME_SIZE;
    case ID_CHAIN_CELLS: return ID_CHAIN_IN_ORDER;
    case ID_IMPORT_CELLS: return ID_TOOL_FIELD_IMPORT;
    case ID_DELETE_CELLS: return ID_DELETE_SELECTED;
    case ID_DELETE_ALL_CELLS: return ID_DELETE_ALL;
    case ID_SAVE_REPORT: return ID_SAVE_DESIGN;
    default: return 0;
    }
}

// Coordinates are pixels of the 32 x 32 pixmap. Ids without a case draw nothing.
void Draw(QPainter &p, int id)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case ID_REPORT_PROPERTIES:
        // A sheet with its margin corners.
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 2, 22, 28));
        p.setPen(QPen(Blue, 1.2));
        for (const QPointF &c : {QPointF(10, 7), QPointF(22, 7), QPointF(10, 25), QPointF(22, 25)}) {
            // Each margin mark points away from the sheet's centre. For the corner (10, 7), dx and
            // dy are both -3, so the mark's lines run to (7, 7) and (10, 4).
            const double dx = c.x() < 16 ? -3 : 3, dy = c.y() < 16 ? -3 : 3;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
        p.setPen(QPen(Ink, 1));
        // Four text lines are drawn at y 11, 15, 19 and 23, between the top and bottom margin
        // marks.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(11, 11 + i * 4), QPointF(21, 11 + i * 4));
        break;
    case ID_BAND_PROPERTIES:
        // Three bands stacked, outlined in dotted red.
        for (int i = 0; i < 3; ++i) {
            // The bands start at y 4, 12.5 and 21 and are each 7.5 high, so a gap of one pixel
            // separates them.
            const QRectF band(3, 4 + i * 8.5, 26, 7.5);
            // Only the middle band is filled pale, which marks it out from the other two.
            p.fillRect(band, i == 1 ? Pale : QColor(Qt::white));
            p.setPen(QPen(Red, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(band);
        }
        break;
    case ID_INSERT_CELL:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Pale);
        p.drawRect(QRectF(3, 10, 18, 12));
        // A thick green plus with round caps sits to the right of the cell, centred at (25, 9).
        p.setPen(QPen(Green, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 4), QPointF(25, 14));
        p.drawLine(QPointF(20, 9), QPointF(30, 9));
        break;
    default:
        break;
    }
}

} // namespace

QIcon LoadReportDesignerIcon(int commandId)
{
    // Exit is checked first because its picture comes from the shell's icons, not from either
    // designer's toolbar.
    if (commandId == ID_REPORT_EXIT_SYSTEM)
        return LoadToolbarIcon(IDI_TB_EXIT);
    if (const int look = PanelDesignerLook(commandId))
        return LoadDesignerIcon(IDR_LAYOUT_TOOLBAR, look);
    // Ids with no picture get an empty icon here rather than a blank pixmap.
    if (commandId != ID_REPORT_PROPERTIES && commandId != ID_BAND_PROPERTIES && commandId != ID_INSERT_CELL)
        return QIcon();
    QPixmap pixmap(32, 32);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Draw(painter, commandId);
    // The painter is ended before the pixmap is wrapped into the icon, so the drawing is finished
    // first.
    painter.end();
    return QIcon(pixmap);
}
