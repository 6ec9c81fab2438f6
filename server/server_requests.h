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
// Guessing is slowed: an address that keeps sending unknown tokens is shut out
// for a while (the connection loop asks AddressShutOut), and failed logins and
// password changes of a user from an address, or of anyone from an address,
// are refused for a while before anything is checked.
class ServerRequests {
public:
    ServerRequests(SessionTable &sessions, int freeFailures);

    // The reply to any command but the file transfers (50, 51), which need the
    // connection (see FileExchange).
    std::unique_ptr<CGetData> Answer(CDataService &service, CSendData &request, const QString &peer);

    // The session a request runs as; none when its token is unknown or expired
    // (counted against the address). The connection test and the login run as
    // nobody.
    std::optional<LoginState> SessionOf(const CSendData &request, const QString &peer);

    // A token sent by the address that matches no session.
    void BadToken(const QString &peer) { tokenFailures_.Failed(peer); }
    bool AddressShutOut(const QString &peer) const { return tokenFailures_.Blocked(peer); }

    // A reply of status 2 ("令牌过期").
    std::unique_ptr<CGetData> ExpiredReply() const;

    // A fresh reply stamped as the data service stamps its own: the date and the
    // session's flow-flag list.
    std::unique_ptr<CGetData> NewReply(CDataService &service, const LoginState &session);

    SessionTable &sessions() { return sessions_; }

private:
    std::unique_ptr<CGetData> login(CDataService &service, CSendData &request, const QString &peer);
    std::unique_ptr<CGetData> changePassword(CDataService &service, CSendData &request, const LoginState &session,
                                             const QString &peer);
    // The keys a login attempt counts against; empty when they are shut out.
    bool attemptsShutOut(const QString &user, const QString &peer) const;
    void attemptFailed(const QString &user, const QString &peer);

    SessionTable &sessions_;
    FailureThrottle tokenFailures_;
    FailureThrottle userFailures_;    // a user at an address
    FailureThrottle addressFailures_; // anyone at an address
};
