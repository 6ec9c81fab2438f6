#pragma once

#include "platform/message_box.h"
#include "platform/window_types.h"

#include <QString>

#include <memory>

class CGetData;
class CSendData;

// The two ways every data operation of the client is submitted. Both stamp the login
// token on the request and fill the user's name, group code and parent group code
// into its SQL text; then, in network mode, a request with Route 0 goes to the
// application server, Route 1 runs locally and any other Route gets no reply; outside
// network mode every request runs on the local executor.

// A reply saying the login expired: the user is told to log in again, in a
// "警告" box of `type`. True when the reply said so (the caller then drops it).
bool WarnIfTokenExpired(QWidget *owner, const CGetData &reply, UINT type = platform::MB_OK);

// Keep-alive timer of the main window, stopped during each network submission and
// re-armed after it.
constexpr int kKeepAliveTimerId = 886;
constexpr int kKeepAliveInterval = 180000;

// Synchronous: 1 when a reply came and its status is not 2; the reply's fields are
// then copied into `reply` (a status 0 reply also gives 1: callers test Status).
// 0 when there was no reply (reply untouched) or the login expired (status 2, after a
// warning box). The request is modified (token, SQL text, padding) and stays the caller's:
// the login's words "CurUser()" and its kin are replaced in its SQL text, unless
// the caller filled them already (IdentityFilled).
int SubmitRequest(CGetData &reply, CSendData &request);

// Asynchronous: always 1. The reply, if any, reaches the window as WM_SOCKETRET with
// wParam kind and lParam the CGetData*, which lives until the handler returns. Local
// requests are answered before this returns; so are a window's network requests sent
// from the user-interface thread, each in its turn (core/requests_in_turn.h), while
// the program waits without taking user input. Network requests of other threads, or
// without a window, are answered from a worker thread of their own. None is answered
// when the window is gone or the exchange failed.
int SubmitRequestEx(int kind, HWND window, CSendData &request);

// A stored write whose commit left something undone (its messages not queued,
// its reply cut by the budget) is answered status 1 with words beginning
// "数据已保存;": they are shown in a box, whichever window made the write and
// whatever it says of a success. Every reply passes here: a synchronous one
// before its caller's own words, an asynchronous one after its window's.
void SayWhatAStoredWriteLeftUndone(const CGetData &reply);

// Sends a non-empty reminder text to the main window as WM_TRANSACTIONTIP (wParam 0,
// lParam a QString* valid during the call).
void SendTransactionTip(const QString &text);

// The common end of every asynchronous request: forwards the reminder text, hands the
// reply to the window while it exists, then frees the reply.
void ReplyToWindow(HWND window, std::unique_ptr<CGetData> reply, int kind);

// The reply's status in the status line, a box for a failure with a message, and the
// text to the debug window while debugging is on.
void ReportRequestStatus(const CGetData &reply);

// What a worker thread of an asynchronous network request owns.
struct AsyncRequestContext {
    std::unique_ptr<CSendData> Request;
    HWND Window = 0;
    int Kind = 0;
};

// The worker's body: exchange, deliver, report "完成"; a failed exchange leaves its
// failure text in the status line instead.
void RequestThreadProc(std::unique_ptr<AsyncRequestContext> context);
