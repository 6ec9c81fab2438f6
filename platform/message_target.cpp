/*
 * Registers the window for a handle on construction and owns its timers, forwarding the timer
 * calls to them; the default handlers ignore messages, returning 0, and timers.
 */
#include "platform/message_target.h"

#include "platform/window_registry.h"
#include "platform/window_timers.h"

namespace platform {

// Members are set in declaration order, so the handle exists before the timers, which are given
// this window.
MessageTarget::MessageTarget(QObject *self)
    : self_(self)
    , hwnd_(detail::registerWindow(this, self))
    , timers_(std::make_unique<detail::WindowTimers>(this))
{
}

MessageTarget::~MessageTarget()
{
    // Leave the registry first: from here on no sender reaches this window.
    detail::unregisterWindow(hwnd_);
    timers_.reset();
}

LRESULT MessageTarget::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void MessageTarget::OnTimer(int)
{
}

void MessageTarget::SetTimer(int id, int milliseconds)
{
    timers_->set(id, milliseconds);
}

bool MessageTarget::KillTimer(int id)
{
    return timers_->kill(id);
}

bool MessageTarget::hasTimer(int id) const
{
    return timers_->active(id);
}

int MessageTarget::timerInterval(int id) const
{
    return timers_->interval(id);
}

} // namespace platform
