#pragma once

#include "core/login_state.h"
#include "server/session_table.h"

#include <memory>
#include <optional>

class CDataService;
class CGetData;
class CSendData;

// What the server answers to a request record, apart from the bytes on the wire:
// the connection test (0) and the login (1) are open to anyone; every other
// command needs the token of a session the server issued, or gets status 2. The
// data service answers as the session's user.
class ServerRequests {
public:
    ServerRequests(CDataService &service, SessionTable &sessions)
        : service_(service)
        , sessions_(sessions)
    {
    }

    // The reply to any command but the file transfers (50, 51), which need the
    // connection (see ServeConnection).
    std::unique_ptr<CGetData> Answer(CSendData &request);

    // The session a request runs as; none when its token is unknown or expired.
    // The connection test and the login run as nobody.
    std::optional<LoginState> SessionOf(const CSendData &request);

    // A reply of status 2 ("令牌过期").
    std::unique_ptr<CGetData> ExpiredReply() const;

    // A fresh reply stamped as the data service stamps its own: the date and the
    // session's flow-flag list.
    std::unique_ptr<CGetData> NewReply(const LoginState &session);

    CDataService &service() { return service_; }

private:
    std::unique_ptr<CGetData> login(CSendData &request);

    CDataService &service_;
    SessionTable &sessions_;
};
