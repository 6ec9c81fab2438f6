#pragma once

#include <chrono>

namespace platform {

// The time one request of the application server may take, all its
// statements and script evaluations together. While a scope lives on a
// thread, the database layer refuses that thread's statements once the time
// is up (and stops the one running then), and script evaluations end by then.
// Outside any scope there is no limit.
class RequestDeadlineScope {
public:
    using Clock = std::chrono::steady_clock;

    // limitMs 0 or less: no limit.
    explicit RequestDeadlineScope(int limitMs);
    ~RequestDeadlineScope();
    RequestDeadlineScope(const RequestDeadlineScope &) = delete;
    RequestDeadlineScope &operator=(const RequestDeadlineScope &) = delete;

    Clock::time_point deadline() const { return deadline_; }

private:
    Clock::time_point deadline_;
    int limitMs_;
    Clock::time_point previousDeadline_;
    int previousLimitMs_;
};

// The calling thread's request deadline; time_point::max() without one.
std::chrono::steady_clock::time_point requestDeadline();
// Its limit in milliseconds; 0 without one.
int requestLimitMs();
// Whether the calling thread's request has run out of time.
bool requestTimeIsUp();

} // namespace platform
