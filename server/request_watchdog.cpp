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
        Entry entry;
        entry.Connection = std::move(connection);
        entry.Next = deadline;
        entry.GiveUp = giveUp;
        entry.Stuck = std::move(stuck);
        entries_.emplace(id, std::move(entry));
    }
    wake_.notify_all();
    return Watch(this, id);
}

// Once this returns, no interrupt for the request is on its way to a
// connection the next request uses: one under way is waited for (it is the
// request's own, and short), any other is never sent.
void RequestWatchdog::release(std::uint64_t id)
{
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] {
        const auto it = entries_.find(id);
        return it == entries_.end() || !it->second.Interrupting;
    });
    entries_.erase(id);
}

// The interrupts (a cancel on PostgreSQL waits for the server's answer) and
// the owner's calls run outside the mutex that every request's start and end
// take: a slow one keeps no other request waiting. They run one at a time, the
// one due longest first, so that none waits behind the others for long.
void RequestWatchdog::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        std::uint64_t chosen = 0;
        bool ask = false; // the owner's call rather than an interrupt
        for (const auto &[id, entry] : entries_) {
            if (entry.Next < next) {
                next = entry.Next;
                chosen = id;
                ask = false;
            }
            if (entry.Stuck && entry.GiveUp < next) {
                next = entry.GiveUp;
                chosen = id;
                ask = true;
            }
        }
        if (next > now) {
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
            continue;
        }
        Entry &entry = entries_.at(chosen);
        if (!ask) {
            // One at a time, so that a request letting go waits at most for its own.
            entry.Next = now + kAgain;
            entry.Interrupting = true;
            const std::shared_ptr<platform::db::Connection> connection = entry.Connection;
            lock.unlock();
            connection->interrupt();
            lock.lock();
            if (const auto it = entries_.find(chosen); it != entries_.end())
                it->second.Interrupting = false;
            settled_.notify_all();
            continue;
        }
        std::function<bool()> stuck = std::exchange(entry.Stuck, nullptr);
        lock.unlock();
        const bool givenUp = stuck();
        lock.lock();
        if (const auto it = entries_.find(chosen); it != entries_.end()) {
            if (givenUp) {
                // Its session is being ended (or it has let go): a cancel
                // again and again would reach nothing.
                it->second.Next = Clock::time_point::max();
            } else {
                it->second.Stuck = std::move(stuck);
                it->second.GiveUp = Clock::now() + kAgain;
            }
        }
    }
}
