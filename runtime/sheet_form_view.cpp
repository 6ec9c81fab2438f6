#include "runtime/sheet_form_view.h"

#include "runtime/control_command.h"
#include "runtime/design_slots.h"
#include "runtime/panel_key_filter.h"

#include "core/dlg_file.h"
#include "core/registered_messages.h"
#include "core/request_environment.h"
#include "platform/control_id.h"
#include "platform/window_message.h"
#include "shell/sheet_frame.h"
#include "shell/sheet_tab_item.h"

namespace {

// The canvas stands for the form towards its controls: a message a control sends its
// parent window is the form's.
class SheetFormCanvas : public QWidget, public platform::MessageTarget {
public:
    explicit SheetFormCanvas(CSheetFormView *form)
        : QWidget(form)
        , platform::MessageTarget(this)
        , form_(form)
    {
    }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return form_->OnMessage(msg, wParam, lParam);
    }

private:
    CSheetFormView *form_;
};

} // namespace

CSheetFormView::CSheetFormView(QWidget *frame, QWidget *parent)
    : QScrollArea(parent)
    , platform::MessageTarget(this)
    , PanelHost(HostKind::Form, this)
    , frame_(frame)
{
    setObjectName(QStringLiteral("CSheetFormView"));
    setFrameShape(QFrame::NoFrame);
    platform::setControlId(this, 0);
    Name = QStringLiteral("Dlg0");
    canvas_ = new SheetFormCanvas(this);
    canvas_->setObjectName(QStringLiteral("SheetFormCanvas"));
    setWidget(canvas_);
    setWidgetResizable(false);
    SetScrollSizes(QSize(100, 100));
}

CSheetFormView::~CSheetFormView() = default;

LRESULT CSheetFormView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_REFRESHVIEW)
        return OnRefreshView(lParam);
    if (msg == WM_DATACHANGE)
        return OnDataChange(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_SENDTOWND)
        return OnSendToWnd(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_SOCKETRET)
        return OnSocketReturn(int(wParam), reinterpret_cast<const CGetData *>(lParam));
    return 0;
}

bool CSheetFormView::PreTranslateKeyDown(const QKeyEvent &event, QWidget *focus)
{
    // A key no button took (they are hidden or disabled) goes on as any other.
    for (const HotKeyEntry &entry : HotKeys) {
        if (!IsVirtualKey(event, entry.Key))
            continue;
        if (PressHotKey(entry.Key))
            return true;
        break;
    }
    if (IsVirtualKey(event, VK_TAB_KEY) || IsVirtualKey(event, VK_ENTER_KEY))
        return SendEnterOrTab(focus);
    return false;
}

LRESULT CSheetFormView::OnRefreshView(LPARAM lParam)
{
    const auto *frame = dynamic_cast<const SheetFrame *>(frame_.data());
    const SheetTabItem current = frame ? frame->CurrentSheet : SheetTabItem();
    // Without the tab's record the frame's current tab says everything.
    const SheetTabItem sheet = lParam ? *reinterpret_cast<const SheetTabItem *>(lParam) : current;
    NodeID = sheet.NodeID;
    Caption = sheet.Title;
    OpenerReadOnly = sheet.ReadOnly;
    OpenerNoAdd = sheet.NoAdd;
    OpenerNoDelete = sheet.NoDelete;
    // The frame's parameter wins whenever it has one.
    ParameterText = current.Parameter.isEmpty() ? sheet.Parameter : current.Parameter;
    const QPointer<QWidget> alive(this);
    if (LoadPanel())
        RequestData(true);
    // The program may have closed the form while its record was on the way.
    if (!alive)
        return 0;
    update();
    viewport()->update();
    return 0;
}

LRESULT CSheetFormView::CloseSheet()
{
    // The frame may destroy this form while handling it; nothing of it is touched
    // afterwards.
    platform::SendMessage(MainWindow(), WM_REMOVESHEET, 0, 0);
    return 1;
}

PanelScale CSheetFormView::SizeToDesign(const CDlgFile &root)
{
    // The client area as it is before the scroll sizes change it.
    const QSize client = contentsRect().size();
    QSize scrollSize;
    const PanelScale scale = FormScale(QSize(DesignI(root, 2), DesignI(root, 3)), client, &scrollSize);
    SetScrollSizes(scrollSize);
    return scale;
}

bool CSheetFormView::AcceptsNodeType(int nodeType) const
{
    return nodeType == 2 || nodeType == 3;
}

void CSheetFormView::ShowCaption()
{
    setWindowTitle(Caption);
}

void CSheetFormView::RedrawAfterLoad()
{
    canvas_->update();
    viewport()->update();
}

void CSheetFormView::SetScrollSizes(const QSize &size)
{
    scrollSize_ = size;
    // The canvas covers the whole view also when the panel is smaller.
    canvas_->resize(qMax(size.width(), viewport()->width()), qMax(size.height(), viewport()->height()));
}

void CSheetFormView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    SetScrollSizes(scrollSize_);
}
