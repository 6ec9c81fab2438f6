#include "platform/request_deadline.h"

namespace platform {

namespace {
thread_local std::chrono::steady_clock::time_point t_deadline = std::chrono::steady_clock::time_point::max();
thread_local int t_limitMs = 0;
} // namespace

RequestDeadlineScope::RequestDeadlineScope(int limitMs)
    : deadline_(limitMs > 0 ? Clock::now() + std::chrono::milliseconds(limitMs) : Clock::time_point::max())
    , limitMs_(limitMs > 0 ? limitMs : 0)
    , previousDeadline_(t_deadline)
    , previousLimitMs_(t_limitMs)
{
    t_deadline = deadline_;
    t_limitMs = limitMs_;
}

RequestDeadlineScope::~RequestDeadlineScope()
{
    t_deadline = previousDeadline_;
    t_limitMs = previousLimitMs_;
}

std::chrono::steady_clock::time_point requestDeadline()
{
    return t_deadline;
}

int requestLimitMs()
{
    return t_limitMs;
}

bool requestTimeIsUp()
{
    return t_limitMs > 0 && std::chrono::steady_clock::now() >= t_deadline;
}

} // namespace platform
