#pragma once

#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace platform {

class MessageTarget;

namespace detail {

// The timers of one window, keyed by the caller's ids, delivering OnTimer(id).
// Lives and dies on the window's thread, inside the window.
class WindowTimers {
public:
    explicit WindowTimers(MessageTarget *owner);
    ~WindowTimers();

    WindowTimers(const WindowTimers &) = delete;
    WindowTimers &operator=(const WindowTimers &) = delete;

    // Starts the timer, or restarts it with the new interval when the id runs already.
    void set(int id, int milliseconds);
    // Stops the timer; false when no timer with this id was running.
    bool kill(int id);
    bool active(int id) const;
    // The period of a running timer in milliseconds; 0 when it does not run.
    int interval(int id) const;

private:
    void fire(int id, QTimer *timer);

    MessageTarget *owner_;
    std::map<int, QTimer *> timers_;
    std::vector<QTimer *> firing_; // timers whose OnTimer is on the stack (nested loops)
    std::shared_ptr<bool> alive_;
};

} // namespace detail
} // namespace platform
