/*
 * Builds the design canvas as a scroll area holding a plain canvas widget, with the designed panel
 * at (0, 0) and an overlay raised above it that passes painting, mouse and keys on to the view.
 * The canvas takes the larger of the scroll size and the viewport in each direction, and the
 * overlay is kept at the canvas's size. Making a panel first destroys the old one and clears the
 * selection, the picks, the control list and the design records. A command is dispatched by its
 * table entry: arming a tool, saving, opening the properties dialog or a layout command.
 */
#include "designer/dlg_view.h"

#include "designer/designed_panel.h"
#include "designer/designer_commands.h"

#include "shell/frame_dialogs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Lies over the panel and its controls: draws the guides and trackers above them
// and takes the mouse and the keys for the canvas, so the live controls underneath
// never see a press while they are being designed.
class CanvasOverlay : public QWidget {
public:
    CanvasOverlay(CDlgView *view, QWidget *canvas)
        : QWidget(canvas)
        , view_(view)
    {
        setObjectName(QStringLiteral("CanvasOverlay"));
        // With no system background, the panel and its live controls show through wherever OnDraw
        // paints nothing.
        setAttribute(Qt::WA_NoSystemBackground);
        // Move events arrive with no button held, so the view can follow the pointer before a
        // press.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        view_->OnDraw(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Focus is taken on any press, so later key presses, such as Ctrl for picking several
        // controls, reach OnKeyDown.
        setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::LeftButton)
            view_->OnLButtonDown(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override { view_->OnMouseMove(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            view_->OnLButtonUp(event->position().toPoint());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        view_->OnKeyDown(event->key());
        QWidget::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        view_->OnKeyUp(event->key());
        QWidget::keyReleaseEvent(event);
    }

private:
    CDlgView *view_;
};

} // namespace

CDlgView::CDlgView(QWidget *parent)
    : QScrollArea(parent)
    , canvas_(new QWidget)
    , overlay_(nullptr)
{
    canvas_->setObjectName(QStringLiteral("DesignCanvas"));
    canvas_->setBackgroundRole(QPalette::Base);
    canvas_->setAutoFillBackground(true);
    overlay_ = new CanvasOverlay(this, canvas_);
    // The canvas's keys (Ctrl for picking several controls) reach it from the start.
    setFocusProxy(overlay_);
    setWidget(canvas_);
    // Not resizable: the scroll area keeps the canvas at the size FitCanvas gives it rather than
    // stretching it to the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

CDlgView::~CDlgView()
{
    DestroyPanel();
}

void CDlgView::OnInitialUpdate()
{
    SetScrollSizes(QSize(750, 750));
    Tracker.m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
}

void CDlgView::SetScrollSizes(const QSize &size)
{
    scrollSize_ = size;
    FitCanvas();
}

void CDlgView::FitCanvas()
{
    // For example, with a scroll size of 750 x 750 and a viewport of 900 x 600, the canvas becomes
    // 900 x 750: it fills the window sideways and scrolls downwards.
    const QSize size = scrollSize_.expandedTo(viewport()->size());
    canvas_->resize(size);
    // The overlay covers the whole canvas, so every point of it takes the mouse.
    overlay_->setGeometry(QRect(QPoint(0, 0), size));
}

void CDlgView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    FitCanvas();
}

QRect CDlgView::CanvasRect(const QWidget *control) const
{
    if (!control)
        return QRect();
    // The panel is a direct child of the canvas, so its own geometry is already in canvas
    // coordinates.
    if (control == Panel.data())
        return control->geometry();
    // Other controls use their designed rectangle, which is relative to their container; its
    // corner is mapped up through the containers to the canvas.
    const QRect rect = DesignedRect(control);
    return QRect(control->parentWidget()->mapTo(canvas_, rect.topLeft()), rect.size());
}

void CDlgView::CreatePanel()
{
    DestroyPanel();
    Panel = new DesignedPanel(canvas_);
    Panel->NodeID = NodeId;
    Designs.SetPanel(Panel);
    Panel->move(0, 0);
    Panel->show();
    // A newly shown child stacks above its siblings, so the overlay is raised again to stay on top
    // and keep taking the mouse.
    overlay_->raise();
}

void CDlgView::DestroyPanel()
{
    MultiTrackers.clear();
    Selected = nullptr;
    Controls.RemoveAll();
    Designs.Clear();
    // With no panel the pointer is null and the delete does nothing.
    delete Panel.data();
}

void CDlgView::OnCommand(int id)
{
    const DesignerCommand *command = FindDesignerCommand(id);
    if (!command)
        return;
    // A command with a tool number of 0 or more only arms that tool.
    if (command->Tool >= 0) {
        Tool = command->Tool;
        return;
    }
    if (id == ID_SAVE_DESIGN) {
        OnSaveDesign();
        return;
    }
    if (id == ID_CONTROL_PROPERTIES) {
        OnControlProperties();
        return;
    }
    // Every other command is tried as a layout command; one the layout code does not take is
    // reported with its tooltip.
    if (!OnLayoutCommand(id))
        ShowNotAvailable(command->Tooltip);
}

QWidget *CDlgView::ControlNamed(const QString &name) const
{
    // An empty name matches nothing, not even an entry listed with an empty name.
    if (name.isEmpty())
        return nullptr;
    // The panel is checked first, so a control bearing the panel's name is never returned.
    if (Panel && Panel->Name == name)
        return Panel.data();
    // The first listed match wins; entries whose control is gone are skipped.
    for (const KeyValueItem &item : Controls)
        if (item.Value && item.Name == name)
            return item.Value.data();
    return nullptr;
}

void CDlgView::RenameControl(QWidget *control, const QString &name)
{
    // Every entry for the control in a list is renamed, not just the first.
    const auto rename = [&](KeyValueArray &list) {
        for (KeyValueItem &item : list)
            if (item.Value == control)
                item.Name = name;
    };
    rename(Controls);
    if (Panel)
        rename(Panel->Controls);
    if (control && control->parentWidget())
        rename(Designs.ListOf(control->parentWidget()));
}
