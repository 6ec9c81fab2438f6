#pragma once

#include "server/connection_loop.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

// Whole requests waiting for a worker, in the order they arrived. A worker
// takes the first one whose session, and whose user, has fewer than
// `perOwner` requests running: a session or user that sends many at once
// gets that many workers, and the rest of its requests wait their turn
// without holding a worker, while other users' requests go past them.
// Requests without a session (the user list, logins, unknown tokens) are
// quick and not counted.
class RequestQueue {
public:
    // Whom a request runs for; Session 0: nobody's.
    struct Owner {
        qint32 Session = 0;
        QString User;
    };

    explicit RequestQueue(int perOwner) : perOwner_(perOwner > 0 ? perOwner : 1) {}

    void Push(ConnectionLoop::Job job, Owner owner);
    // Waits for a request that may run now; none once the queue stops. Its
    // owner counts it as running until Done.
    std::optional<std::pair<ConnectionLoop::Job, Owner>> Take();
    void Done(const Owner &owner);
    // Wakes every waiting worker with nothing; later Pushes are dropped.
    void Stop();
    void Clear();

private:
    bool mayRun(const Owner &owner) const;

    const int perOwner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<ConnectionLoop::Job, Owner>> waiting_;
    std::map<qint32, int> sessions_;
    std::map<QString, int> users_;
    bool stopping_ = false;
};
