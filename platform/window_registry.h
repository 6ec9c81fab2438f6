#pragma once

#include "platform/window_types.h"

#include <functional>

class QObject;

namespace platform {

class MessageTarget;

// Whether a window with this handle still exists. Safe from any thread.
bool IsWindow(HWND hwnd);

// The handle of an object that is a message target, else 0.
HWND hwndOf(const QObject *object);

namespace detail {

HWND registerWindow(MessageTarget *target, QObject *object);
void unregisterWindow(HWND hwnd);

enum class Dispatch { Gone, Direct, Queued };

// Runs `work` with the window's target on the window's thread: at once when the caller
// is on that thread and `direct` is allowed, else queued to the window's object. Queued
// work finds the window again on arrival and is dropped (destroyed unrun) when it is gone.
Dispatch dispatchToWindow(HWND hwnd, std::function<void(MessageTarget *)> work, bool direct);

} // namespace detail
} // namespace platform
