/*
 * Delivers window messages to a window's OnMessage through detail::dispatchToWindow. PostMessage
 * only queues the call. SendMessage gives the queued call a SendCompletion that shares a
 * PendingSend with the sender, so the sender waits on its semaphore until the handler has
 * returned. It also wakes if the call is destroyed without running, and then returns 0.
 */
#include "platform/window_message.h"

#include "platform/message_target.h"

#include <QSemaphore>

#include <memory>

namespace platform {

namespace {

// The waiting side of a cross-thread send.
struct PendingSend {
    QSemaphore done;
    LRESULT result = 0;
};

// Travels with the queued call. Whatever happens to the call (run, or dropped with a
// destroyed window), the last copy's end wakes the sender.
class SendCompletion {
public:
    explicit SendCompletion(std::shared_ptr<PendingSend> pending)
        : pending_(std::move(pending))
    {
    }
    // A call dropped without running still releases the sender, with 0 as the result.
    ~SendCompletion() { finish(0); }
    SendCompletion(const SendCompletion &) = delete;
    SendCompletion &operator=(const SendCompletion &) = delete;

    // Releases the semaphore only once: pending_ is cleared, so the destructor's later call does
    // nothing.
    void finish(LRESULT result)
    {
        if (!pending_)
            return;
        pending_->result = result;
        pending_->done.release();
        pending_.reset();
    }

private:
    std::shared_ptr<PendingSend> pending_;
};

} // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto pending = std::make_shared<PendingSend>();
    // Shared, so that every copy of the lambda holds the same completion; the sender is woken when
    // the handler finishes or the last copy ends.
    auto completion = std::make_shared<SendCompletion>(pending);
    const detail::Dispatch how = detail::dispatchToWindow(
        hwnd,
        [completion, msg, wParam, lParam](MessageTarget *target) {
            completion->finish(target->OnMessage(msg, wParam, lParam));
        },
        true);
    // The sender lets go of its own reference before waiting. Otherwise a dropped call could never
    // end the last copy, and the acquire below would wait forever.
    completion.reset();
    // Only a queued call is waited for; in any other outcome result holds the handler's value or
    // stays 0.
    if (how == detail::Dispatch::Queued)
        pending->done.acquire();
    return pending->result;
}

LRESULT SendMessage(const QObject *target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(hwndOf(target), msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return detail::dispatchToWindow(
               hwnd,
               [msg, wParam, lParam](MessageTarget *target) { target->OnMessage(msg, wParam, lParam); },
               false)
           == detail::Dispatch::Queued;
}

bool PostMessage(const QObject *target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(hwndOf(target), msg, wParam, lParam);
}

} // namespace platform
