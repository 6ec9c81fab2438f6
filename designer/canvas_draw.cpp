#include "designer/dlg_view.h"

#include "controls/cool_tab_ctrl.h"
#include "runtime/control_type_code.h"
#include "runtime/placeholder_tab_ctrl.h"

#include "core/dlg_file.h"
#include "shell/admin_right.h"
#include "shell/main_frame.h"

#include <QPainter>

bool CDlgView::DrawsNothing(const QWidget *control)
{
    switch (GetControlTypeCode(control)) {
    case CONTROL_STATIC: {
        const CDlgFile *record = Designs.RecordOf(control);
        return record && record->Caption.isEmpty();
    }
    case CONTROL_TABCTRL:
        if (const auto *cool = dynamic_cast<const CCoolTabCtrl *>(control))
            return cool->GetPageCount() == 0;
        if (const auto *tabs = dynamic_cast<const PlaceholderTabCtrl *>(control))
            return tabs->Pages().isEmpty();
        return false;
    default:
        return false;
    }
}

void CDlgView::OnDraw(QPainter &painter)
{
    // The tab guide: how much of the panel a tab of the main window shows (its view's
    // size, the panel's caption bar of 25 pixels below it).
    if (CMainFrame *frame = MainFrame()) {
        if (const QWidget *view = frame->GetActiveView()) {
            const int w = view->width();
            const int h = view->height();
            painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashDotLine));
            painter.drawLine(QPoint(w, 0), QPoint(w, h + 25));
            painter.drawLine(QPoint(w, h + 25), QPoint(0, h + 25));
        }
    }

    // Controls that draw nothing of their own while designed (a static text
    // without a caption, a tab control without pages) show where they stand.
    painter.save();
    painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const KeyValueItem &item : Controls) {
        if (item.Value && item.Value->isVisible() && DrawsNothing(item.Value))
            painter.drawRect(CanvasRect(item.Value).adjusted(0, 0, -1, -1));
    }
    painter.restore();

    // While the user drags, the rectangle follows the mouse; the main tracker shows
    // where it started. With nothing selected there is no tracker to show.
    if (tracking_) {
        CRectTracker rubber(trackRect_, CRectTracker::dottedLine);
        rubber.Draw(painter);
    }
    if (Selected)
        Tracker.Draw(painter);

    // The controls picked with Ctrl; the last one is under the main tracker.
    if (CtrlDown && MultiTrackers.size() >= 2) {
        for (size_t i = 0; i + 1 < MultiTrackers.size(); ++i)
            MultiTrackers[i].Tracker.Draw(painter);
    }
}
