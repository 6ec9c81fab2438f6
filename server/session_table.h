#pragma once

#include "core/login_state.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

// The logins the server has granted, by token. Tokens come from the kernel's
// random source, so a client cannot guess another's; a session unused for longer
// than the idle limit is gone. One user holds at most perUser sessions: a new
// login of that user ends their oldest, never anyone else's. Safe from any thread.
class SessionTable {
public:
    using Clock = std::chrono::steady_clock;

    explicit SessionTable(std::chrono::milliseconds idleLimit, std::size_t capacity = 4096, std::size_t perUser = 16);

    // A new session for the state (its Token is set to the new token); 0 when no
    // random token could be drawn.
    qint32 Open(LoginState state);
    // The session's state, marking it used now; none for an unknown or expired token.
    std::optional<LoginState> Find(qint32 token);
    // Ends a session; false when there was none.
    bool Close(qint32 token);
    std::size_t size() const;

    // Tests move time on by hand.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

private:
    struct Entry {
        LoginState state;
        Clock::time_point lastUsed;
        Clock::time_point opened;
    };
    bool expired(const Entry &entry, Clock::time_point now) const { return now - entry.lastUsed > idleLimit_; }
    void makeRoom(Clock::time_point now);
    void makeRoomFor(const QString &user);

    std::chrono::milliseconds idleLimit_;
    std::size_t capacity_;
    std::size_t perUser_;
    std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
    mutable std::mutex mutex_;
    std::unordered_map<qint32, Entry> sessions_;
};

// A positive token from the kernel's random source; 0 when it gave none.
qint32 RandomToken();
