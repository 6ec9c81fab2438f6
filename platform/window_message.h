#pragma once

#include "platform/window_registry.h"
#include "platform/window_types.h"

class QObject;

namespace platform {

// Runs the window's OnMessage and returns its result. From the window's own thread the
// call is direct; from any other thread it waits until the handler has returned on the
// window's thread, so pointers passed in wParam/lParam stay valid for the call. A window
// that does not exist, or is destroyed before the call ran, gives 0 and runs nothing.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(const QObject *target, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Queues the message for the window's thread and returns at once; true when it was
// queued. Messages posted to one window arrive in the order they were posted; a window
// destroyed before arrival drops them.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessage(const QObject *target, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

} // namespace platform
