/*
 * Keeps, per key and under one mutex, a failure count, the time of the last failure and a
 * blocked-until time. Failed counts and sets the block, Blocked only reads it, and Succeeded
 * forgets the key entirely.
 */
#include "server/failure_throttle.h"

#include <algorithm>

namespace {

constexpr auto kLongestWait = std::chrono::seconds(60);
// A key that failed nothing for this long starts afresh.
constexpr auto kForgetAfter = std::chrono::minutes(15);
// Entries kept before forgotten ones are swept out.
constexpr qsizetype kSweepAt = 10000;

} // namespace

bool FailureThrottle::Blocked(const QString &key, Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(key);
    return it != entries_.constEnd() && now < it->blockedUntil;
}

void FailureThrottle::Failed(const QString &key, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    // The sweep runs only from Failed and only at 10000 entries, dropping keys idle for over 15
    // minutes; live keys are never removed, so the table can grow past that size.
    if (entries_.size() >= kSweepAt)
        entries_.removeIf([&](const auto &item) { return now - item.value().last > kForgetAfter; });
    Entry &entry = entries_[key];
    if (now - entry.last > kForgetAfter)
        entry.failures = 0;
    entry.last = now;
    if (++entry.failures <= free_)
        return;
    // With free_ = 3, the 4th failure gives 0 doublings (1 s), the 5th gives 2 s, and the 10th
    // gives the cap of 6 doublings (64 s), which is then cut to 60 s.
    const int doublings = std::min(entry.failures - free_ - 1, 6);
    entry.blockedUntil = now + std::min<Clock::duration>(std::chrono::seconds(1) * (1 << doublings), kLongestWait);
}

void FailureThrottle::Succeeded(const QString &key)
{
    std::lock_guard lock(mutex_);
    entries_.remove(key);
}
