// Changing a design on the canvas: picking, moving and resizing cells with the
// mouse, inserting and deleting them, the align and size commands and the
// cell dialogs.
#include "reports/designer/report_view.h"

#include "platform/message_box.h"
#include "reports/designer/all_cell_property.h"
#include "reports/designer/cell_bar.h"
#include "reports/designer/cell_input.h"
#include "reports/designer/cell_property_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Sizes of a cell placed by the insert command, in the design's 0.01 mm units; the height is taken
// off the top because y runs upward.
constexpr qint32 kNewCellWidth = 2000; // 20 mm
constexpr qint32 kNewCellHeight = 800; // 8 mm
// Width of the strip just inside each cell edge where hovering offers a resize.
constexpr qint32 kEdgeStrip = 100;     // 1 mm inside each edge

// Whether the point lies in the rectangle, edges included, whichever way its
// corners run.
bool containsPoint(const ReportRect &r, const QPoint &p)
{
    // Example: the rectangle left 0, top 800, right 2000, bottom 0 holds the point (100, 800) on
    // its top edge, even though top is the larger value.
    return p.x() >= std::min(r.left, r.right) && p.x() <= std::max(r.left, r.right)
           && p.y() >= std::min(r.top, r.bottom) && p.y() <= std::max(r.top, r.bottom);
}

// Cell rectangles are stored relative to their band, so adding the band's left and top gives
// canvas coordinates that can be compared with a clicked point.
ReportRect absoluteRect(const CReportBand &band, const CReportCell &cell)
{
    return {cell.Rect.left + band.Rect.left, cell.Rect.top + band.Rect.top, cell.Rect.right + band.Rect.left,
            cell.Rect.bottom + band.Rect.top};
}

// The edge strip of the cell rectangle the point is in, tested left, bottom,
// right, top.
int edgeZone(const ReportRect &cell, const QPoint &p)
{
    // Each strip lies inside the cell: with y upward the bottom strip runs from bottom up to
    // bottom+100 and the top strip from top down to top-100. The array is indexed by zone value,
    // so the edge constants must count 0 to 3 in the order left, bottom, right, top.
    const ReportRect strips[] = {{cell.left, cell.top, cell.left + kEdgeStrip, cell.bottom},
                                 {cell.left, cell.bottom + kEdgeStrip, cell.right, cell.bottom},
                                 {cell.right - kEdgeStrip, cell.top, cell.right, cell.bottom},
                                 {cell.left, cell.top, cell.right, cell.top - kEdgeStrip}};
    // Where strips overlap in a corner the earlier zone wins: a point 50 in from both the left and
    // the bottom edge reports the left edge.
    for (int zone = CellEdgeLeft; zone <= CellEdgeTop; ++zone)
        if (containsPoint(strips[zone], p))
            return zone;
    return CellEdgeNone;
}

} // namespace

void CReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The keys set and clear the flag as they go; the click's own modifiers
    // say how the keyboard stands when the canvas missed a key (no focus).
    CtrlHeld = (event->modifiers() & Qt::ControlModifier) ? 1 : 0;
    // The position is passed in device units; OnLButtonDown converts it to logical ones.
    OnLButtonDown(event->position());
}

void CReportView::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event->position());
}

void CReportView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
}

void CReportView::keyPressEvent(QKeyEvent *event)
{
    OnKeyDown(event->key());
    // Passing the key on after recording it keeps the scroll area's own key handling working.
    QAbstractScrollArea::keyPressEvent(event);
}

void CReportView::keyReleaseEvent(QKeyEvent *event)
{
    OnKeyUp(event->key());
    QAbstractScrollArea::keyReleaseEvent(event);
}

void CReportView::OnKeyDown(int key)
{
    if (key == Qt::Key_Control)
        CtrlHeld = 1;
}

// Releasing any key clears the flag, not only Control; the next click's modifiers set it again in
// mousePressEvent.
void CReportView::OnKeyUp(int)
{
    CtrlHeld = 0;
}

void CReportView::OnLButtonDown(const QPointF &device)
{
    // The drag flag is raised before the page check, so mouse moves take the drag path until
    // release even without a page.
    Dragging = 1;
    const QPoint point = LogicalPoint(device);
    // OnMouseMove measures each drag step from LastPoint.
    LastPoint = point;
    if (!Page)
        return;

    // InsertPending is 0 only after OnInsertCell; setting it to -1 below means one command places
    // one cell.
    if (InsertPending == 0) {
        // One new cell, in the band the click starts it in: on the edge two
        // bands share, the lower one, where the cell hangs down into.
        CReportBand *target = nullptr;
        for (qsizetype b = 0; b < Page->BandCount(); ++b) {
            CReportBand *band = Page->Band(b);
            if (!band || !containsPoint(band->Rect, point))
                continue;
            if (!target)
                target = band;
            // Example with y upward: bands top 5000 / bottom 3000 and top 3000 / bottom 1000,
            // click at y 3000. The upper band contains the point, but 3000 is not above its low
            // edge 3000, so it is only kept as a fallback; the lower band contains it and 3000 >
            // 1000, so it wins and the search stops.
            if (point.y() > std::min(band->Rect.top, band->Rect.bottom)) {
                target = band;
                break;
            }
        }
        if (target) {
            auto cell = std::make_unique<CReportCell>();
            // The click point becomes the new cell's top-left corner in band coordinates; the cell
            // spans 20 mm to the right and hangs 8 mm down.
            cell->Rect.left = point.x() - target->Rect.left;
            cell->Rect.top = point.y() - target->Rect.top;
            cell->Rect.right = cell->Rect.left + kNewCellWidth;
            cell->Rect.bottom = cell->Rect.top - kNewCellHeight;
            // The reference is taken before the move because `cell` is empty afterwards; it stays
            // usable while the band owns the cell.
            const CReportCell &placed = *cell;
            target->AddCell(std::move(cell));
            InsertPending = -1;
            RedrawCell(*target, placed);
            Modified = 1;
        }
    }

    // A plain click starts a fresh selection: flagged cells are unflagged and redrawn, and the
    // list empties. With Ctrl held, earlier picks stay.
    if (!CtrlHeld) {
        for (qsizetype b = 0; b < Page->BandCount(); ++b) {
            const CReportBand *band = Page->Band(b);
            for (qsizetype c = 0; band && c < band->CellCount(); ++c) {
                CReportCell *cell = band->Cell(c);
                if (cell && cell->RuntimeFlag) {
                    cell->RuntimeFlag = 0;
                    RedrawCell(*band, *cell);
                }
            }
        }
        Selection.clear();
    }

    // The last cell hit, in band and cell order, becomes the current one.
    CurrentCell = nullptr;
    // A cell just inserted above lies under the click, so it becomes the current cell and can be
    // dragged at once.
    for (qsizetype b = 0; b < Page->BandCount(); ++b) {
        CReportBand *band = Page->Band(b);
        for (qsizetype c = 0; band && c < band->CellCount(); ++c) {
            CReportCell *cell = band->Cell(c);
            if (!cell)
                continue;
            if (containsPoint(absoluteRect(*band, *cell), point)) {
                CurrentBand = band;
                CurrentCell = cell;
                // Only Ctrl-clicks add to Selection, and the flag test keeps a cell from being
                // added twice. A plain click flags the hit cell but leaves the list empty, so
                // commands that use the list see only the current cell or do nothing.
                if (!cell->RuntimeFlag) {
                    cell->RuntimeFlag = 1;
                    if (CtrlHeld)
                        Selection.append(cell);
                }
                RedrawCell(*band, *cell);
            } else if (cell->RuntimeFlag) {
                RedrawCell(*band, *cell);
            }
        }
    }
    // CurrentCell is null when the click hit no cell; CurrentBand keeps its last value.
    UpdateCellBar(CurrentCell);
}

void CReportView::OnMouseMove(const QPointF &device)
{
    const QPoint point = LogicalPoint(device);
    // Without a drag, only the current cell's edges are tested; this sets the cursor and the
    // ResizeEdge that the next drag will use.
    if (!Dragging) {
        if (!CurrentCell || !CurrentBand) {
            viewport()->unsetCursor();
            return;
        }
        ResizeEdge = edgeZone(absoluteRect(*CurrentBand, *CurrentCell), point);
        if (ResizeEdge == CellEdgeLeft || ResizeEdge == CellEdgeRight)
            viewport()->setCursor(Qt::SizeHorCursor);
        else if (ResizeEdge == CellEdgeBottom || ResizeEdge == CellEdgeTop)
            viewport()->setCursor(Qt::SizeVerCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    // LastPoint moves on every event, so dx and dy are the step since the last event, not since
    // the press. It is updated before the null check, so the steps stay short even when there is
    // no cell.
    const qint32 dx = point.x() - LastPoint.x(), dy = point.y() - LastPoint.y();
    LastPoint = point;
    if (!CurrentCell || !CurrentBand)
        return;
    ReportRect &r = CurrentCell->Rect;
    // The edge found while hovering decides the drag: an edge moves only that side, so a
    // right-edge step of dx 150 widens the cell by 150, while no edge moves all four sides
    // together.
    switch (ResizeEdge) {
    case CellEdgeLeft: r.left += dx; break;
    case CellEdgeBottom: r.bottom += dy; break;
    case CellEdgeRight: r.right += dx; break;
    case CellEdgeTop: r.top += dy; break;
    default:
        // With Ctrl held, a drag on the body does nothing, so Ctrl-clicks add to the selection
        // without shifting cells.
        if (CtrlHeld)
            return;
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        break;
    }
    Modified = 1;
    RedrawBand(*CurrentBand);
    UpdateCellBar(CurrentCell);
}

void CReportView::OnLButtonUp()
{
    Dragging = 0;
    // Clearing the edge ends a resize; the next hover works the edge out again.
    ResizeEdge = CellEdgeNone;
}

void CReportView::OnInsertCell()
{
    // Arms insertion: the next left click places one cell at its point.
    InsertPending = 0;
}

void CReportView::OnDeleteCells()
{
    if (platform::messageBox(this, QStringLiteral("真的要删除所选单元格吗?"), QStringLiteral("警告"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    // Two or more selected cells are deleted as a set; otherwise only the current cell is deleted,
    // and the null removal drops it when there is none.
    QList<CReportCell *> doomed = Selection.size() < 2 ? QList<CReportCell *>{CurrentCell} : Selection;
    doomed.removeAll(nullptr);
    for (CReportCell *cell : doomed) {
        // ForgetCell runs while the cell is still in its band, before RemoveAt takes it out.
        ForgetCell(cell);
        for (qsizetype b = 0; Page && b < Page->BandCount(); ++b) {
            CReportBand *band = Page->Band(b);
            for (qsizetype c = 0; band && c < band->CellCount(); ++c) {
                // Each band stops at its first match, while the outer loop goes on through every
                // band.
                if (band->Cell(c) == cell) {
                    band->Cells.RemoveAt(c);
                    break;
                }
            }
        }
    }
    // The current cell may be among those removed, so it is dropped along with the selection.
    CurrentCell = nullptr;
    Selection.clear();
    CellsChanged();
}

void CReportView::OnDeleteAll()
{
    if (platform::messageBox(this, QStringLiteral("真的要删除所有单元格吗?"), QStringLiteral("警告"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    // Deleting everything removes the bands themselves, not only their cells; each band is
    // forgotten first, and the current band is dropped too.
    if (Page) {
        for (qsizetype b = 0; b < Page->BandCount(); ++b)
            ForgetBand(Page->Band(b));
        Page->Bands.RemoveAll();
    }
    CurrentBand = nullptr;
    CurrentCell = nullptr;
    Selection.clear();
    CellsChanged();
}

void CReportView::OnChainCells()
{
    // Chaining, like spreading below, needs at least two selected cells.
    if (Selection.size() < 2)
        return;
    ChainCells(Selection);
    CellsChanged();
}

void CReportView::OnAlignCells(CellAlignment alignment)
{
    // The current cell is passed alongside the selection, so both must be present; sizing below
    // has the same rule.
    if (Selection.isEmpty() || !CurrentCell)
        return;
    AlignCells(Selection, *CurrentCell, alignment);
    CellsChanged();
}

void CReportView::OnSizeCells(CellSizing sizing)
{
    if (Selection.isEmpty() || !CurrentCell)
        return;
    SizeCells(Selection, *CurrentCell, sizing);
    CellsChanged();
}

void CReportView::OnSpreadCells(Qt::Orientation direction)
{
    if (Selection.size() < 2)
        return;
    if (direction == Qt::Horizontal)
        SpreadCellsHorizontally(Selection);
    else
        SpreadCellsVertically(Selection);
    CellsChanged();
}

void CReportView::OnCellProperties()
{
    // Any Ctrl-selection, even of one cell, goes through the shared dialog, which is applied to
    // every selected cell. Otherwise the current cell gets its own dialog, handed its page, band
    // and source node.
    if (!Selection.isEmpty()) {
        CAllCellProperty dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        for (CReportCell *cell : std::as_const(Selection))
            dialog.ApplyTo(*cell);
    } else if (CurrentCell && CurrentBand) {
        CCellPropertyDlg dialog(this);
        dialog.Page = Page.get();
        dialog.Band = CurrentBand;
        dialog.Cell = CurrentCell;
        dialog.SourceNodeId = SourceNodeId;
        // Colours, font and picture reach the cell as soon as they are chosen,
        // so they count as a change whichever button ends the dialog.
        if (dialog.exec() != QDialog::Accepted && !dialog.CellChanged())
            return;
    } else {
        return;
    }
    // Reached on an accepted dialog or, for a single cell, on a cancelled dialog that had already
    // changed the cell.
    CellsChanged();
}

void CReportView::OnImportCells()
{
    if (!Page)
        return;
    CCellInput dialog(this);
    dialog.Page = Page.get();
    dialog.Canvas = this;
    dialog.SourceNodeId = SourceNodeId;
    // The dialog is handed the page and the canvas; only an accepted dialog marks the design
    // changed.
    if (dialog.exec() != QDialog::Accepted)
        return;
    CellsChanged();
}

void CReportView::CellsChanged()
{
    // Every command that changes cells ends here: it marks the design modified, refreshes the cell
    // bar for the current cell and repaints the whole canvas.
    Modified = 1;
    UpdateCellBar(CurrentCell);
    RedrawCanvas();
}

void CReportView::UpdateCellBar(const CReportCell *cell)
{
    // The cell bar is optional; without one, only the canvas shows the change.
    if (CellBar)
        CellBar->Update(cell);
}
