#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace platform {

// The time one request of the application server may take, all its
// statements and script evaluations together. While a scope lives on a
// thread, the database layer refuses that thread's statements once the time
// is up (and stops the one running then), and script evaluations end by then.
// Outside any scope there is no limit.
class RequestDeadlineScope {
public:
    using Clock = std::chrono::steady_clock;

    // How far the request's writes have come, for whoever answers for it
    // from another thread: a request whose data is stored is answered with
    // its result, whenever that comes.
    struct Commits {
        std::atomic<bool> committing{false}; // a transaction's end is under way
        std::atomic<bool> committed{false};  // some write of the request is stored
    };

    // limitMs 0 or less: no limit.
    explicit RequestDeadlineScope(int limitMs);
    ~RequestDeadlineScope();
    RequestDeadlineScope(const RequestDeadlineScope &) = delete;
    RequestDeadlineScope &operator=(const RequestDeadlineScope &) = delete;

    Clock::time_point deadline() const { return deadline_; }
    // Shared by the scopes nested in this one: a commit in any of them is the
    // request's. Null for an unlimited scope outside any request.
    const std::shared_ptr<Commits> &commits() const { return commits_; }

private:
    Clock::time_point deadline_;
    std::shared_ptr<Commits> commits_;
    int limitMs_;
    Clock::time_point previousDeadline_;
    int previousLimitMs_;
    Commits *previousCommits_ = nullptr;
};

// The calling thread's request deadline; time_point::max() without one.
std::chrono::steady_clock::time_point requestDeadline();
// Its limit in milliseconds; 0 without one.
int requestLimitMs();
// Whether the calling thread's request has run out of time.
bool requestTimeIsUp();

// The database layer says when the calling thread's request begins to commit
// and whether the commit stored its writes (a statement outside any
// transaction that wrote counts as committed once it succeeded).
void noteRequestCommitBegins();
void noteRequestCommitEnds(bool stored);
// Whether some write of the calling thread's request is stored.
bool requestCommitted();

} // namespace platform
