/*
 * Editing commands for a design canvas: aligning, resizing and spacing a multi-selection, opening
 * a widget's property dialog, and deleting one or all widgets. Alignment and sizing share
 * ReshapeAllButLast, which passes each selected widget's view rectangle and the tracker frame to a
 * reshaping function and moves the widget to the result. SpaceSelection spreads the selection
 * evenly along one axis. Each command that changes the layout ends by clearing the multi-selection
 * and repainting. The deletions drop a widget from widgets_, multi_ and the current selection
 * before deleting it.
 */
#include "shell/trans_view.h"

#include "shell/icon_button.h"
#include "shell/navigate_dlg.h"
#include "shell/static_ch.h"
#include "shell/navigate_icons.h"
#include "shell/navigate_property.h"
#include "shell/transparent_static.h"

#include "platform/message_box.h"

#include <cstdlib>

// The reference of every command below is the tracker frame of the widget
// clicked last; every entry but the last one moves.

void CTransView::AlignSelection(int command)
{
    // Commands other than the four edges fall to the default and leave the rectangle as it is, so
    // the widget is moved to where it already is.
    ReshapeAllButLast([command](QRect rect, const QRect &reference) {
        switch (command) {
        case ID_NAV_ALIGN_LEFT: rect.moveLeft(reference.left()); break;
        case ID_NAV_ALIGN_RIGHT: rect.moveRight(reference.right()); break;
        case ID_NAV_ALIGN_TOP: rect.moveTop(reference.top()); break;
        case ID_NAV_ALIGN_BOTTOM: rect.moveBottom(reference.bottom()); break;
        default: break;
        }
        return rect;
    });
}

void CTransView::SizeSelection(int command)
{
    // Any other command returns the rectangle unchanged; only ID_NAV_SAME_SIZE sets both width and
    // height.
    ReshapeAllButLast([command](QRect rect, const QRect &reference) {
        if (command == ID_NAV_SAME_WIDTH || command == ID_NAV_SAME_SIZE)
            rect.setWidth(reference.width());
        if (command == ID_NAV_SAME_HEIGHT || command == ID_NAV_SAME_SIZE)
            rect.setHeight(reference.height());
        return rect;
    });
}

void CTransView::ReshapeAllButLast(const std::function<QRect(QRect, const QRect &)> &reshape)
{
    // With fewer than two entries there is nothing to line up with, and the multi-selection is
    // kept.
    if (multi_.size() < 2)
        return;
    // The reference is read once before any widget moves.
    const QRect reference = tracker_.m_rect;
    // The condition i + 1 < size leaves out the last entry. An entry whose widget is gone is
    // skipped but still counts toward that position.
    for (qsizetype i = 0; i + 1 < multi_.size(); ++i)
        if (QWidget *widget = multi_[i].Widget)
            MoveWidgetTo(widget, reshape(ViewRect(widget), reference));
    ClearMultiSelection();
    Repaint();
}

void CTransView::SpaceSelection(int command)
{
    const qsizetype n = multi_.size();
    // The outermost widgets stay put, so at least three are needed to have one to move.
    if (n < 3)
        return;
    const bool across = command == ID_NAV_SPACE_ACROSS;
    // Start and extent of a widget along the spacing direction.
    const auto start = [&](QWidget *w) { return across ? ViewRect(w).left() : ViewRect(w).top(); };
    const auto extent = [&](QWidget *w) { return across ? ViewRect(w).width() : ViewRect(w).height(); };
    QList<QWidget *> entries;
    for (const SelectedEntry &entry : multi_)
        if (entry.Widget)
            entries.append(entry.Widget);
    // If any selected widget is gone, the whole command does nothing rather than spread a partial
    // set.
    if (entries.size() != n)
        return;
    int total = 0, farEnd = 0, nearEnd = 1000;
    for (QWidget *w : entries) {
        total += extent(w);
        farEnd = qMax(farEnd, start(w) + extent(w));
        nearEnd = qMin(nearEnd, start(w));
    }
    // The gap is the free span divided over n - 1 spaces. For example, across with left/width of
    // 0/10, 50/10 and 100/20: total 40, farEnd 120, nearEnd 0, gap (120 - 40 - 0) / 2 = 40.
    // Integer division truncates, and overlapping widgets give a negative gap.
    const int gap = (farEnd - total - nearEnd) / int(n - 1);
    QWidget *first = nullptr;
    for (QWidget *w : entries)
        if (start(w) == nearEnd) {
            first = w;
            break;
        }
    if (!first)
        return;
    // In the example, position = 0 + 10 + 40 = 50, the place of the second widget.
    int position = nearEnd + extent(first) + gap;
    // Only the n - 2 middle widgets are placed; the last one keeps its position. Each step takes
    // whichever widget starts nearest the target position, so the order follows the current
    // layout, not the selection order.
    for (qsizetype step = 0; step < n - 2; ++step) {
        QWidget *nearest = nullptr;
        int distance = 1000;
        for (QWidget *w : entries) {
            const int d = std::abs(start(w) - position);
            if (d < distance) {
                distance = d;
                nearest = w;
            }
        }
        if (!nearest)
            break;
        QRect rect = ViewRect(nearest);
        if (across)
            rect.moveLeft(position);
        else
            rect.moveTop(position);
        MoveWidgetTo(nearest, rect);
        // In the example this gives 50 + 10 + 40 = 100, where the far widget already starts.
        position += extent(nearest) + gap;
    }
    ClearMultiSelection();
    Repaint();
}

void CTransView::OnProperties()
{
    QWidget *widget = selection_;
    // Type codes 1, 9 and 12 are the three widget kinds the store builds (CStaticCh,
    // CTransparentStatic, CIconButton). Any other widget gets no dialog and no repaint.
    switch (GetNavigateControlTypeCode(widget)) {
    case 1: {
        CNavigateStaticProperty dialog(static_cast<shell::CStaticCh *>(widget), this);
        dialog.exec();
        break;
    }
    case 9: {
        CNavigateTransProperty dialog(static_cast<CTransparentStatic *>(widget), this);
        dialog.exec();
        break;
    }
    case 12: {
        CNavigateBtnProperty dialog(static_cast<CIconButton *>(widget), this);
        dialog.exec();
        break;
    }
    default:
        return;
    }
    // The tracker frame is re-read so that it follows the widget's geometry as it stands after the
    // dialog.
    if (selection_)
        tracker_.m_rect = ViewRect(selection_);
    Repaint();
}

void CTransView::OnDeleteCurrent()
{
    QWidget *widget = selection_;
    // Only widgets on the canvas can be deleted; nothing is asked otherwise.
    if (!IsCanvasWidget(widget))
        return;
    if (platform::messageBox(this, QStringLiteral("您真的要删除当前控件吗"), QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    // Both lists and the selection let go of the widget before it is deleted, so none of them
    // holds it afterwards.
    widgets_.removeAll(widget);
    multi_.removeIf([widget](const SelectedEntry &entry) { return entry.Widget == widget; });
    ClearSelection();
    delete widget;
    Repaint();
}

void CTransView::OnDeleteAll()
{
    if (platform::messageBox(this, QStringLiteral("您真的要删除所有控件吗"), QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    ClearMultiSelection();
    ClearSelection();
    // The list is copied and cleared first, so widgets_ is already empty while the widgets are
    // destroyed. A QPointer to a widget already destroyed yields null, and deleting null does
    // nothing.
    const QList<QPointer<QWidget>> widgets = widgets_;
    widgets_.clear();
    for (const QPointer<QWidget> &widget : widgets)
        delete widget.data();
    Repaint();
}
