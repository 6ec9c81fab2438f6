#pragma once

#include "platform/window_registry.h"
#include "platform/window_types.h"

namespace platform {

class MessageTarget;

// Timers with ids chosen by the caller, one set per window, delivered as OnTimer(id) on
// the window's thread every `milliseconds` (at least 10) until killed. Setting an id that
// runs restarts it with the new interval; a window's timers end with the window.
// From another thread the change is queued to the window's thread. Both return false
// when the window does not exist; KillTimer on the window's own thread also when no
// timer with that id was running.
bool SetTimer(HWND hwnd, int id, int milliseconds);
bool KillTimer(HWND hwnd, int id);
bool SetTimer(MessageTarget *target, int id, int milliseconds);
bool KillTimer(MessageTarget *target, int id);

} // namespace platform
