#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::db {
class Connection;
}

// Stops what a request runs on its database connection once the request's
// time is up: the engine ends the statement running then (SQLite watches the
// time itself; PostgreSQL gets a cancel request), and the request's later
// statements are refused by the database layer (platform::RequestDeadlineScope).
// Until the request lets go, its connection is interrupted again now and then,
// so a statement that started just before the time ran out is caught too. A
// request that still has not let go a grace after its time was stuck in a
// call that answers no interrupt: its owner is told (see watch()), and once
// the owner has given it up it is interrupted no more. Interrupts and the
// owner's calls never hold up the start or the end of another request.
class RequestWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    RequestWatchdog();
    ~RequestWatchdog();
    RequestWatchdog(const RequestWatchdog &) = delete;
    RequestWatchdog &operator=(const RequestWatchdog &) = delete;

    // While it lives, the connection is watched; once it is gone no interrupt
    // reaches the connection on the request's behalf any more.
    class Watch {
    public:
        Watch() = default;
        Watch(RequestWatchdog *dog, std::uint64_t id) : dog_(dog), id_(id) {}
        ~Watch();
        Watch(Watch &&other) noexcept : dog_(std::exchange(other.dog_, nullptr)), id_(other.id_) {}
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;
        Watch &operator=(Watch &&) = delete;

    private:
        RequestWatchdog *dog_ = nullptr;
        std::uint64_t id_ = 0;
    };

    // Nothing is watched for a deadline of time_point::max(). `stuck` runs
    // on the watchdog's thread when the request still holds on at `giveUp`,
    // and again a little later for as long as it answers false; it answers
    // true once the request is given up (its session being ended) or has
    // let go. It must not wait for the request.
    Watch watch(std::shared_ptr<platform::db::Connection> connection, Clock::time_point deadline,
                Clock::time_point giveUp = Clock::time_point::max(), std::function<bool()> stuck = {});

private:
    struct Entry {
        std::shared_ptr<platform::db::Connection> Connection;
        Clock::time_point Next; // the next interrupt
        Clock::time_point GiveUp;
        std::function<bool()> Stuck;
        bool Interrupting = false; // an interrupt is on its way, outside the mutex
    };
    void run();
    void release(std::uint64_t id);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_; // an interrupt under way has ended
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t nextId_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};
