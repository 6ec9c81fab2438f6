#pragma once

#include "core/login_state.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <QString>

// The logins the server has granted, by token. Tokens come from the kernel's
// random source, so a client cannot guess another's; a session unused for longer
// than the idle limit is gone. One user holds at most perUser sessions: a new
// login of that user ends their oldest, never anyone else's. Users are told apart
// by the key the login gives (the user's row), not by the name as sent. The
// tokens the table itself ended (logout, expiry, a newer login, room for
// others) are remembered for a while, so that a client still sending one is
// told its login ended rather than taken for a guesser. Safe from any thread.
class SessionTable {
public:
    using Clock = std::chrono::steady_clock;

    // A live session: the login's state, whose user it is, where it logged in from.
    struct Session {
        LoginState State;
        QString UserKey;
        QString Peer;
    };

    explicit SessionTable(std::chrono::milliseconds idleLimit, std::size_t capacity = 4096, std::size_t perUser = 16);

    // A new session for the state (its Token is set to the new token); 0 when no
    // random token could be drawn. An empty user key counts the user by name.
    qint32 Open(LoginState state, const QString &userKey = QString(), const QString &peer = QString());
    // The session's state, marking it used now; none for an unknown or expired token.
    std::optional<LoginState> Find(qint32 token);
    std::optional<Session> FindSession(qint32 token);
    // Whether the token was a session this table ended.
    bool Ended(qint32 token) const;
    // Ends a session; false when there was none.
    bool Close(qint32 token);
    std::size_t size() const;

    // Tests move time on by hand.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

private:
    struct Entry {
        Session session;
        Clock::time_point lastUsed;
        Clock::time_point opened;
    };
    bool expired(const Entry &entry, Clock::time_point now) const { return now - entry.lastUsed > idleLimit_; }
    void makeRoom(Clock::time_point now);
    void makeRoomFor(const QString &userKey);
    // Forgets the session and remembers its token as ended.
    void end(std::unordered_map<qint32, Entry>::iterator it);

    std::chrono::milliseconds idleLimit_;
    std::size_t capacity_;
    std::size_t perUser_;
    std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
    mutable std::mutex mutex_;
    std::unordered_map<qint32, Entry> sessions_;
    std::unordered_set<qint32> ended_;
    std::deque<qint32> endedOrder_; // the oldest ended token first
};

// A positive token from the kernel's random source; 0 when it gave none.
qint32 RandomToken();
