#include "runtime/my_log.h"

#include "runtime/control_command.h"
#include "runtime/design_slots.h"
#include "runtime/panel_key_filter.h"

#include "core/dlg_file.h"
#include "core/registered_messages.h"
#include "platform/dialog_units.h"
#include "platform/font_faces.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "shell/admin_right.h"
#include "shell/main_frame.h"

#include <QApplication>
#include <QScreen>

namespace {

// The dialog template: "数据窗口", 203 x 170 dialog units in "MS Shell Dlg" 8 pt.
constexpr int kTemplateWidth = 203;
constexpr int kTemplateHeight = 170;

QRect ScreenArea(const QWidget *widget)
{
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

CMyLog::CMyLog(QWidget *parent)
    : QDialog(parent)
    , platform::MessageTarget(this)
    , PanelHost(HostKind::Dialog, this)
{
    setObjectName(QStringLiteral("CMyLog"));
    setWindowTitle(QStringLiteral("数据窗口"));
    platform::LogicalFontRequest font;
    font.face = QStringLiteral("MS Shell Dlg");
    font.height = -11;
    setFont(platform::fontForLogicalFont(font));
    resize(platform::mapDialogSize(QSize(kTemplateWidth, kTemplateHeight), this->font()));
}

CMyLog::~CMyLog() = default;

int CMyLog::DoModal()
{
    OnInitDialog();
    if (endedBeforeRun_)
        return resultBeforeRun_;
    running_ = true;
    const int result = exec();
    running_ = false;
    return result;
}

bool CMyLog::OnInitDialog()
{
    Name = QStringLiteral("Dlg0");
    if (LoadPanel())
        RequestData(true);
    return true;
}

void CMyLog::OnCancel()
{
    EndDialog(platform::IDCANCEL);
}

void CMyLog::EndDialog(int result)
{
    ended_ = true;
    if (!running_ && !isVisible()) {
        endedBeforeRun_ = true;
        resultBeforeRun_ = result;
        return;
    }
    done(result);
}

LRESULT CMyLog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DATACHANGE)
        return OnDataChange(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_SENDTOWND)
        return OnSendToWnd(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_SOCKETRET)
        return OnSocketReturn(int(wParam), reinterpret_cast<const CGetData *>(lParam));
    if (msg == WM_DYNSENDMESSAGE)
        return OnDynSendMessage(wParam);
    return 0;
}

bool CMyLog::PreTranslateKeyDown(const QKeyEvent &event, QWidget *focus)
{
    if (PanelType != 1 && PanelType != 2 && PanelType != 3 && PanelType != 5)
        return false;
    if (IsVirtualKey(event, VK_TAB_KEY))
        return SendEnterOrTab(focus);
    // Enter is acted on after the key is through; the dialog's own Enter does nothing.
    if (IsVirtualKey(event, VK_ENTER_KEY))
        platform::PostMessage(this, WM_DYNSENDMESSAGE, 1, 0);
    return false;
}

LRESULT CMyLog::OnDynSendMessage(WPARAM event)
{
    if (event != 1)
        return 0;
    if (EnterOk) {
        ControlCommandRecord record;
        record.target = Name;
        SendDataChange(this, CMD_OK, &record);
        return 0;
    }
    return SendEnterOrTab(QApplication::focusWidget()) ? 1 : 0;
}

PanelScale CMyLog::SizeToDesign(const CDlgFile &root)
{
    // The window takes the design's size; the window manager draws its frame around
    // it. A design larger than the screen is cut to the screen, as a window that big
    // could not be shown.
    QSize size(qMax(0, DesignI(root, 2)), qMax(0, DesignI(root, 3)));
    if (const QRect area = ScreenArea(this); !area.isEmpty())
        size = size.boundedTo(area.size());
    move(0, 0);
    resize(size);
    return PanelScale{};
}

bool CMyLog::AcceptsNodeType(int nodeType) const
{
    return nodeType == 2 || nodeType == 3 || nodeType == 5;
}

void CMyLog::ShowCaption()
{
    // A panel designed without a title is named by its node, as the menu names
    // it, rather than left for the desktop to name after the program.
    QString title = Caption;
    if (const CMainFrame *frame = title.isEmpty() ? MainFrame() : nullptr) {
        for (const MenuNodeItem &node : frame->NodeList) {
            if (node.ID == NodeID) {
                title = node.NodeName;
                break;
            }
        }
    }
    setWindowTitle(title.isEmpty() ? QStringLiteral("数据窗口") : title);
}

void CMyLog::CenterHost()
{
    // Over the window it belongs to, else over the screen; kept on the screen.
    const QRect screen = ScreenArea(this);
    const QRect over = parentWidget() ? parentWidget()->window()->frameGeometry() : screen;
    if (over.isEmpty())
        return;
    QRect placed(QPoint(0, 0), frameGeometry().size());
    placed.moveCenter(over.center());
    if (!screen.isEmpty()) {
        placed.moveRight(qMin(placed.right(), screen.right()));
        placed.moveBottom(qMin(placed.bottom(), screen.bottom()));
        placed.moveLeft(qMax(placed.left(), screen.left()));
        placed.moveTop(qMax(placed.top(), screen.top()));
    }
    move(placed.topLeft());
}

void CMyLog::OnUnreadableDesign()
{
    // Ends before it is shown.
    EndDialog(platform::IDCANCEL);
}

LRESULT CMyLog::OnOkCommand()
{
    if (PanelType > 0 && !ValidateControls(true))
        return 0; // the dialog stays open
    switch (PanelType) {
    case 0:
    case 2:
    case 5:
        EndDialog(platform::IDOK);
        return 1;
    case 1:
    case 3: {
        // The values for the window that opened the dialog.
        const QString values = CollectValuesDocument();
        if (AcceptValues && !AcceptValues(values))
            return 0;
        ValuesDocument = values;
        EndDialog(platform::IDOK);
        return 1;
    }
    default:
        return 0;
    }
}

LRESULT CMyLog::OnCancelCommand()
{
    OnCancel();
    return 1;
}

LRESULT CMyLog::OnCloseCommand()
{
    EndDialog(0);
    return 1;
}
