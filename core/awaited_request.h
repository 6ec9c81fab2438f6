#pragma once

#include "platform/window_types.h"

#include <QString>

#include <memory>

class CGetData;
class CSendData;

// Asynchronous as SubmitRequestEx, for a request whose sender waits for its answer
// before it lets the user repeat it (a save, a delete, an upload): the window always
// hears back. A network exchange that fails, or a request nothing runs, answers
// with a reply of the failure's status (ReplyStatus) and its text as the message,
// instead of leaving the sender waiting for good. When the window is gone by the
// time a refusal comes, `refusalWords` and the reply's reason are said under the
// main window. Always 1.
int SubmitAwaitedRequest(int kind, HWND window, CSendData &request, const QString &refusalWords = QString());

// The reply an awaited request answers with when none came: the status of the
// failure (0 "请求数据失败" for a success that is none) and its text as the message.
std::unique_ptr<CGetData> MissingReply(int status);
