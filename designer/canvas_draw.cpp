#include "designer/dlg_view.h"

#include "shell/admin_right.h"
#include "shell/main_frame.h"

#include <QPainter>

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

    // While the user drags, the rectangle follows the mouse; the main tracker shows
    // where it started.
    if (tracking_) {
        CRectTracker rubber(trackRect_, CRectTracker::dottedLine);
        rubber.Draw(painter);
    }
    Tracker.Draw(painter);

    // The controls picked with Ctrl; the last one is under the main tracker.
    if (CtrlDown && MultiTrackers.size() >= 2) {
        for (size_t i = 0; i + 1 < MultiTrackers.size(); ++i)
            MultiTrackers[i].Tracker.Draw(painter);
    }
}
