#include "server/request_watchdog.h"

#include "platform/db/connection.h"

#include <utility>

namespace {

// How often a request past its time is interrupted again.
constexpr auto kAgain = std::chrono::milliseconds(200);

} // namespace

RequestWatchdog::RequestWatchdog()
    : thread_([this] { run(); })
{
}

RequestWatchdog::~RequestWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

RequestWatchdog::Watch::~Watch()
{
    if (dog_)
        dog_->release(id_);
}

RequestWatchdog::Watch RequestWatchdog::watch(std::shared_ptr<platform::db::Connection> connection,
                                              Clock::time_point deadline, Clock::time_point giveUp,
                                              std::function<bool()> stuck)
{
    if (!connection || deadline == Clock::time_point::max())
        return Watch();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        entries_.emplace(id, Entry{std::move(connection), deadline, giveUp, std::move(stuck)});
    }
    wake_.notify_all();
    return Watch(this, id);
}

// Taken under the mutex that the interrupts run under: once this returns, no
// interrupt for the request is on its way to a connection the next request uses.
void RequestWatchdog::release(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

void RequestWatchdog::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Clock::time_point next = Clock::time_point::max();
        const Clock::time_point now = Clock::now();
        for (auto &[id, entry] : entries_) {
            if (entry.Next <= now) {
                entry.Connection->interrupt();
                entry.Next = now + kAgain;
            }
            if (entry.Stuck && entry.GiveUp <= now) {
                if (entry.Stuck())
                    entry.Stuck = nullptr;
                else
                    entry.GiveUp = now + kAgain;
            }
            next = std::min(next, entry.Next);
            if (entry.Stuck)
                next = std::min(next, entry.GiveUp);
        }
        if (next == Clock::time_point::max())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, next);
    }
}
