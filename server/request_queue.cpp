/*
 * Shares worker threads among queued jobs. Push appends a job, and Take hands out the oldest job
 * whose owner is under its limits. Between Take and Done, that job counts against both its session
 * and its user. Every owner with Session 0 skips all counting, so Done must get the same owner
 * that Take returned.
 */
#include "server/request_queue.h"

// A job may run only while both its session's count and its user's count are below perOwner_. An
// absent entry means nothing is running for that owner.
bool RequestQueue::mayRun(const Owner &owner) const
{
    if (owner.Session == 0)
        return true;
    const auto session = sessions_.find(owner.Session);
    const auto user = users_.find(owner.User);
    return (session == sessions_.end() || session->second < perOwner_)
           && (user == users_.end() || user->second < perOwner_);
}

void RequestQueue::Push(ConnectionLoop::Job job, Owner owner)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        // Pushes made after Stop are dropped silently.
        waiting_.emplace_back(std::move(job), std::move(owner));
    }
    wake_.notify_one();
}

std::optional<std::pair<ConnectionLoop::Job, RequestQueue::Owner>> RequestQueue::Take()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_)
            return std::nullopt;
        // Jobs are scanned from the front, so a job blocked by its owner's limit is passed over,
        // not waited on, and jobs behind it can still run.
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (!mayRun(it->second))
                continue;
            std::pair<ConnectionLoop::Job, Owner> taken = std::move(*it);
            waiting_.erase(it);
            // Only counted owners get entries in sessions_ and users_, matching the early return
            // in Done.
            if (taken.second.Session != 0) {
                ++sessions_[taken.second.Session];
                ++users_[taken.second.User];
            }
            // Another request behind this one may be free to run as well.
            if (!waiting_.empty())
                wake_.notify_one();
            return taken;
        }
        // Every wake goes back through the stop check and a full rescan, so spurious wakeups are
        // harmless.
        wake_.wait(lock);
    }
}

void RequestQueue::Done(const Owner &owner)
{
    if (owner.Session == 0)
        return;
    {
        std::lock_guard lock(mutex_);
        // An entry is erased once its count reaches zero, so the maps only hold owners with
        // running jobs.
        if (--sessions_[owner.Session] <= 0)
            sessions_.erase(owner.Session);
        if (--users_[owner.User] <= 0)
            users_.erase(owner.User);
    }
    // A request of this owner that waited may run now, whichever worker is free.
    wake_.notify_all();
}

void RequestQueue::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

// Drops waiting jobs only; counts for jobs already taken stay until their Done.
void RequestQueue::Clear()
{
    std::lock_guard lock(mutex_);
    waiting_.clear();
}
