/*
 * Submits requests in two ways. Synchronously, the request is stamped and dispatched, its status
 * is reported, an expired login is dropped, and the reply is copied into the caller's.
 * Asynchronously, the request either waits its turn on the user-interface thread, goes to a
 * detached worker, or runs locally, and ReplyToWindow delivers the result through a blocking
 * SendMessage. In network mode the main window's keep-alive timer is stopped around each
 * submission.
 */
#include "core/request_submission.h"

#include "core/awaited_request.h"

#include "core/get_data.h"
#include "core/login_state.h"
#include "core/param_substitution.h"
#include "core/protocol_client.h"
#include "core/protocol_frame.h"
#include "core/registered_messages.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_workers.h"
#include "core/requests_in_turn.h"
#include "core/send_data.h"
#include "core/show_message.h"
#include "core/status_text.h"

#include "platform/message_box.h"
#include "platform/window_message.h"
#include "platform/window_timer.h"

namespace {

void stopKeepAlive()
{
    if (NetworkMode())
        platform::KillTimer(MainWindow(), kKeepAliveTimerId);
}

void restartKeepAlive()
{
    if (NetworkMode())
        platform::SetTimer(MainWindow(), kKeepAliveTimerId, kKeepAliveInterval);
}

// Token and identity into the request. A batch of named queries carries its
// statements in a document: the names go in escaped for it as well.
void stampRequest(CSendData &request)
{
    // The token is stamped on every request, even one whose identity words are already filled.
    request.Token = CurrentLogin().Token;
    if (!request.IdentityFilled)
        ReplaceIdentityWords(request.SqlText, request.Command == RequestCommand::QueryBatch);
}

std::unique_ptr<CGetData> executeLocally(CSendData &request)
{
    const auto executor = CurrentLocalExecutor();
    // With no executor there is no reply, so RunRequest returns 0.
    return executor ? executor->ExecuteLocalRequest(request) : nullptr;
}

std::unique_ptr<CGetData> DispatchRequest(CSendData &request)
{
    // Outside network mode every request runs locally, whatever its Route.
    if (!NetworkMode())
        return executeLocally(request);
    switch (request.Route) {
    case 0:
        // Padding is applied only on the way to the server.
        PadRequest(request);
        return SendServerRequest(request);
    case 1:
        return executeLocally(request);
    // With any other Route RunRequest returns 0 and leaves the caller's reply untouched.
    default:
        return nullptr;
    }
}

int RunRequest(CSendData &request, CGetData &callerReply)
{
    stampRequest(request);
    const std::unique_ptr<CGetData> reply = DispatchRequest(request);
    if (!reply)
        return 0;
    // The status is shown before the token check, so an expired login's text also reaches the
    // status line.
    ReportRequestStatus(*reply);
    // An expired login is warned about and dropped: nothing is copied and 0 comes back.
    if (WarnIfTokenExpired(MessageOwner(), *reply))
        return 0;
    SayWhatAStoredWriteLeftUndone(*reply);
    callerReply.CopyFrom(*reply);
    return 1;
}

void sendDebugText(const QString &text)
{
    // SendMessage returns only after the window has handled the text, so a pointer to this local
    // copy stays valid for the whole call.
    QString copy = text;
    platform::SendMessage(MainWindow(), WM_SETDEBUGMESSAGE, 0, LPARAM(&copy));
}

} // namespace

bool WarnIfTokenExpired(QWidget *owner, const CGetData &reply, UINT type)
{
    if (reply.Status != ReplyStatus::TokenExpired)
        return false;
    platform::messageBox(owner, QStringLiteral("登陆身份过期,请重新登陆!"), QStringLiteral("警告"), type);
    return true;
}

void ReportRequestStatus(const CGetData &reply)
{
    QString text;
    // Status 0 shows a box only when the reply carries a message, but the status line always
    // reports the failure.
    if (reply.Status == ReplyStatus::Failed) {
        text = QStringLiteral("请求数据失败:\r\n");
        if (!reply.Message.isEmpty()) {
            text += reply.Message;
            platform::messageBox(MessageOwner(), text, QStringLiteral("提示"), platform::MB_OK);
        }
        SetStatusText(0, QStringLiteral("请求数据失败"));
    } else if (reply.Status >= ReplyStatus::Succeeded && reply.Status <= ReplyStatus::AlreadyLoggedIn) {
        text = ReplyStatusText(reply.Status);
        SetStatusText(0, text);
    }
    if (DebugFlag())
        sendDebugText(text);
}

void SayWhatAStoredWriteLeftUndone(const CGetData &reply)
{
    // The executor's words for a write that stands while something after its
    // commit was not done: they begin so whoever made them.
    static const QString stored = QStringLiteral("数据已保存;");
    // Only a success whose message starts with the prefix shows the box. A Failed reply with the
    // same words shows nothing here.
    if (reply.Status == ReplyStatus::Succeeded && reply.Message.startsWith(stored))
        platform::messageBox(MessageOwner(), reply.Message, QStringLiteral("提示"),
                             platform::MB_OK | platform::MB_ICONWARNING);
}

void SendTransactionTip(const QString &text)
{
    if (text.isEmpty())
        return;
    QString copy = text;
    platform::SendMessage(MainWindow(), WM_TRANSACTIONTIP, 0, LPARAM(&copy));
}

void ReplyToWindow(HWND window, std::unique_ptr<CGetData> reply, int kind)
{
    if (!reply)
        return;
    // The tip reaches the main window before the reply reaches its own window.
    SendTransactionTip(reply->NoticeText);
    // A window that is gone runs nothing and the reply is freed below.
    platform::SendMessage(window, WM_SOCKETRET, WPARAM(kind), LPARAM(reply.get()));
    // After whatever the window said of it, even when the window is gone.
    SayWhatAStoredWriteLeftUndone(*reply);
}

namespace {

void requestThread(std::unique_ptr<AsyncRequestContext> context, bool awaited)
{
    // Window and kind are copied out so the context, with its request copy, can be freed before
    // delivery.
    const HWND window = context->Window;
    const int kind = context->Kind;
    std::unique_ptr<CGetData> reply = SendServerRequest(*context->Request);
    context.reset();
    // At shutdown the windows are going away: deliver nothing more.
    if (RequestWorkersStopping())
        return;
    if (!reply && awaited) {
        // An awaited request gets a reply built from the exchange's failure status, so its window
        // still hears of the failure.
        ReplyToWindow(window, MissingReply(LastExchangeFailure()), kind);
        return;
    }
    // A failed exchange leaves its failure in the status line.
    const bool answered = reply != nullptr;
    ReplyToWindow(window, std::move(reply), kind);
    if (answered)
        SetStatusText(0, QStringLiteral("完成"));
}

int submitAsync(int kind, HWND window, CSendData &request, bool awaited, const QString &refusalWords)
{
    stopKeepAlive();
    stampRequest(request);
    // The cases are tried in order. A windowed server request from the user-interface thread waits
    // its turn there. Any other server request goes to a worker. Local or non-network requests run
    // here. A network request with any other Route gets a Failed reply, and only when awaited.
    if (NetworkMode() && request.Route == 0 && window && OnUserInterfaceThread()) {
        PadRequest(request);
        ExchangeInTurn(RequestInTurn{kind, window, awaited, refusalWords}, request);
    } else if (NetworkMode() && request.Route == 0) {
        PadRequest(request);
        // The worker gets its own copy of the request, since the caller's request may be gone
        // before the exchange ends.
        auto context = std::make_unique<AsyncRequestContext>();
        context->Request = std::make_unique<CSendData>();
        context->Request->CopyFrom(request);
        context->Window = window;
        context->Kind = kind;
        // std::function needs a copyable callable; the worker alone owns the context.
        auto shared = std::make_shared<std::unique_ptr<AsyncRequestContext>>(std::move(context));
        StartRequestWorker([shared, awaited] { requestThread(std::move(*shared), awaited); });
    } else if (!NetworkMode() || request.Route == 1) {
        std::unique_ptr<CGetData> reply = executeLocally(request);
        // Locally, a missing reply becomes a Failed one only when awaited. With no executor and
        // awaited false, nothing is delivered.
        ReplyToWindow(window, reply || !awaited ? std::move(reply) : MissingReply(ReplyStatus::Failed), kind);
    } else if (awaited) {
        ReplyToWindow(window, MissingReply(ReplyStatus::Failed), kind);
    }
    // The timer is re-armed right after submitting, even while a worker's exchange may still be
    // running.
    restartKeepAlive();
    return 1;
}

} // namespace

void RequestThreadProc(std::unique_ptr<AsyncRequestContext> context)
{
    // A worker started this way is never awaited, so a failed exchange delivers nothing.
    requestThread(std::move(context), false);
}

int SubmitRequest(CGetData &reply, CSendData &request)
{
    // A window's earlier requests take effect first, as they would have on the own database.
    if (NetworkMode() && OnUserInterfaceThread())
        FinishRequestsInTurn();
    stopKeepAlive();
    const int result = RunRequest(request, reply);
    // The tip is sent after RunRequest, so it follows the status report and any undone-write box.
    SendTransactionTip(reply.NoticeText);
    restartKeepAlive();
    return result;
}

int SubmitRequestEx(int kind, HWND window, CSendData &request)
{
    return submitAsync(kind, window, request, false, QString());
}

int SubmitAwaitedRequest(int kind, HWND window, CSendData &request, const QString &refusalWords)
{
    return submitAsync(kind, window, request, true, refusalWords);
}

std::unique_ptr<CGetData> MissingReply(int status)
{
    auto reply = std::make_unique<CGetData>();
    // Succeeded would claim a success, so it becomes Failed. For example, status 7 stays 7 with
    // its table text, while 1 becomes 0.
    reply->Status = status == ReplyStatus::Succeeded ? ReplyStatus::Failed : status;
    reply->Message = ReplyStatusText(reply->Status);
    return reply;
}
