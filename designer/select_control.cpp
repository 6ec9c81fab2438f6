#include "designer/dlg_view.h"

#include "designer/designed_panel.h"

#include "runtime/control_type_code.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Kinds that are never picked on the canvas.
bool NeverSelected(int kind)
{
    return kind == CONTROL_TABPAGE || (kind >= 16 && kind <= 19) || kind == CONTROL_FORM;
}

} // namespace

int CDlgView::SelectControlAt(const QPoint &screenPoint)
{
    // A later match wins: the controls inside a container come after it.
    QWidget *found = nullptr;
    for (const KeyValueItem &item : Controls) {
        QWidget *control = item.Value;
        if (!control || !control->isVisible())
            continue;
        const int kind = GetControlTypeCode(control);
        if (NeverSelected(kind))
            continue;
        const QRect rect = DesignedRect(control);
        const QRect screen(control->parentWidget()->mapToGlobal(rect.topLeft()), rect.size());
        if (kind == CONTROL_GROUPBOX || kind == CONTROL_TABCTRL) {
            // Only the frame of a container takes the press, so the controls inside
            // stay reachable.
            const int l = screen.left(), t = screen.top();
            const int r = l + screen.width(), b = t + screen.height();
            if (kind == CONTROL_TABCTRL && Ltrb(l, t, r, t + 20).contains(screenPoint)) {
                // The tab strip: the tab control switches its page as for a click.
                const QPoint local = control->mapFromGlobal(screenPoint);
                QCoreApplication::postEvent(control, new QMouseEvent(QEvent::MouseButtonPress, local, screenPoint,
                                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            }
            if (Ltrb(l - 5, t - 5, l + 5, b + 5).contains(screenPoint)
                || Ltrb(r - 5, t - 5, r + 5, b + 10).contains(screenPoint)
                || Ltrb(l - 5, t - 5, r + 5, t + 5).contains(screenPoint)
                || Ltrb(l - 5, b, r + 5, b + 10).contains(screenPoint))
                found = control;
        } else if (screen.contains(screenPoint)) {
            found = control;
        }
    }

    if (found) {
        Selected = found;
        Tracker.m_rect = CanvasRect(found);
        TrackPending = true;
        overlay_->update();
        if (CtrlDown) {
            const bool listed = std::any_of(MultiTrackers.begin(), MultiTrackers.end(),
                                            [found](const MultiTracker &entry) { return entry.Control == found; });
            if (!listed)
                MultiTrackers.push_back(MultiTracker{found, CRectTracker(CanvasRect(found), CRectTracker::hatchedBorder)});
        }
        return 1;
    }
    if (CtrlDown)
        return 0;
    if (Panel && QRect(Panel->mapToGlobal(QPoint(0, 0)), Panel->size()).contains(screenPoint)) {
        // The bare panel: it is selected, and the picks made with Ctrl are let go.
        Selected = Panel.data();
        Tracker.m_rect = Panel->geometry();
        TrackPending = true;
        MultiTrackers.clear();
        overlay_->update();
        return 1;
    }
    Selected = nullptr;
    Tracker.m_rect = QRect();
    TrackPending = false;
    overlay_->update();
    return 0;
}
