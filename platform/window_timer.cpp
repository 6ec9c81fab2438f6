/*
 * Sets and kills a window's timers by handle through dispatchToWindow, either at once on the
 * window's thread or queued to it. The target overloads use the target's handle and give false for
 * a null target.
 */
#include "platform/window_timer.h"

#include "platform/message_target.h"

#include <memory>

namespace platform {

bool SetTimer(HWND hwnd, int id, int milliseconds)
{
    return detail::dispatchToWindow(
               hwnd, [id, milliseconds](MessageTarget *target) { target->SetTimer(id, milliseconds); }, true)
           != detail::Dispatch::Gone;
}

bool KillTimer(HWND hwnd, int id)
{
    // Shared because a queued call may write it after this returns. Only a direct run gives
    // KillTimer's real answer; a queued one counts as true, and a gone window as false.
    auto killed = std::make_shared<bool>(true);
    const detail::Dispatch how = detail::dispatchToWindow(
        hwnd, [id, killed](MessageTarget *target) { *killed = target->KillTimer(id); }, true);
    return how == detail::Dispatch::Direct ? *killed : how == detail::Dispatch::Queued;
}

bool SetTimer(MessageTarget *target, int id, int milliseconds)
{
    return target && SetTimer(target->hwnd(), id, milliseconds);
}

bool KillTimer(MessageTarget *target, int id)
{
    return target && KillTimer(target->hwnd(), id);
}

} // namespace platform
