#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// Slows whoever keeps failing: after `freeFailures` failures in a row under
// one key (an address, a user at an address), each further failure shuts the
// key out for a while, one second doubling up to a minute. While shut out,
// the key's attempts are refused before anything is checked, so guessing
// goes no faster than the wait allows. Safe from any thread.
class FailureThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit FailureThrottle(int freeFailures) : free_(freeFailures) {}

    bool Blocked(const QString &key, Clock::time_point now = Clock::now()) const;
    void Failed(const QString &key, Clock::time_point now = Clock::now());
    void Succeeded(const QString &key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point blockedUntil;
        Clock::time_point last;
    };

    const int free_;
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};
