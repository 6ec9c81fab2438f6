#pragma once

// A network client's login environment: the fixture's database and executor play
// the application server behind a protocol server on 127.0.0.1.
#include "core/protocol_test_server.h"
#include "login_test_support.h"

#include <functional>

namespace vesk::test {

class NetworkLoginEnvironment : public LoginEnvironment {
protected:
    void SetUp() override
    {
        LoginEnvironment::SetUp();
        server.setHandler([this](const CSendData &request) { return Serve(request); });
        PointAt(server);
        SetNetworkMode(1);
    }

    // The server's answer: refused (status 0) when `refuse` says so, else what its
    // executor gives.
    CGetData Serve(const CSendData &request)
    {
        if (refuse && refuse(request)) {
            CGetData refused;
            refused.Status = 0;
            return refused;
        }
        // The protocol server itself sends the file of a download.
        if (request.Command == RequestCommand::DownloadFile) {
            CGetData sent;
            sent.Status = 1;
            return sent;
        }
        CSendData copy;
        copy.CopyFrom(request);
        return *service->ExecuteLocalRequest(copy);
    }

    static void PointAt(const ProtocolTestServer &target)
    {
        ServerAddresses addresses;
        addresses.Server = QStringLiteral("127.0.0.1");
        addresses.Port = target.port();
        SetServerAddresses(addresses);
        SetCurrentServerAddress(QString());
    }

    // Requests of a command whose SQL text contains `part`.
    int Requests(qint32 command, const QString &part = QString()) const
    {
        int count = 0;
        for (const auto &exchange : server.exchanges())
            count += exchange.request->Command == command && exchange.request->SqlText.contains(part);
        return count;
    }

    std::function<bool(const CSendData &)> refuse;
    ProtocolTestServer server;
};

} // namespace vesk::test
