#include "designer/dlg_view.h"

#include "designer/designed_panel.h"

#include "runtime/control_type_code.h"

#include "shell/node_cursors.h"

namespace {

bool ResizesPanel(int hit)
{
    return hit == CRectTracker::hitBottomRight || hit == CRectTracker::hitRight || hit == CRectTracker::hitBottom;
}

// The cursor over a handle of a control's tracker.
int ControlCursor(int hit)
{
    switch (hit) {
    case CRectTracker::hitTopLeft:
    case CRectTracker::hitBottomRight:
        return IDC_SIZE_NWSE;
    case CRectTracker::hitTopRight:
    case CRectTracker::hitBottomLeft:
        return IDC_SIZE_NESW;
    case CRectTracker::hitTop:
    case CRectTracker::hitBottom:
        return IDC_SIZE_NS;
    case CRectTracker::hitRight:
    case CRectTracker::hitLeft:
        return IDC_SIZE_WE;
    case CRectTracker::hitMiddle:
        return IDC_DRAG_VIEW;
    default:
        return 0;
    }
}

} // namespace

void CDlgView::OnLButtonDown(const QPoint &point)
{
    PressPoint = point;
    TrackPending = false;
    const QPoint screenPoint = canvas_->mapToGlobal(point);
    if (Tool >= 0) {
        const int tool = Tool;
        Tool = -1;
        PlaceNewControl(screenPoint, tool);
        return;
    }
    // A press on the tracker of what is selected drags it; only the right, bottom
    // and bottom-right handles resize the panel.
    const int hit = Tracker.HitTest(PressPoint);
    if (hit != CRectTracker::hitNothing && Selected && (Selected != Panel.data() || ResizesPanel(hit))) {
        TrackPending = true;
        BeginTracking(hit);
        return;
    }
    // A press that selects something lets the user drag it at once.
    if (SelectControlAt(screenPoint) && TrackPending)
        BeginTracking(Tracker.HitTest(PressPoint));
}

void CDlgView::BeginTracking(int hit)
{
    if (!Selected || hit == CRectTracker::hitNothing || (Selected == Panel.data() && !ResizesPanel(hit))) {
        TrackPending = false;
        return;
    }
    tracking_ = true;
    trackHit_ = hit;
    trackFrom_ = PressPoint;
    trackStart_ = Tracker.m_rect;
    trackRect_ = trackStart_;
    overlay_->update();
}

void CDlgView::OnMouseMove(const QPoint &point)
{
    if (tracking_) {
        trackRect_ = CRectTracker::TrackTo(trackStart_, trackHit_, trackFrom_, point);
        overlay_->update();
        return;
    }
    int cursor = 0;
    const int hit = Tracker.HitTest(point);
    if (Selected && Selected == Panel.data())
        cursor = hit == CRectTracker::hitBottomRight ? IDC_SIZE_NWSE
                 : hit == CRectTracker::hitRight     ? IDC_SIZE_WE
                 : hit == CRectTracker::hitBottom    ? IDC_SIZE_NS
                                                     : 0;
    else if (Selected)
        cursor = ControlCursor(hit);
    if (const auto shape = cursor ? LoadCursorResource(cursor) : std::nullopt)
        overlay_->setCursor(*shape);
    else
        overlay_->unsetCursor();
    PressPoint = point;
}

void CDlgView::OnLButtonUp(const QPoint &point)
{
    if (!tracking_)
        return;
    tracking_ = false;
    EndTracking(CRectTracker::TrackTo(trackStart_, trackHit_, trackFrom_, point));
    TrackPending = false;
    overlay_->update();
}

void CDlgView::EndTracking(const QRect &tracked)
{
    if (!Selected)
        return;
    if (Selected == Panel.data()) {
        // The panel stays at the canvas's origin and takes the new size; the canvas
        // scrolls 50 pixels beyond it.
        const QRect rect(0, 0, tracked.width(), tracked.height());
        Tracker.m_rect = rect;
        SetScrollSizes(rect.size() + QSize(50, 50));
        if (Panel->geometry() != rect)
            Panel->setGeometry(rect);
        Modified = 1;
        return;
    }
    QWidget *control = Selected;
    QWidget *parent = control->parentWidget();
    QRect rect(parent->mapFrom(canvas_, tracked.topLeft()), tracked.size());
    const int kind = GetControlTypeCode(control);
    const bool container = kind == CONTROL_GROUPBOX || kind == CONTROL_TABCTRL;
    // A container whose tracker was five pixels taller than its window keeps its place.
    if (container && control->height() == rect.height() - 5)
        rect = DesignedRect(control);
    if (DesignedRect(control) != rect) {
        PlaceDesigned(control, rect);
        control->update();
    }
    // Every track counts as a change of the layout, also one that left the
    // control where it was.
    Modified = 1;
    Tracker.m_rect = container ? CanvasRect(control) : tracked;
}

void CDlgView::OnKeyDown(int key)
{
    if (key == Qt::Key_Control)
        CtrlDown = 1;
}

void CDlgView::OnKeyUp(int key)
{
    if (key == Qt::Key_Control)
        CtrlDown = 0;
}
