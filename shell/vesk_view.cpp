/*
 * A scroll area whose canvas paints a background image and forwards the left button and every
 * mouse move to the view, which shows one of two modes: the main node diagram, panned by dragging,
 * or a navigation panel built from a design stored in the Navigate table. The node buttons,
 * connectors and navigation widgets are kept as QPointer lists; ClearWidgets deletes them all
 * before a mode is rebuilt and when the view is destroyed. OnInitialUpdate must run first: it runs
 * the login, and a refused login quits before any mode is built. Messages from other widgets
 * arrive through OnMessage, and ID_SWITCH_VIEW toggles between the two modes.
 */
#include "shell/vesk_view.h"

#include "core/dlg_file.h"
#include "core/registered_messages.h"
#include "core/show_message.h"
#include "data/ado_recordset.h"
#include "data/database_kind.h"
#include "data/startup_connection.h"
#include "platform/program_folder.h"
#include "shell/icon_button.h"
#include "shell/login_runner.h"
#include "shell/main_frame.h"
#include "shell/node_cursors.h"
#include "shell/static_btn.h"
#include "shell/static_ch.h"
#include "shell/trans_static.h"
#include "shell/transparent_static.h"
#include "shell/view_class.h"

#include "core/icon_file.h"
#include "core/sql_literal.h"
#include "platform/message_box.h"
#include "core/designed_rect.h"

#include <QKeyEvent>
#include <QSet>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The surface inside the scroll area: paints the background and hands the mouse to the view.
class ViewCanvas : public QWidget {
public:
    ViewCanvas(CVeskView *view)
        : view_(view)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The canvas paints nothing but what OnDraw paints.
        view_->OnDraw(p);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button is forwarded; moves arrive without a button held because the view
        // turns mouse tracking on.
        if (event->button() == Qt::LeftButton)
            view_->OnLButtonDown(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            view_->OnLButtonUp(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override { view_->OnMouseMove(event->position().toPoint()); }

private:
    CVeskView *view_;
};

// Every page button is created with this same control id.
constexpr int kPageButtonId = 12;

} // namespace

CVeskView::CVeskView(QWidget *frame, QWidget *parent)
    : QScrollArea(parent)
    , platform::MessageTarget(this)
    , frame_(frame)
{
    setObjectName(QStringLiteral("CVeskView"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // widgetResizable is off, so the canvas size comes only from SetScrollSizes; it starts at the
    // viewport's size.
    canvas_ = new ViewCanvas(this);
    canvas_->setMouseTracking(true);
    setWidget(canvas_);
    setWidgetResizable(false);
    canvas_->resize(viewport()->size());
}

CVeskView::~CVeskView()
{
    // The listed widgets are deleted before the scroll area destroys the canvas that holds them.
    ClearWidgets();
}

CMainFrame *CVeskView::Frame() const
{
    // Null when the frame is gone or is no CMainFrame; callers then skip the frame's part.
    return dynamic_cast<CMainFrame *>(frame_.data());
}

void CVeskView::OnInitialUpdate()
{
    // Any answer but IDOK quits and skips all of the set-up below.
    if (RunRegisteredLogin(this) != platform::IDOK) {
        PostQuitMessage(0);
        return;
    }
    // Post-login set-up: main mode, then the frame's toolbar, menu, transactions and panes.
    if (CMainFrame *frame = Frame())
        frame->PostLoginSetup([this] { ShowMainMode(); });
    else
        ShowMainMode();
    LoadBackground();
    // 100 by 100 is the smallest scroll size; each mode widens it to its content.
    SetScrollSizes(QSize(100, 100));
    SetMessageOwner(window());
    CMainFrame::RequestDatabaseUpgrade();
}

void CVeskView::LoadBackground()
{
    background_ = QImage(platform::programPath(QStringLiteral("Res\\background.jpg")));
    // A missing or unreadable file leaves no background, and OnDraw paints nothing.
    hasBackground_ = !background_.isNull();
}

bool CVeskView::SetBackgroundPicture(const QString &file)
{
    // A failed load also drops the previous background; the result says whether the new one
    // loaded.
    background_ = QImage(file);
    hasBackground_ = !background_.isNull();
    canvas_->update();
    return hasBackground_;
}

void CVeskView::SetScrollSizes(const QSize &size)
{
    scrollSize_ = size;
    // The canvas is never smaller than the viewport: a 100x100 size in an 800x600 viewport gives
    // 800x600 and no scroll bars; 1200x500 gives 1200x600 and only a horizontal bar.
    canvas_->resize(qMax(size.width(), viewport()->width()), qMax(size.height(), viewport()->height()));
}

void CVeskView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Reapplied so the canvas keeps up with a larger or smaller viewport.
    SetScrollSizes(scrollSize_);
}

void CVeskView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // The first update runs before the frame has its size: the diagram moves to
    // where the shown width puts it.
    if (placedUnshown_ && mode_ == MainMode && !nodeButtons_.isEmpty() && nodeButtons_[0]) {
        const CStaticBtn *root = nodeButtons_[0];
        // With a 1000 px viewport and an 80 px root at x 300, the shift is (1000-80)/2+100-300 =
        // 260, putting the root at 560.
        PanWidgets((viewport()->width() - root->width()) / 2 + 100 - root->x(), 0);
        backgroundRect_ = viewport()->rect();
    }
    // Only the first show after such a placement moves the diagram.
    placedUnshown_ = false;
}

void CVeskView::OnDraw(QPainter &painter)
{
    // drawImage stretches the image over backgroundRect_.
    if (hasBackground_)
        painter.drawImage(backgroundRect_, background_);
}

bool CVeskView::OnCommand(int id)
{
    // Other commands return false and are left to others.
    if (id != ID_SWITCH_VIEW)
        return false;
    OnSwitchView();
    return true;
}

void CVeskView::OnSwitchView()
{
    if (mode_ == NavigationMode)
        ShowMainMode();
    else
        ShowNavigationMode();
}

LRESULT CVeskView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_REFRESHVIEW)
        return OnRefreshView();
    if (msg == WM_REFRESHTRANSPARENTWINDOW)
        return OnRefreshTransparentWindow(lParam);
    if (msg == WM_ISPRESSED)
        return OnIsPressed(reinterpret_cast<CStaticBtn *>(wParam));
    if (msg == WM_INSERTNODE)
        return OnInsertNode(reinterpret_cast<CStaticBtn *>(wParam), int(lParam));
    if (msg == WM_DELETENODE)
        return OnDeleteNode(reinterpret_cast<CStaticBtn *>(wParam), int(lParam));
    if (msg == WM_GETPARENTNODETYPE)
        return OnGetParentNodeType(int(wParam), reinterpret_cast<QString *>(lParam));
    return 0;
}

LRESULT CVeskView::OnRefreshView()
{
    // The background is reread from the program folder, so a picture set by SetBackgroundPicture
    // is replaced, and the main mode is rebuilt.
    SetScrollSizes(QSize(100, 100));
    LoadBackground();
    ShowMainMode();
    canvas_->update();
    return 0;
}

LRESULT CVeskView::OnRefreshTransparentWindow(LPARAM page)
{
    // The page is stored in the frame as well, so the next navigation rebuild opens on it.
    page_ = int(page);
    if (CMainFrame *frame = Frame())
        frame->NavigatePage = page_;
    ShowPageWidgets();
    return 0;
}

void CVeskView::ShowPageWidgets()
{
    for (const QPointer<QWidget> &widget : navigationWidgets_) {
        if (!widget)
            continue;
        const int kind = GetNavigateControlTypeCode(widget);
        // Page buttons and other kinds stay visible on every page.
        if (kind != 1 && kind != 9)
            continue;
        ShowPageWidget(widget, page_);
        // Repaints the area under the widget so the background reappears where it was hidden.
        canvas_->update(widget->geometry());
    }
}

void CVeskView::ClearWidgets()
{
    // Entries already deleted elsewhere are null and deleting them does nothing.
    const auto destroy = [](auto &list) {
        for (auto &widget : list)
            delete widget.data();
        list.clear();
    };
    destroy(navigationWidgets_);
    destroy(nodeButtons_);
    destroy(connectors_);
}

void CVeskView::ShowNavigationMode()
{
    mode_ = NavigationMode;
    // Old widgets go first, so any early return below leaves an empty navigation view.
    ClearWidgets();
    CMainFrame *frame = Frame();
    if (!frame)
        return;
    QString sql;
    // A named panel group picks its own design; otherwise the one with the lowest AutoID.
    if (!frame->GroupNavigateName.isEmpty())
        sql = QStringLiteral("select Navigate from Navigate where NavigateName='%1'").arg(SqlEscaped(frame->GroupNavigateName));
    else
        sql = QStringLiteral("select Navigate from Navigate order by AutoID limit 1");
    CADORecordset rs(frame->DbHolder().Connection());
    if (!rs.OpenQuery(sql) || !rs.IsOpen() || rs.GetRecordCount() <= 0)
        return;
    rs.MoveFirst();
    // A null field is an empty panel; only stored data that fails to load as a design warns.
    const bool stored = !rs.IsFieldNull(QStringLiteral("Navigate"));
    std::unique_ptr<CObject> object = rs.GetFieldObject(QStringLiteral("Navigate"));
    rs.Close();
    auto *design = dynamic_cast<CDlgFile *>(object.get());
    if (!design) {
        // Said once per panel and run, not on every return to this tab.
        static QSet<QString> told;
        if (stored && !told.contains(frame->GroupNavigateName)) {
            told.insert(frame->GroupNavigateName);
            platform::messageBox(this, QStringLiteral("导航面板的设计数据已损坏,无法打开!"), QStringLiteral("警告"),
                                 platform::MB_OK | platform::MB_ICONWARNING);
        }
        return;
    }
    const QSize client = viewport()->size();
    const QSize designed = DesignedRect(*design).size();
    // A 600x400 design in a 1000x700 client starts at (200, 150); a design larger than the client
    // starts at 0.
    const int x = qMax(0, (client.width() - designed.width()) / 2);
    const int y = qMax(0, (client.height() - designed.height()) / 2);
    // A page of 0 or below takes the design's starting page.
    if (frame->NavigatePage < 1)
        frame->NavigatePage = design->Page;
    int right = 100, bottom = 100;
    for (qsizetype i = 0; i < design->Children.GetSize(); ++i) {
        CDlgFile *child = design->Child(i);
        if (!child)
            continue;
        const QRect rect = DesignedRect(*child, QPoint(x, y));
        QWidget *widget = nullptr;
        if (child->ControlKind == 1) {
            auto *label = new shell::CStaticCh;
            if (label->CreateRuntimeWindow(rect, canvas_)) {
                label->setText(child->Name);
                label->show();
                label->SetFontAndColor(child->Font, child->Font.TextColor);
                label->Page = child->Page;
                label->PageName = child->Caption;
            }
            widget = label;
        } else if (child->ControlKind == 9) {
            auto *picture = new CTransparentStatic;
            // Font, link, page and picture bytes come before CreateRuntimeWindow, which applies
            // the font and loads the picture.
            CopyFontAndColor(child->Font, picture->Font);
            picture->TargetNodeText = child->Caption;
            picture->Page = child->Page;
            picture->PageName = child->Str3;
            picture->Picture = child->Data1;
            picture->CreateRuntimeWindow(rect, canvas_);
            picture->setWindowTitle(child->Name);
            picture->SetTooltipText(child->Str4);
            // Only a picture with a link shows the hand cursor.
            if (!picture->TargetNodeText.isEmpty())
                picture->SetCursorResource(IDC_HAND_LINK);
            widget = picture;
        } else if (child->ControlKind == 12) {
            auto *button = new CIconButton;
            button->Create(child->Name, rect, canvas_, kPageButtonId);
            button->SetFontAndColor(child->Font, child->Font.TextColor);
            button->SetTooltipText(child->Caption);
            // A page button's page goes to RefreshParam, not Page, so ShowPageWidgets never hides
            // it.
            button->RefreshParam = child->Page;
            // Flat and Align are taken only when both are below 3; otherwise the button keeps its
            // own.
            if (child->Int6 < 3 && child->Int7 < 3) {
                button->Flat = child->Int6;
                button->Align = child->Int7;
            }
            if (const auto cursor = LoadCursorResource(IDC_HAND_LINK))
                button->setCursor(*cursor);
            if (!child->Data1.isEmpty())
                button->SetIcon(LoadIconFile(child->Data1));
            widget = button;
        } else {
            // Other kinds are neither listed nor counted in the scroll size.
            continue;
        }
        navigationWidgets_.append(widget);
        right = qMax(right, rect.right() + 1);
        bottom = qMax(bottom, rect.bottom() + 1);
    }
    // A negative page filters nothing: every widget stays as created.
    if (frame->NavigatePage >= 0) {
        page_ = frame->NavigatePage;
        ShowPageWidgets();
    }
    // A 30 px margin: a farthest right edge of 870 gives a width of 900.
    SetScrollSizes(QSize(right + 30, bottom + 30));
    // The background covers the scroll size or the client, whichever is larger.
    backgroundRect_ = QRect(0, 0, qMax(right + 30, client.width()), qMax(bottom + 30, client.height()));
    canvas_->update();
}

void CVeskView::OnLButtonDown(const QPoint &point)
{
    // Pressing sets the drag cursor in both modes, though only the main mode pans.
    dragging_ = true;
    lastX_ = point.x();
    lastY_ = point.y();
    if (const auto cursor = LoadCursorResource(IDC_DRAG_VIEW))
        canvas_->setCursor(*cursor);
}

void CVeskView::OnMouseMove(const QPoint &point)
{
    if (!dragging_ || mode_ != MainMode)
        return;
    if (const auto cursor = LoadCursorResource(IDC_DRAG_VIEW))
        canvas_->setCursor(*cursor);
    // Each move pans by the distance since the last move, so the diagram follows the pointer.
    PanWidgets(point.x() - lastX_, point.y() - lastY_);
    lastX_ = point.x();
    lastY_ = point.y();
}

void CVeskView::OnLButtonUp(const QPoint &)
{
    dragging_ = false;
    canvas_->unsetCursor();
    // Releases count only while Ctrl is held.
    if (!ctrlFlag_)
        return;
    // The hidden trigger of the design conversion: twenty releases with Ctrl held.
    if (++clickCount_ >= 20) {
        clickCount_ = 0;
        // Queued so the conversion runs after this handler returns; the QPointer skips it if the
        // frame is gone by then.
        if (QPointer<CMainFrame> frame = Frame())
            QMetaObject::invokeMethod(
                frame, [frame] { if (frame) frame->OnCommand(ID_DESIGN_CONVERSION); }, Qt::QueuedConnection);
    }
}

void CVeskView::OnKeyDown(int key)
{
    if (key == Qt::Key_Control)
        ctrlFlag_ = 1;
}

void CVeskView::OnKeyUp(int key)
{
    if (key == Qt::Key_Control) {
        ctrlFlag_ = 0;
        // Releasing Ctrl restarts the count, so all twenty releases must fall in one hold.
        clickCount_ = 0;
    }
}

void CVeskView::keyPressEvent(QKeyEvent *event)
{
    OnKeyDown(event->key());
    // The base class still gets the key for its scrolling keys.
    QScrollArea::keyPressEvent(event);
}

void CVeskView::keyReleaseEvent(QKeyEvent *event)
{
    OnKeyUp(event->key());
    QScrollArea::keyReleaseEvent(event);
}

void RegisterVeskView()
{
    // The factory takes the frame from the creation context, not from the parent.
    RegisterViewClass(ViewClass{QStringLiteral("CVeskView"), [](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                                    return new CVeskView(context.CurrentFrame, parent);
                                }});
}
