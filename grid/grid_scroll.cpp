// Scrolling the grid: the scroll ranges, the scroll codes of the bars, the keys
// and the wheel, and the title tip that the pointer brings up on a cut text.
#include "grid/grid_ctrl.h"
#include "grid/grid_scroll_code.h"

#include "controls/title_tip_wnd.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace {

// The scroll maximum of one axis: the last pixel of the non-fixed cells when they
// do not fit the room beside the fixed ones, else 0.
int ScrollMaximum(qint64 virtualSize, int fixedSize, int page)
{
    const qint64 last = virtualSize - fixedSize - 1;
    return last > page ? int(std::min<qint64>(last, INT_MAX)) : 0;
}

} // namespace

void CGridCtrl::ResetScrollBars()
{
    if (!AllowDraw || !windowCreated_ || scrollBarsPending_)
        return;
    // Rows inserted one by one ask for this each time: the bars are set once.
    scrollBarsPending_ = true;
    QMetaObject::invokeMethod(this, [this] { ApplyScrollBars(); }, Qt::QueuedConnection);
}

void CGridCtrl::ApplyScrollBars()
{
    if (!scrollBarsPending_)
        return;
    scrollBarsPending_ = false;
    if (!AllowDraw || !windowCreated_)
        return;
    const QRect client = viewport()->rect();
    const int pageWidth = client.width() - GetFixedColumnWidth();
    const int pageHeight = client.height() - GetFixedRowHeight();
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    m_nVScrollMax = ScrollMaximum(GetVirtualHeight(), GetFixedRowHeight(), pageHeight);
    m_nHScrollMax = ScrollMaximum(GetVirtualWidth(), GetFixedColumnWidth(), pageWidth);
    // A bar's position reaches its maximum less the page, the last page showing whole.
    QScrollBar *vertical = verticalScrollBar();
    vertical->setPageStep(pageHeight);
    vertical->setRange(0, m_nVScrollMax > 0 ? m_nVScrollMax - pageHeight + 1 : 0);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setPageStep(pageWidth);
    horizontal->setRange(0, m_nHScrollMax > 0 ? m_nHScrollMax - pageWidth + 1 : 0);
}

void CGridCtrl::Relayout()
{
    ResetScrollBars();
    if (windowCreated_ && AllowDraw)
        viewport()->update();
}

QRect CGridCtrl::NonFixedArea(Qt::Orientation orientation) const
{
    const QRect client = viewport()->rect();
    if (orientation == Qt::Vertical)
        return QRect(0, GetFixedRowHeight(), client.width(), std::max(0, client.height() - GetFixedRowHeight()));
    return QRect(GetFixedColumnWidth(), 0, std::max(0, client.width() - GetFixedColumnWidth()), client.height());
}

void CGridCtrl::ScrollTo(Qt::Orientation orientation, int position)
{
    QScrollBar *bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    inScrollHandler_ = true;
    bar->setValue(position);
    inScrollHandler_ = false;
}

void CGridCtrl::ScrollNonFixed(Qt::Orientation orientation, qint64 oldOffset)
{
    // The cells move by the distance between the old and the new first cell, which
    // is the line's size unless the position stopped at the bar's end.
    const GridCellID topLeft = GetTopLeftNonFixedCell();
    const qint64 newOffset = orientation == Qt::Vertical ? m_arRowHeights.Before(topLeft.row)
                                                         : m_arColWidths.Before(topLeft.col);
    const qint64 delta = oldOffset - newOffset;
    if (delta == 0)
        return;
    const QRect area = NonFixedArea(orientation);
    const qint64 extent = orientation == Qt::Vertical ? area.height() : area.width();
    if (delta >= extent || -delta >= extent)
        viewport()->update(area);
    else if (orientation == Qt::Vertical)
        viewport()->scroll(0, int(delta), area);
    else
        viewport()->scroll(int(delta), 0, area);
}

void CGridCtrl::OnVScroll(int code, int thumbPos)
{
    OnScroll(Qt::Vertical, code, thumbPos);
}

void CGridCtrl::OnHScroll(int code, int thumbPos)
{
    OnScroll(Qt::Horizontal, code, thumbPos);
}

void CGridCtrl::OnScroll(Qt::Orientation orientation, int code, int thumbPos)
{
    if (!hasFocus())
        setFocus();
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    if (code < 0 || code > SB_BOTTOM)
        return;
    ApplyScrollBars();
    const bool vertical = orientation == Qt::Vertical;
    const QScrollBar *bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const ExtentList &sizes = vertical ? m_arRowHeights : m_arColWidths;
    const int fixedCount = vertical ? m_nFixedRows : m_nFixedCols;
    const int position = bar->value();
    const int maximum = bar->maximum();
    const QRect area = NonFixedArea(orientation);
    const int page = vertical ? area.height() : area.width();
    const GridCellID topLeft = GetTopLeftNonFixedCell();
    const int first = vertical ? topLeft.row : topLeft.col;
    const qint64 oldOffset = sizes.Before(first);
    switch (code) {
    case SB_LINEUP: // and left
        if (position > 0 && first > fixedCount) {
            ScrollTo(orientation, std::max(0, position - sizes.At(first - 1)));
            ScrollNonFixed(orientation, oldOffset);
        }
        break;
    case SB_LINEDOWN: // and right
        if (position < maximum) {
            ScrollTo(orientation, std::min(maximum, position + (first < sizes.Count() ? sizes.At(first) : 0)));
            ScrollNonFixed(orientation, oldOffset);
        }
        break;
    case SB_PAGEUP:
        if (position > 0) {
            ScrollTo(orientation, std::max(0, position - page));
            viewport()->update(area);
        }
        break;
    case SB_PAGEDOWN:
        if (position < maximum) {
            ScrollTo(orientation, std::min(maximum, position + page));
            viewport()->update(area);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        ScrollTo(orientation, thumbPos);
        if (GetTopLeftNonFixedCell() != topLeft)
            viewport()->update(area);
        break;
    case SB_TOP: // and left end
        ScrollTo(orientation, 0);
        viewport()->update();
        break;
    case SB_BOTTOM: // and right end
        ScrollTo(orientation, maximum);
        viewport()->update();
        break;
    }
}

void CGridCtrl::OnScrollBarAction(Qt::Orientation orientation, int action)
{
    // The bar has moved its slider by its own steps; the grid's handler decides
    // where it goes instead (a line is the size of a row or column).
    QScrollBar *bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    const int thumb = bar->sliderPosition();
    bar->setSliderPosition(bar->value());
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    if (orientation == Qt::Vertical)
        OnVScroll(code, thumb);
    else
        OnHScroll(code, thumb);
}

void CGridCtrl::scrollContentsBy(int, int)
{
    // Positions the grid's own handlers set repaint as they say; any other change
    // of a bar (a range that shrank under it) repaints everything.
    if (!inScrollHandler_)
        viewport()->update();
}

void CGridCtrl::wheelEvent(QWheelEvent *event)
{
    const int rotation = event->angleDelta().y();
    if (rotation == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // 120 units are one notch; what a fine-grained wheel turns below that is kept
    // for the next turn.
    int code;
    if (MouseWheelLines == -1) {
        wheelRemainder_ += rotation;
        code = SB_PAGEUP;
    } else {
        wheelRemainder_ += rotation * MouseWheelLines;
        code = SB_LINEUP;
    }
    const int steps = wheelRemainder_ / 120;
    wheelRemainder_ -= steps * 120;
    if (steps < 0)
        code = code == SB_PAGEUP ? SB_PAGEDOWN : SB_LINEDOWN;
    for (int i = 0; i < std::abs(steps); ++i)
        QMetaObject::invokeMethod(this, [this, code] { OnVScroll(code); }, Qt::QueuedConnection);
    event->accept();
}

void CGridCtrl::ShowTitleTip(const QPoint &point)
{
    if (!m_pTitleTip)
        return;
    const GridCellID cell = CellFromPoint(point, true);
    QRect textRect;
    if (!IsValid(cell.row, cell.col) || !GetTextRect(cell.row, cell.col, &textRect))
        return;
    m_pTitleTip->Show(textRect, GetItemText(cell.row, cell.col), m_nMargin);
}
