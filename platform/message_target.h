#pragma once

#include "platform/window_types.h"

#include <memory>

class QObject;

namespace platform {

namespace detail {
class WindowTimers;
}

// The part of a window that receives messages and timers. A receiving window derives
// from its Qt class first and from this mixin second, and passes itself:
//
//     class CMainFrame : public QMainWindow, public platform::MessageTarget {
//     public:
//         CMainFrame() : platform::MessageTarget(this) {}
//         LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
//     };
//
// The order matters: this mixin is destroyed before the QObject, so the window leaves
// the registry (and its timers stop) while the object is still whole, and a message that
// was queued for it is dropped by Qt together with the object.
//
// Handlers run on the thread the object lives on (the user-interface thread for widgets).
class MessageTarget {
public:
    explicit MessageTarget(QObject *self);
    virtual ~MessageTarget();

    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    // This window's handle; never reused after the window is gone.
    HWND hwnd() const { return hwnd_; }
    QObject *messageObject() const { return self_; }

    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(int id);

    // Timers of this window; to be called on the window's thread (see window_timer.h
    // for the handle-addressed forms that work from any thread).
    void SetTimer(int id, int milliseconds);
    bool KillTimer(int id);
    bool hasTimer(int id) const;
    // The period of a running timer in milliseconds; 0 when it does not run.
    int timerInterval(int id) const;

private:
    QObject *self_;
    HWND hwnd_;
    std::unique_ptr<detail::WindowTimers> timers_;
};

} // namespace platform
