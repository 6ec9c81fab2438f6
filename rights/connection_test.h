#pragma once

#include "platform/window_types.h"

#include <memory>

// What the login's connection test works on. It reaches the dialog only through
// messages to its handle, which the dialog carries out on the user-interface
// thread; once the dialog is gone they do nothing, so a test that outlives it
// touches none of its windows.
struct ConnectionTestJob {
    HWND Dialog = 0;
};

// The worker: request command 0, its status in the dialog's status line (for a
// network client whose server gave no reply, the failure of the exchange), the
// server settings offered to a network client after a transport failure and one
// more try, then the user names into the dialog's list. Runs on a thread of its own, never
// joined.
void ConnectionTestThread(std::unique_ptr<ConnectionTestJob> job);

// Starts the worker as a request worker (a detached thread that the program's
// shutdown stops and waits for); nothing runs once the workers are stopping.
void StartConnectionTest(std::unique_ptr<ConnectionTestJob> job);

// Workers still running (tests and shutdown wait for 0).
int RunningConnectionTests();

// The messages the worker sends to the dialog.
// wParam 1: the status text with the resize rule, 0: text only; lParam const QString*.
extern const UINT WM_LOGINSTATUSTEXT;
// lParam const QStringList*: the user names to append; the first item is then selected.
extern const UINT WM_LOGINUSERLIST;
// lParam 0: offer the server settings; IDOK when the user changed and stored them.
extern const UINT WM_LOGINSERVERSET;

// The status line's text for a reply status of the connection test.
QString ConnectionStatusText(int status);

// After a request of this thread gave no reply: for a network client whose exchange
// with the server failed, the reply status of that failure (3 to 9); else 0.
int NoServerReplyStatus();
