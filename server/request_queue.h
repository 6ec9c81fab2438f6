#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

// Whom a queued request or file transfer runs for; Session 0: nobody's (the
// user list, logins, logouts, unknown tokens: quick, and counted by no one).
struct QueueOwner {
    qint32 Session = 0;
    QString User;
};

// Work waiting for a thread, shared fairly between users. A session, and a
// user, has at most `perOwner` items running at once; the rest wait their
// turn without holding a thread. A freed thread takes, among the items that
// may run, one of the user with the fewest running (a user with nothing
// running first), among those the user served longest ago, then the oldest:
// users take turns, so a newcomer waits about one item's time however many
// others have queued. A thread kept for newcomers takes only items of users
// with nothing running (and nobody's): however many users fill the other
// threads with slow items, a newcomer finds one at once.
template <class Item>
class FairQueue {
public:
    using Owner = QueueOwner;

    explicit FairQueue(int perOwner) : perOwner_(perOwner > 0 ? perOwner : 1) {}

    void Push(Item item, Owner owner)
    {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            waiting_.push_back({std::move(item), std::move(owner)});
        }
        // Not every waiting thread may take it (see Take).
        wake_.notify_all();
    }

    // Waits for an item that may run now (with `newcomersOnly`, only one of a
    // newcomer); none once the queue stops. Its owner counts it as running
    // until Done.
    std::optional<std::pair<Item, Owner>> Take(bool newcomersOnly = false)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopping_)
                return std::nullopt;
            auto chosen = waiting_.end();
            std::tuple<int, quint64> best;
            for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
                if (!mayRun(it->second) || (newcomersOnly && !newcomer(it->second)))
                    continue;
                const std::tuple<int, quint64> rank = rankOf(it->second);
                if (chosen == waiting_.end() || rank < best) {
                    chosen = it;
                    best = rank;
                }
            }
            if (chosen != waiting_.end()) {
                std::pair<Item, Owner> taken = std::move(*chosen);
                waiting_.erase(chosen);
                if (taken.second.Session != 0) {
                    ++sessions_[taken.second.Session];
                    User &user = users_[taken.second.User];
                    ++user.Running;
                    user.Served = ++turns_;
                }
                // Another item behind this one may be free to run as well.
                if (!waiting_.empty())
                    wake_.notify_all();
                return taken;
            }
            wake_.wait(lock);
        }
    }

    void Done(const Owner &owner)
    {
        if (owner.Session == 0)
            return;
        {
            std::lock_guard lock(mutex_);
            if (--sessions_[owner.Session] <= 0)
                sessions_.erase(owner.Session);
            if (--users_[owner.User].Running <= 0)
                users_.erase(owner.User);
        }
        // An item of this owner that waited may run now, whichever thread is free.
        wake_.notify_all();
    }

    // Wakes every waiting thread with nothing; later Pushes are dropped.
    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        waiting_.clear();
    }

private:
    struct User {
        int Running = 0;
        quint64 Served = 0; // the turn its latest item was taken at
    };

    bool mayRun(const Owner &owner) const
    {
        if (owner.Session == 0)
            return true;
        const auto session = sessions_.find(owner.Session);
        const auto user = users_.find(owner.User);
        return (session == sessions_.end() || session->second < perOwner_)
               && (user == users_.end() || user->second.Running < perOwner_);
    }

    // Nobody's, or of a user with nothing running.
    bool newcomer(const Owner &owner) const
    {
        return owner.Session == 0 || users_.find(owner.User) == users_.end();
    }

    // Lower goes first; among equals the older item, as the scan keeps the first.
    std::tuple<int, quint64> rankOf(const Owner &owner) const
    {
        if (owner.Session == 0)
            return {0, 0};
        const auto user = users_.find(owner.User);
        return user == users_.end() ? std::tuple<int, quint64>{0, 0}
                                    : std::tuple<int, quint64>{user->second.Running, user->second.Served};
    }

    const int perOwner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<Item, Owner>> waiting_;
    std::map<qint32, int> sessions_;
    std::map<QString, User> users_;
    quint64 turns_ = 0;
    bool stopping_ = false;
};
