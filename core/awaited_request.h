#pragma once

#include "platform/window_types.h"

class CSendData;

// Asynchronous as SubmitRequestEx, for a request whose sender waits for its answer
// before it lets the user repeat it (a save, a delete, an upload): the window always
// hears back. A network exchange that fails, or a request nothing runs, answers
// with a reply of the failure's status (ReplyStatus) and its text as the message,
// instead of leaving the sender waiting for good. Always 1.
int SubmitAwaitedRequest(int kind, HWND window, CSendData &request);
