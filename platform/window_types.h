#pragma once

#include <QtGlobal>

namespace platform {

// The integer types of window messages, sized like their Win32 namesakes so that a
// pointer fits into a WPARAM or LPARAM.
using UINT = unsigned int;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

// A window's handle: a number given to one message target and never given again.
// 0 names no window.
using HWND = quint64;

} // namespace platform

// The message types are spelled the Windows way throughout the program.
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;
