#include "shell/main_frame.h"
#include "shell/vesk_view.h"

#include "shell/ballon_wnd.h"
#include "shell/debug_dlg.h"
#include "shell/main_progress_status.h"
#include "shell/open_node_request.h"
#include "shell/resource_ids.h"
#include "shell/status_resources.h"
#include "shell/statusbar_animate.h"
#include "shell/transaction_runner.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "data/debug_message_sink.h"
#include "data/startup_connection.h"
#include "platform/registered_message.h"
#include "platform/window_message.h"


namespace {

// The progress pane's two calls, carried to the user-interface thread: wParam the
// count and lParam the text, or wParam the position.
const UINT WM_FRAMESTATUSTEXT = platform::RegisterWindowMessage(QStringLiteral("VESK_FRAMESTATUSTEXT"));
const UINT WM_FRAMEPROGRESSPOS = platform::RegisterWindowMessage(QStringLiteral("VESK_FRAMEPROGRESSPOS"));

// Reaches the frame's progress pane by the frame's handle, from any thread: a call
// from a worker waits while the user-interface thread runs it, and a frame that is
// gone simply takes nothing.
class FrameStatusSink : public StatusSink {
public:
    explicit FrameStatusSink(HWND frame)
        : frame_(frame)
    {
    }
    void SetStatusText(int count, const QString &text) override
    {
        platform::SendMessage(frame_, WM_FRAMESTATUSTEXT, WPARAM(count), LPARAM(&text));
    }
    LRESULT SetProgressPos(int position) override
    {
        return platform::SendMessage(frame_, WM_FRAMEPROGRESSPOS, WPARAM(position), 0);
    }
    HWND frame() const { return frame_; }

private:
    HWND frame_;
};

std::shared_ptr<FrameStatusSink> &installedSink()
{
    static std::shared_ptr<FrameStatusSink> sink;
    return sink;
}

} // namespace

void CMainFrame::InstallSinks()
{
    installedSink() = std::make_shared<FrameStatusSink>(hwnd());
    SetStatusSink(installedSink());
    const HWND frame = hwnd();
    SetDebugMessageSink([frame](const QString &text) {
        platform::SendMessage(frame, WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
    });
}

void CMainFrame::RemoveSinks()
{
    // Only what this frame installed is taken away.
    if (installedSink() && installedSink()->frame() == hwnd()) {
        SetStatusSink(nullptr);
        SetDebugMessageSink({});
        installedSink().reset();
    }
    if (MainWindow() == hwnd())
        SetMainWindow(0);
}

void CMainFrame::RequestDatabaseUpgrade()
{
    CSendData request;
    request.Command = RequestCommand::SchemaUpgrade;
    CGetData reply;
    SubmitRequest(reply, request);
}

void CMainFrame::OnTimer(int id)
{
    if (id != kKeepAliveTimerId)
        return;
    // The submission itself arms the timer again.
    CSendData request;
    request.Command = RequestCommand::KeepAlive;
    CGetData reply;
    SubmitRequest(reply, request);
}

LRESULT CMainFrame::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_BTNPRESSED)
        return OnBtnPressed(wParam, lParam);
    if (msg == WM_CREATESHEET)
        return OnCreateSheet(lParam);
    if (msg == WM_REMOVESHEET)
        return OnRemoveSheet();
    if (msg == WM_TRANSACTIONTIP)
        return OnTransactionTip(wParam, lParam);
    if (msg == WM_ANIMATE)
        return OnAnimate(wParam);
    if (msg == WM_SETDEBUGMESSAGE)
        return OnSetDebugMessage(lParam);
    if (msg == WM_DEVELOPSIGN)
        return OnDevelopSign(lParam);
    if (msg == WM_FRAMESTATUSTEXT) {
        if (progressStatus_ && lParam) {
            progressStatus_->SetText(*reinterpret_cast<const QString *>(lParam));
            progressStatus_->ResetProgress(int(wParam));
        }
        return 0;
    }
    if (msg == WM_FRAMEPROGRESSPOS)
        return progressStatus_ ? progressStatus_->SetPos(int(wParam)) : 0;
    return 0;
}

LRESULT CMainFrame::OnTransactionTip(WPARAM wParam, LPARAM lParam)
{
    const QString text = lParam ? *reinterpret_cast<const QString *>(lParam) : QString();
    if (balloon_)
        balloon_->ShowDueTips(int(wParam), text);
    return 0;
}

LRESULT CMainFrame::OnAnimate(WPARAM wParam)
{
    if (!animate_)
        return 0;
    animate_->Stop();
    if (wParam)
        animate_->Open(IDR_STATUS_BUSY);
    return 0;
}

LRESULT CMainFrame::OnSetDebugMessage(LPARAM lParam)
{
    if (DebugFlag() && lParam && debugDlg_)
        debugDlg_->AppendMessage(*reinterpret_cast<const QString *>(lParam));
    return 0;
}

LRESULT CMainFrame::OnDevelopSign(LPARAM lParam)
{
    // Ends the program without the close question: the event loop ends, and the
    // frame's destruction does the shutdown.
    if (lParam == 0)
        PostQuitMessage(0);
    return 0;
}

bool CMainFrame::OnCommand(int id)
{
    // Every command is first a model node id of the user's list.
    OpenNodeRequest request{this, id};
    if (platform::SendMessage(hwnd(), WM_BTNPRESSED, 0, LPARAM(&request)) == 1)
        return true;
    if (OnFrameCommand(id))
        return true;
    // Then the view's commands.
    if (auto *view = dynamic_cast<CVeskView *>(GetActiveView()))
        return view->OnCommand(id);
    return false;
}
