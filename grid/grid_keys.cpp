// The keys of the grid: the edit commands, moving the focus cell (the selection
// follows unless Shift holds its start), and emptying the focus cell.
#include "grid/grid_ctrl.h"
#include "grid/grid_notify.h"
#include "grid/grid_scroll_code.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// How the focus moved, for the line scrolled after bringing the cell into view.
enum class KeyMove { Other, Tab, TabWrap, BackTab, BackTabWrap, Left, Right, Up, Down };

} // namespace

// PostKeyAction sees every key before OnKeyDown decides on it. Keys that OnKeyDown declines go on
// to the scroll area's own handling, and handled ones are accepted so they stop here.
void CGridCtrl::keyPressEvent(QKeyEvent *event)
{
    PostKeyAction(event->key());
    if (!OnKeyDown(event->key(), event->modifiers()))
        QAbstractScrollArea::keyPressEvent(event);
    else
        event->accept();
}

// Returns true when the grid used the key. It works out the next focus cell, moves the focus and
// the selection start, and then scrolls the cell into view.
bool CGridCtrl::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const GridCellID focus = m_idCurrentCell;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // Tab and Backtab stay with the grid only when OnGetDlgCode's result has the 0x02 bit.
    // Otherwise false hands them to the base class.
    if (tab && !(OnGetDlgCode() & 0x02))
        return false;
    if (!IsValid(focus.row, focus.col)) {
        // Tab that the grid wants stays with it even without a focus cell.
        return tab;
    }
    // The Ctrl shortcuts are reached only when there is a valid focus cell, because that check
    // comes first.
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_A: OnEditSelectAll(); return true;
        case Qt::Key_C: OnEditCopy(); return true;
        case Qt::Key_V: OnEditPaste(); return true;
        case Qt::Key_X: OnEditCut(); return true;
        default: break;
        }
    }

    GridCellID next = focus;
    KeyMove move = KeyMove::Other;
    // Tab with Shift held counts as a back tab, the same as Key_Backtab.
    const bool backTab = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
    if (backTab) {
        // From the first non-fixed column the back tab wraps to the last column of the row above.
        // With one fixed column, (3,1) goes to (2, m_nCols-1). At the first non-fixed row and
        // column, next stays equal to focus.
        if (focus.col > m_nFixedCols) {
            --next.col;
            move = KeyMove::BackTab;
        } else if (focus.row - 1 >= m_nFixedRows) {
            next = GridCellID{focus.row - 1, m_nCols - 1};
            move = KeyMove::BackTabWrap;
        }
    } else if (key == Qt::Key_Tab) {
        // From the last column, Tab wraps to the first non-fixed column of the next row. In the
        // last cell nothing moves, but the key is still used.
        if (focus.col < m_nCols - 1) {
            ++next.col;
            move = KeyMove::Tab;
        } else if (focus.row < m_nRows - 1) {
            next = GridCellID{focus.row + 1, m_nFixedCols};
            move = KeyMove::TabWrap;
        }
    } else {
        switch (key) {
        case Qt::Key_Left:
            // The arrows stop at the fixed rows and columns and at the last ones. The move kind is
            // set even when nothing changes, and the check for an unchanged cell below returns
            // first.
            if (focus.col > m_nFixedCols)
                --next.col;
            move = KeyMove::Left;
            break;
        case Qt::Key_Right:
            if (focus.col < m_nCols - 1)
                ++next.col;
            move = KeyMove::Right;
            break;
        case Qt::Key_Up:
            if (focus.row > m_nFixedRows)
                --next.row;
            move = KeyMove::Up;
            break;
        case Qt::Key_Down:
            if (focus.row < m_nRows - 1)
                ++next.row;
            move = KeyMove::Down;
            break;
        // The grid scrolls first, then moves the focus up by as many rows as the top row moved. If
        // the top row goes from 20 to 5, a focus on 25 goes to 10, kept at or below m_nFixedRows.
        // When nothing scrolled, the focus goes to the first non-fixed row.
        case Qt::Key_PageUp: {
            const int before = GetTopLeftNonFixedCell().row;
            OnVScroll(SB_PAGEUP);
            const int moved = before - GetTopLeftNonFixedCell().row;
            next.row = moved > 0 ? std::max(m_nFixedRows, focus.row - moved) : m_nFixedRows;
            break;
        }
        // The same as PageUp the other way. When nothing scrolled, the focus goes to the last row.
        case Qt::Key_PageDown: {
            const int before = GetTopLeftNonFixedCell().row;
            OnVScroll(SB_PAGEDOWN);
            const int moved = GetTopLeftNonFixedCell().row - before;
            next.row = moved > 0 ? std::min(m_nRows - 1, focus.row + moved) : m_nRows - 1;
            break;
        }
        // Home and End change only the row; the focus keeps its column.
        case Qt::Key_Home:
            OnVScroll(SB_TOP);
            next.row = m_nFixedRows;
            break;
        case Qt::Key_End:
            OnVScroll(SB_BOTTOM);
            next.row = m_nRows - 1;
            break;
        case Qt::Key_Delete:
            // Where the key asks about deleting the row, it leaves the cell alone:
            // a "no" must leave the row as it was.
            if (DeleteKeyAsksForRow())
                return true;
            // The emptied cell is announced before and after. Only a text change that SetItemText
            // reports is noted on screen. A cell that is not editable still uses up the key.
            if (IsCellEditable(focus.row, focus.col)) {
                SendNotify(focus.row, focus.col, GRID_CELL_EMPTYING);
                if (SetItemText(focus.row, focus.col, QString()))
                    NoteCellChangedOnScreen(focus.row);
                SetModified(true, focus.row, focus.col);
                SendNotify(focus.row, focus.col, GRID_CELL_EMPTIED);
                RedrawCell(focus.row, focus.col);
            }
            return true;
        default:
            return false;
        }
    }

    if (next == focus)
        return true;
    // Only in MouseMode 0 is the selection start moved, to the new cell unless Shift is held. Tab
    // moves it even with Shift.
    if (MouseMode == 0) {
        m_PrevSelectedCellMap.clear();
        if (!(modifiers & Qt::ShiftModifier) || tab)
            m_idSelectionStart = next;
    }
    SetFocusCell(next.row, next.col);
    // A cell already visible needs no scrolling.
    if (IsCellVisible(next.row, next.col))
        return true;
    EnsureVisible(next.row, next.col);
    // After EnsureVisible, one more line scrolls in the direction of the move. A wrap jumps the
    // horizontal bar to its start or its end, so that the first or last column is shown.
    switch (move) {
    case KeyMove::Tab:
    case KeyMove::Right:
        OnHScroll(SB_LINERIGHT);
        break;
    case KeyMove::TabWrap:
        OnVScroll(SB_LINEDOWN);
        ScrollTo(Qt::Horizontal, 0);
        break;
    case KeyMove::BackTab:
    case KeyMove::Left:
        OnHScroll(SB_LINELEFT);
        break;
    case KeyMove::BackTabWrap:
        OnVScroll(SB_LINEUP);
        ScrollTo(Qt::Horizontal, horizontalScrollBar()->maximum());
        break;
    case KeyMove::Up:
        OnVScroll(SB_LINEUP);
        break;
    case KeyMove::Down:
        OnVScroll(SB_LINEDOWN);
        break;
    case KeyMove::Other:
        break;
    }
    viewport()->update();
    return true;
}
