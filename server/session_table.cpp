/*
 * Holds the server's logins behind one mutex, keyed by random positive 32-bit tokens. Open makes
 * room first: it ends the user's oldest session when the user already holds perUser sessions. When
 * the table is full it also ends the expired sessions and then the least recently used one.
 * FindSession refreshes lastUsed and ends a session it finds expired. Ended tokens, up to 65536 of
 * them, are remembered so Ended can tell a finished session from a token never issued.
 */
#include "server/session_table.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

namespace {

// A token is drawn again when it is in use; a random source this poor means
// something is wrong, not bad luck.
constexpr int kDraws = 16;

// Ended tokens remembered; the oldest is forgotten first.
constexpr std::size_t kEndedKept = 1 << 16;

} // namespace

// Returns 0 when no token can be drawn, which Open passes on. A short read or EINTR counts as a
// draw and is retried, and any other error gives up at once. The mask clears the sign bit, so
// 0xFFFFFFFF becomes 0x7FFFFFFF, while 0x80000000 becomes 0 and is drawn again.
qint32 RandomToken()
{
    quint32 bits = 0;
    for (int i = 0; i < kDraws; ++i) {
        const ssize_t n = ::getrandom(&bits, sizeof bits, 0);
        if (n == ssize_t(sizeof bits)) {
            // The wire field is a signed 32-bit integer; -1 and 0 mean "no login".
            const qint32 token = qint32(bits & 0x7fffffffu);
            if (token > 0)
                return token;
        } else if (n < 0 && errno != EINTR) {
            return 0;
        }
    }
    return 0;
}

SessionTable::SessionTable(std::chrono::milliseconds idleLimit, std::size_t capacity, std::size_t perUser)
    : idleLimit_(idleLimit)
    , capacity_(std::max<std::size_t>(capacity, 1))
    , perUser_(std::max<std::size_t>(perUser, 1))
{
}

// A token already in ended_ is not queued a second time. Once more than kEndedKept are held, the
// earliest recorded token is forgotten.
void SessionTable::end(std::unordered_map<qint32, Entry>::iterator it)
{
    const qint32 token = it->first;
    sessions_.erase(it);
    if (ended_.insert(token).second)
        endedOrder_.push_back(token);
    while (endedOrder_.size() > kEndedKept) {
        ended_.erase(endedOrder_.front());
        endedOrder_.pop_front();
    }
}

// Scans every session for this user key and compares by when each was opened, not last used.
// Because perUser_ is at least 1, held >= perUser_ means at least one match was found, so oldest
// is valid.
void SessionTable::makeRoomFor(const QString &userKey)
{
    std::size_t held = 0;
    auto oldest = sessions_.end();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if (it->second.session.UserKey != userKey)
            continue;
        ++held;
        if (oldest == sessions_.end() || it->second.opened < oldest->second.opened)
            oldest = it;
    }
    if (held >= perUser_)
        end(oldest);
}

void SessionTable::makeRoom(Clock::time_point now)
{
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // next is saved first because end erases it, which invalidates it.
        const auto next = std::next(it);
        if (expired(it->second, now))
            end(it);
        it = next;
    }
    if (sessions_.size() < capacity_)
        return;
    // Still full: the session unused for longest goes.
    const auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](const auto &a, const auto &b) {
        return a.second.lastUsed < b.second.lastUsed;
    });
    end(oldest);
}

qint32 SessionTable::Open(LoginState state, const QString &userKey, const QString &peer)
{
    const Clock::time_point now = clock_();
    // A login without a user key is counted under "name:" followed by the user name.
    const QString key = userKey.isEmpty() ? QStringLiteral("name:") + state.UserName : userKey;
    std::lock_guard lock(mutex_);
    makeRoomFor(key);
    // Room is made only if ending the user's oldest session did not already free a place.
    if (sessions_.size() >= capacity_)
        makeRoom(now);
    for (int i = 0; i < kDraws; ++i) {
        const qint32 token = RandomToken();
        if (token == 0)
            return 0;
        if (sessions_.contains(token))
            continue;
        state.Token = token;
        // A reissued token is dropped from the ended set, because it names a live session again.
        ended_.erase(token);
        sessions_.emplace(token, Entry{Session{std::move(state), key, peer}, now, now});
        return token;
    }
    return 0;
}

std::optional<SessionTable::Session> SessionTable::FindSession(qint32 token)
{
    const Clock::time_point now = clock_();
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(token);
    if (it == sessions_.end())
        return std::nullopt;
    if (expired(it->second, now)) {
        end(it);
        return std::nullopt;
    }
    it->second.lastUsed = now;
    return it->second.session;
}

std::optional<LoginState> SessionTable::Find(qint32 token)
{
    std::optional<Session> session = FindSession(token);
    if (!session)
        return std::nullopt;
    // Only the login state is returned, without the user key and address that FindSession gives.
    return std::move(session->State);
}

bool SessionTable::Ended(qint32 token) const
{
    std::lock_guard lock(mutex_);
    return ended_.contains(token);
}

bool SessionTable::Close(qint32 token)
{
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(token);
    if (it == sessions_.end())
        return false;
    end(it);
    return true;
}

std::size_t SessionTable::size() const
{
    std::lock_guard lock(mutex_);
    return sessions_.size();
}
