#pragma once

#include "platform/window_types.h"

#include <QString>

class CSendData;

// The requests a window of a network client sends from the user-interface thread
// take effect in the order they were made, each before the next one starts, as on
// the own database, where a request has been answered when its submission returns:
// a request goes to the server only once every earlier one has been handed to its
// window, and its submission waits for its own reply (RequestWait: no user input
// meanwhile, a busy cursor, after a moment a line saying what it waits for) and
// hands it over before it returns. Other threads' requests keep a worker of their
// own and are answered when they come.

struct RequestInTurn {
    int Kind = 0;
    HWND Window = 0;
    // The window always hears back: a failed exchange answers with a reply of
    // the failure's status. Otherwise a failure is left in the status line.
    bool Awaited = false;
    // Said with the reply's reason when the window is gone by the time a refusal
    // comes, so that no refusal of a write passes unsaid.
    QString RefusalWords;
};

// Whether the caller runs on the user-interface thread (the application's).
bool OnUserInterfaceThread();

// Sends the request, stamped and padded for the server, in its turn and returns
// once its reply has been handed to the window (or dropped: the window is gone
// and nothing needs saying, or the program is ending).
void ExchangeInTurn(const RequestInTurn &turn, const CSendData &request);

// Hands every reply still due to its window first, waiting for it as above; a
// request that is not sent in turn (a synchronous one) calls it before it goes.
void FinishRequestsInTurn();

// The words the waiting line gives for the request ("保存数据", "读取数据", ...).
QString WaitWords(const CSendData &request);
