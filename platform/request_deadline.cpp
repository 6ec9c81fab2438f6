/*
 * Keeps each thread's deadline, limit and commit record in thread-local variables. A scope's
 * constructor saves the old values and installs its own, and its destructor puts them back, so
 * scopes nest and must end in reverse order on the thread that made them. The free functions read
 * only the calling thread's values.
 */
#include "platform/request_deadline.h"

namespace platform {

namespace {
thread_local std::chrono::steady_clock::time_point t_deadline = std::chrono::steady_clock::time_point::max();
thread_local int t_limitMs = 0;
thread_local RequestDeadlineScope::Commits *t_commits = nullptr;
} // namespace

RequestDeadlineScope::RequestDeadlineScope(int limitMs)
    : deadline_(limitMs > 0 ? Clock::now() + std::chrono::milliseconds(limitMs) : Clock::time_point::max())
    , limitMs_(limitMs > 0 ? limitMs : 0)
    , previousDeadline_(t_deadline)
    , previousLimitMs_(t_limitMs)
{
    // A scope inside a request (the end of a transaction runs without a
    // limit) keeps counting the request's commits; outside any request an
    // unlimited scope counts none.
    if (t_commits)
        commits_ = std::shared_ptr<Commits>(std::shared_ptr<Commits>(), t_commits);
    else if (limitMs > 0)
        commits_ = std::make_shared<Commits>();
    previousCommits_ = t_commits;
    t_commits = commits_.get();
    t_deadline = deadline_;
    t_limitMs = limitMs_;
}

RequestDeadlineScope::~RequestDeadlineScope()
{
    t_deadline = previousDeadline_;
    t_limitMs = previousLimitMs_;
    t_commits = previousCommits_;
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
    // An unlimited scope nested in a limited one sets the limit to 0, so time is never up inside
    // it.
    return t_limitMs > 0 && std::chrono::steady_clock::now() >= t_deadline;
}

void noteRequestCommitBegins()
{
    if (t_commits)
        t_commits->committing.store(true);
}

void noteRequestCommitEnds(bool stored)
{
    if (!t_commits)
        return;
    if (stored)
        t_commits->committed.store(true);
    t_commits->committing.store(false);
}

bool requestCommitted()
{
    return t_commits && t_commits->committed.load();
}

} // namespace platform
