/*
 * Carries out the panel designer's editing on a scrolled surface that holds the panel canvas and
 * its widgets. A TrackerOverlay lies on top of them: it forwards left presses and releases and
 * every move to the view's mouse handlers, and it paints through OnDraw. A press starts a tracker
 * drag, places the tool that OnCommand armed, or selects through SelectAt. Moves then reshape the
 * tracker frame from the drag's start, and the release applies that frame in EndTracking. All
 * positions are surface coordinates; widgets are moved by mapping back into their own parent.
 */
#include "shell/trans_view.h"

#include "shell/admin_right.h"
#include "shell/icon_button.h"
#include "shell/main_frame.h"
#include "shell/navigate_dlg.h"
#include "shell/navigate_icons.h"
#include "shell/node_cursors.h"
#include "shell/static_ch.h"
#include "shell/transparent_static.h"

#include "platform/control_id.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

// Lies over the surface: takes every mouse message for the view and draws the
// guide and the tracker frames above the widgets.
class TrackerOverlay : public QWidget {
public:
    explicit TrackerOverlay(CTransView *view, QWidget *parent)
        : QWidget(parent)
        , view_(view)
    {
        // Mouse tracking delivers moves with no button held, so OnMouseMove can change the cursor
        // over the handles. Without a background of its own, the overlay lets the canvas and
        // widgets below show through.
        setMouseTracking(true);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        view_->OnDraw(p);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button reaches the view; other buttons are ignored.
        if (event->button() == Qt::LeftButton)
        {
            // The press knows whether Ctrl is down, also when the key went down elsewhere.
            view_->CtrlHeld = event->modifiers() & Qt::ControlModifier;
            view_->OnLButtonDown(event->position().toPoint());
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override { view_->OnMouseMove(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            view_->OnLButtonUp(event->position().toPoint());
    }

private:
    CTransView *view_;
};

bool ResizesCanvas(int hit)
{
    // The handles that change the canvas's size: the right edge, the bottom edge and the
    // bottom-right corner. The canvas keeps its top-left corner.
    return hit == CRectTracker::hitBottomRight || hit == CRectTracker::hitRight || hit == CRectTracker::hitBottom;
}

} // namespace

CTransView::CTransView(QWidget *parent)
    : QScrollArea(parent)
    , tracker_(QRect(10, 10, 90, 90), CRectTracker::solidLine | CRectTracker::resizeOutside)
{
    setObjectName(QStringLiteral("CTransView"));
    setFocusPolicy(Qt::StrongFocus);
    // The surface keeps the size that SetScrollSizes gives it instead of following the viewport,
    // so the area scrolls when the surface is larger.
    setWidgetResizable(false);
    surface_ = new QWidget;
    surface_->setObjectName(QStringLiteral("TransSurface"));
    // A view's white face round the grey panel surface.
    QPalette face = surface_->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Base));
    surface_->setPalette(face);
    surface_->setAutoFillBackground(true);
    // The overlay is made after the surface and sized over it in SetScrollSizes.
    overlay_ = new TrackerOverlay(this, surface_);
    setWidget(surface_);
    SetScrollSizes(scrollSize_);
}

// Entries of widgets already deleted read as null, and deleting null does nothing.
CTransView::~CTransView()
{
    // The widgets go before the surface that holds them.
    for (const QPointer<QWidget> &widget : widgets_)
        delete widget.data();
}

void CTransView::OnInitialUpdate()
{
    // Resets the scroll size to 100 x 100 and the tracker's style to the one the constructor set.
    SetScrollSizes(QSize(100, 100));
    tracker_.m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
}

void CTransView::SetScrollSizes(const QSize &size)
{
    scrollSize_ = size;
    // The surface also covers the canvas and the viewport, so the overlay takes
    // the mouse over all of them.
    QSize whole = size.expandedTo(viewport()->size());
    if (canvas_)
        whole = whole.expandedTo(QSize(canvas_->geometry().right() + 1, canvas_->geometry().bottom() + 1));
    surface_->resize(whole);
    overlay_->setGeometry(surface_->rect());
    // Raised again so it stays above the canvas, whose widgets would otherwise take the mouse.
    overlay_->raise();
}

void CTransView::CreateCanvas()
{
    // A new surface starts without the widgets of the old one.
    ClearMultiSelection();
    ClearSelection();
    // The list is emptied before the old canvas goes, so no entry is left for the new surface.
    widgets_.clear();
    delete canvas_;
    canvas_ = new CNavigateDlg(surface_);
    canvas_->move(0, 0);
    canvas_->show();
    // A new child stacks above its siblings, so the overlay is raised back on top.
    overlay_->raise();
}

QRect CTransView::ViewRect(const QWidget *widget) const
{
    // A null widget gives an empty rectangle. The canvas is a direct child of the surface, so its
    // geometry is already in surface coordinates. Any other widget's origin is mapped up through
    // its parents.
    if (!widget)
        return QRect();
    if (widget == canvas_)
        return canvas_->geometry();
    return QRect(widget->mapTo(surface_, QPoint(0, 0)), widget->size());
}

bool CTransView::IsCanvasWidget(const QWidget *widget) const
{
    // True only for a widget in widgets_, never for the canvas itself. The const_cast lets
    // contains compare against the non-const pointers the list holds.
    return widget && widget != canvas_ && widgets_.contains(const_cast<QWidget *>(widget));
}

void CTransView::Repaint()
{
    overlay_->update();
}

bool CTransView::OnCommand(int id)
{
    switch (id) {
    // The three tool commands only arm a tool. The widget is placed at a later left press inside
    // the canvas that starts no drag.
    case ID_NAV_LABEL: ArmedTool = LabelTool; return true;
    case ID_NAV_PICTURE: ArmedTool = PictureTool; return true;
    case ID_NAV_PAGE_BUTTON: ArmedTool = PageButtonTool; return true;
    case ID_NAV_PROPERTIES: OnProperties(); return true;
    case ID_NAV_DELETE_CURRENT: OnDeleteCurrent(); return true;
    case ID_NAV_DELETE_ALL: OnDeleteAll(); return true;
    case ID_NAV_SAVE: OnSave(); return true;
    case ID_NAV_ALIGN_LEFT:
    case ID_NAV_ALIGN_RIGHT:
    case ID_NAV_ALIGN_TOP:
    case ID_NAV_ALIGN_BOTTOM: AlignSelection(id); return true;
    case ID_NAV_SPACE_ACROSS:
    case ID_NAV_SPACE_DOWN: SpaceSelection(id); return true;
    case ID_NAV_SAME_WIDTH:
    case ID_NAV_SAME_HEIGHT:
    case ID_NAV_SAME_SIZE: SizeSelection(id); return true;
    default: return false;
    }
}

void CTransView::ApplyPage()
{
    // Hands each widget, together with CurrentPage, to ShowPageWidget, then repaints the overlay.
    for (const QPointer<QWidget> &widget : widgets_)
        ShowPageWidget(widget, CurrentPage);
    Repaint();
}

QWidget *CTransView::PlaceWidget(const QPoint &point, int tool)
{
    if (!canvas_)
        return nullptr;
    // The point is in surface coordinates. Subtracting the canvas position makes it canvas-local,
    // the space of the new widget's parent.
    const QPoint at = point - canvas_->pos();
    QWidget *created = nullptr;
    if (tool == LabelTool) {
        auto *label = new shell::CStaticCh;
        label->CreateRuntimeWindow(QRect(at, QSize(30, 20)), canvas_);
        label->show();
        created = label;
    } else if (tool == PictureTool) {
        auto *picture = new CTransparentStatic;
        picture->CreateRuntimeWindow(QRect(at, QSize(80, 80)), canvas_);
        created = picture;
    } else if (tool == PageButtonTool) {
        auto *button = new CIconButton;
        // The last argument is a random number from 0 to 64999.
        button->Create(QStringLiteral("导航索引"), QRect(at, QSize(100, 30)), canvas_, std::rand() % 65000);
        // The button's own font, as the main view will show it.
        button->SetFontAndColor(button->Font, button->Font.TextColor);
        button->SetIcon(LoadNavigateIcon(IDI_PAGE_BUTTON));
        // The count only grows: a deleted button's number is not given again, so
        // labels and pictures left on its page stay off every other page.
        button->RefreshParam = ++HighestPageIndex;
        button->show();
        created = button;
    }
    // Only a widget that was actually made joins widgets_. The tool is disarmed in any case, so an
    // unknown tool number simply cancels it.
    if (created)
        widgets_.append(created);
    ArmedTool = NoTool;
    return created;
}

void CTransView::OnLButtonDown(const QPoint &point)
{
    mousePoint_ = point;
    DragArmed = false;
    if (!canvas_)
        return;
    const QRect canvasRect = canvas_->geometry();
    // hit tells which handle of the tracker frame, or its inside, the point falls on.
    const int hit = tracker_.HitTest(point);
    // Every handle and the inside drag a selected widget; the surface is sized
    // only from its right and bottom.
    if (hit != CRectTracker::hitNothing && IsCanvasWidget(selection_)) {
        DragArmed = true;
    } else if (ResizesCanvas(hit) && selection_ == canvas_) {
        DragArmed = true;
    } else if (canvasRect.contains(point)) {
        // An armed tool wins over selection: the click places a widget and selects nothing.
        if (ArmedTool != NoTool) {
            PlaceWidget(point, ArmedTool);
        } else {
            if (!SelectAt(point)) {
                ClearMultiSelection();
                selection_ = canvas_;
                tracker_.m_rect = canvasRect;
            }
        }
    }
    // The surface follows the mouse only from its sizing handles.
    if (DragArmed && selection_ == canvas_ && !ResizesCanvas(tracker_.HitTest(point)))
        DragArmed = false;
    // A drag records the handle, the frame and the point it starts from. Every later frame is
    // computed from these three, not from the previous move. For example, a click on an empty part
    // of the canvas selects the canvas but hits no sizing handle, so no drag starts.
    if (DragArmed) {
        tracking_ = true;
        trackHit_ = tracker_.HitTest(point);
        trackStart_ = tracker_.m_rect;
        trackFrom_ = point;
    }
    Repaint();
}

bool CTransView::SelectAt(const QPoint &point)
{
    QWidget *found = nullptr;
    // The first visible widget, in creation order, whose rectangle holds the point is picked. Of
    // two overlapping widgets, the older one wins.
    for (const QPointer<QWidget> &widget : widgets_) {
        if (widget && widget->isVisible() && ViewRect(widget).contains(point)) {
            found = widget;
            break;
        }
    }
    if (found) {
        selection_ = found;
        // Type code 12, the same number as PageButtonTool, is taken as a page button. Selecting
        // one makes its RefreshParam the current page and shows that page.
        if (GetNavigateControlTypeCode(found) == 12) {
            CurrentPage = static_cast<CIconButton *>(found)->RefreshParam;
            ApplyPage();
        }
        tracker_.m_rect = ViewRect(found);
        DragArmed = true;
        // With Ctrl down, the widget also joins the multi-selection with a hatched frame, but only
        // once: a second Ctrl-click on it adds nothing.
        if (CtrlHeld) {
            const bool present = std::any_of(multi_.cbegin(), multi_.cend(),
                                             [found](const SelectedEntry &e) { return e.Widget == found; });
            if (!present)
                multi_.append(SelectedEntry{found, CRectTracker(tracker_.m_rect, CRectTracker::hatchedBorder)});
        }
    } else if (CtrlHeld) {
        // Nothing under the point keeps what is selected.
    } else if (canvas_ && canvas_->geometry().contains(point)) {
        selection_ = canvas_;
        tracker_.m_rect = canvas_->geometry();
        DragArmed = true;
        ClearMultiSelection();
    } else {
        selection_ = nullptr;
        tracker_.m_rect = QRect();
    }
    Repaint();
    return found != nullptr;
}

void CTransView::OnMouseMove(const QPoint &point)
{
    mousePoint_ = point;
    // During a drag, only the frame changes, recomputed from the drag's start; the cursor stays as
    // it was.
    if (tracking_) {
        tracker_.m_rect = CRectTracker::TrackTo(trackStart_, trackHit_, trackFrom_, point);
        Repaint();
        return;
    }
    int cursor = 0;
    const int hit = tracker_.HitTest(point);
    // A selected canvas shows sizing cursors only on the three handles that may resize it.
    if (selection_ && selection_ == canvas_) {
        cursor = hit == CRectTracker::hitBottomRight                                ? IDC_SIZE_NWSE
                 : (hit == CRectTracker::hitRight || hit == CRectTracker::hitBottom) ? IDC_SIZE_WE
                                                                                     : 0;
    } else if (selection_) {
        switch (hit) {
        case CRectTracker::hitTopLeft:
        case CRectTracker::hitBottomRight: cursor = IDC_SIZE_NWSE; break;
        case CRectTracker::hitTopRight:
        case CRectTracker::hitBottomLeft: cursor = IDC_SIZE_NESW; break;
        case CRectTracker::hitTop:
        case CRectTracker::hitRight:
        case CRectTracker::hitBottom:
        case CRectTracker::hitLeft: cursor = IDC_SIZE_WE; break;
        case CRectTracker::hitMiddle: cursor = IDC_DRAG_VIEW; break;
        default: break;
        }
    }
    // When no cursor applies, or LoadCursorResource gives none, the overlay returns to its default
    // cursor.
    if (const auto shape = cursor ? LoadCursorResource(cursor) : std::nullopt)
        overlay_->setCursor(*shape);
    else
        overlay_->unsetCursor();
}

void CTransView::OnLButtonUp(const QPoint &point)
{
    // Only a release that ends a drag does anything. It uses the same TrackTo as the moves, so the
    // last frame shown is the one applied.
    if (!tracking_)
        return;
    tracking_ = false;
    EndTracking(CRectTracker::TrackTo(trackStart_, trackHit_, trackFrom_, point));
}

void CTransView::EndTracking(const QRect &frame)
{
    DragArmed = false;
    if (IsCanvasWidget(selection_)) {
        tracker_.m_rect = frame;
        // MoveWidgetTo converts the frame from surface coordinates to the coordinates of the
        // widget's parent.
        MoveWidgetTo(selection_, frame);
        if (auto *picture = dynamic_cast<CTransparentStatic *>(selection_.data()))
            picture->update();
    } else if (selection_ && selection_ == canvas_) {
        // The surface keeps its corner and takes the tracked size.
        const QRect rect(canvas_->pos(), frame.size());
        canvas_->setGeometry(rect);
        tracker_.m_rect = rect;
        // The scroll size is the canvas plus a 50 px margin: a 400 x 300 canvas scrolls over 450 x
        // 350.
        SetScrollSizes(rect.size() + QSize(50, 50));
    }
    Repaint();
}

void CTransView::MoveWidgetTo(QWidget *widget, const QRect &viewRect)
{
    QWidget *parent = widget->parentWidget();
    // mapFrom requires surface_ to be an ancestor of the widget's parent, as it is for the widgets
    // placed on the canvas.
    widget->setGeometry(QRect(parent->mapFrom(surface_, viewRect.topLeft()), viewRect.size()));
}

void CTransView::OnDraw(QPainter &painter)
{
    // The guide: how much of the panel the main window's view shows.
    if (CMainFrame *frame = MainFrame()) {
        if (QWidget *active = frame->GetActiveView()) {
            // The guide's corner is the active view's width and its height plus 25. For an 800 x
            // 600 view, the lines run at x = 800 and y = 625.
            const int w = active->width();
            const int h = active->height() + 25;
            painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashDotLine));
            painter.drawLine(w, 0, w, h);
            painter.drawLine(w, h, 0, h);
        }
    }
    // The selection's frame is drawn first. Then come the hatched frames of each multi-selection
    // entry except the last, which is not drawn here.
    tracker_.Draw(painter);
    for (qsizetype i = 0; i + 1 < multi_.size(); ++i)
        multi_[i].Frame.Draw(painter);
}

void CTransView::ClearMultiSelection()
{
    multi_.clear();
}

void CTransView::ClearSelection()
{
    selection_ = nullptr;
    tracker_.m_rect = QRect();
}

void CTransView::OnKeyDown(int key)
{
    // Ctrl is tracked from key events on the view and also from the modifiers of each left press.
    if (key == Qt::Key_Control)
        CtrlHeld = true;
}

void CTransView::OnKeyUp(int key)
{
    if (key == Qt::Key_Control)
        CtrlHeld = false;
}

void CTransView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Reapplied so that the surface keeps covering the viewport after a resize.
    SetScrollSizes(scrollSize_);
}

void CTransView::keyPressEvent(QKeyEvent *event)
{
    // The key is recorded before the base class handles it, so scrolling keys keep working.
    OnKeyDown(event->key());
    QScrollArea::keyPressEvent(event);
}

void CTransView::keyReleaseEvent(QKeyEvent *event)
{
    OnKeyUp(event->key());
    QScrollArea::keyReleaseEvent(event);
}
