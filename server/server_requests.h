#pragma once

#include "core/login_state.h"
#include "server/failure_throttle.h"
#include "server/session_table.h"

#include <QString>

#include <memory>
#include <optional>

class CDataService;
class CGetData;
class CSendData;

// What the server answers to a request record, apart from the bytes on the wire:
// the connection test (0) and the login (1) are open to anyone; every other
// command needs the token of a session the server issued, or gets status 2. The
// data service answers as the session's user, with that user's rights.
//
// Guessing is slowed. An address that keeps sending tokens that match no
// session is shut out for a while: its requests with such tokens are closed
// without a word, and so are those with sessions that logged in elsewhere;
// its own sessions and its logins still go through, so many clients behind
// one address (an office) are not shut out by one of them. A token whose
// session the server ended (logout, expiry, a newer login) is told so and
// counts as no guess. Failed logins and password changes are counted per
// user at an address, per address and per user from everywhere; users are
// told apart by their row in UserList, not by the name as sent.
class ServerRequests {
public:
    ServerRequests(SessionTable &sessions, int freeFailures);

    // The reply to any command but the file transfers (50, 51), which need the
    // connection (see FileExchange); none when the connection is to be closed
    // without one (a shut-out guesser).
    std::unique_ptr<CGetData> Answer(CDataService &service, CSendData &request, const QString &peer);

    enum class Admission { Served, Expired, ShutOut };
    // Whether a request with the token from the address is served; an unknown
    // token is counted against the address. Without `sessionless` even the
    // commands open to anyone need a session (a large frame).
    Admission Admit(qint32 token, const QString &peer, bool sessionless,
                    std::optional<SessionTable::Session> *session = nullptr);

    // The session a request runs as; none when it is not served (see Admit).
    // The connection test and the login run as nobody.
    std::optional<LoginState> SessionOf(const CSendData &request, const QString &peer);

    // A reply of status 2 ("令牌过期").
    std::unique_ptr<CGetData> ExpiredReply() const;

    // A fresh reply stamped as the data service stamps its own: the date and the
    // session's flow-flag list.
    std::unique_ptr<CGetData> NewReply(CDataService &service, const LoginState &session);

    SessionTable &sessions() { return sessions_; }

private:
    std::unique_ptr<CGetData> login(CDataService &service, CSendData &request, const QString &peer);
    std::unique_ptr<CGetData> changePassword(CDataService &service, CSendData &request, const LoginState &session,
                                             const QString &userKey, const QString &peer);
    // Whether attempts for the user (by key) from the address are shut out.
    bool attemptsShutOut(const QString &userKey, const QString &peer) const;
    void attemptFailed(const QString &userKey, const QString &peer);
    void attemptSucceeded(const QString &userKey, const QString &peer);

    SessionTable &sessions_;
    FailureThrottle tokenFailures_;   // unknown tokens of an address
    FailureThrottle userFailures_;    // a user at an address
    FailureThrottle addressFailures_; // anyone at an address
    FailureThrottle accountFailures_; // a user from anywhere
};

// The key a user is counted by: "row:" and the AutoID of the UserList row the
// name finds (bound, so the name matches only as the engine stores it), else
// "name:" and the name as sent.
QString UserKeyOf(CDataService &service, const QString &userName);
