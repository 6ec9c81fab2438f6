// The application server over real sockets when its PostgreSQL server goes away
// and comes back (a cluster of the test's own, stopped and started again): while
// it is away every request, a login too, fails with the database's words and
// counts as no guess; once it is back, logins and queries work again within the
// pause between two attempts to reconnect, on every one of the server's connections.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/protocol_socket.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "data/new_database.h"
#include "data/system_schema.h"
#include "platform/db/connection.h"
#include "platform/message_box_recorder.h"
#include "server/application_server.h"
#include "support/private_cluster.h"
#include "support/request_records.h"
#include "support/test_env.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kBroken = QStringLiteral("与数据库的连接已断开");

// A request of the logged-in client.
CSendData Request(qint32 command, const QString &sql = QString())
{
    CSendData r = vesk::test::RequestRecord(command, sql);
    r.Token = CurrentLogin().Token;
    return r;
}

// The reply as the client's request layer gives it; status -1 when none came.
CGetData Submit(const CSendData &request)
{
    CSendData copy;
    copy.CopyFrom(request);
    CGetData reply;
    if (!SubmitRequest(reply, copy))
        reply.Status = -1;
    return reply;
}

class ServerReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VESK_REQUIRE_POSTGRES();
        ASSERT_TRUE(cluster.error().isEmpty()) << qPrintable(cluster.error());
        CADOConnection admin;
        ASSERT_TRUE(admin.Open(cluster.connectionString(QStringLiteral("postgres")))) << qPrintable(admin.GetLastErrorText());
        ASSERT_TRUE(admin.Execute(QStringLiteral("create database vesk_server_back")));
        CADOConnection db;
        ASSERT_TRUE(db.Open(cluster.connectionString(QStringLiteral("vesk_server_back"))));
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        ApplicationServer::Settings settings;
        settings.ConnectionString = cluster.connectionString(QStringLiteral("vesk_server_back"));
        settings.ListenAddress = QStringLiteral("127.0.0.1");
        settings.Workers = 3;
        // A few wrong passwords shut a user out: the failures below must not count.
        settings.Limits.FreeFailures = 3;
        server = std::make_unique<ApplicationServer>(settings);
        ASSERT_TRUE(server->Start()) << qPrintable(server->errorText());
        SetLoginState(LoginState());
        SetNetworkMode(1);
        SetServerWaitTimeout(20000);
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server->port()});
        SetCurrentServerAddress(QString());
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
        if (server)
            server->Stop();
        server.reset();
        SetNetworkMode(0);
        SetLoginState(LoginState());
        SetServerAddresses(ServerAddresses{});
        SetCurrentServerAddress(QString());
        SetServerWaitTimeout(30000);
    }

    void LogIn()
    {
        const CGetData reply = Submit(vesk::test::AdministratorLogin());
        ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
        LoginState state;
        state.Token = reply.Number1;
        state.UserName = QStringLiteral("管理员");
        state.PasswordDigest = DefaultPasswordDigest();
        SetLoginState(state);
    }

    vesk::test::ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    vesk::test::PrivateCluster cluster;
    std::unique_ptr<ApplicationServer> server;
};

TEST_F(ServerReconnectTest, LoginsAndQueriesWorkAgainOnceTheDatabaseIsBack)
{
    LogIn();
    const CSendData query = Request(RequestCommand::Query, QStringLiteral("select UserName from UserList"));
    ASSERT_EQ(Submit(query).Status, 1);

    ASSERT_TRUE(cluster.stop());
    // Enough requests to meet every connection of the server, broken or waiting.
    for (int i = 0; i < 6; ++i) {
        const CGetData failed = Submit(Request(RequestCommand::Query, QStringLiteral("select UserName from UserList")));
        EXPECT_EQ(failed.Status, 0);
        EXPECT_TRUE(failed.Message.contains(kBroken)) << qPrintable(failed.Message);
        const CGetData login = Submit(vesk::test::AdministratorLogin());
        EXPECT_EQ(login.Status, 0);
        EXPECT_TRUE(login.Message.contains(kBroken)) << qPrintable(login.Message);
    }

    ASSERT_TRUE(cluster.start());
    const auto end = std::chrono::steady_clock::now() + platform::db::Connection::kLongestRetryPause
                     + std::chrono::milliseconds(vesk::test::kPatienceMs);
    CGetData back = Submit(vesk::test::AdministratorLogin());
    while (back.Status != 1 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        back = Submit(vesk::test::AdministratorLogin());
    }
    ASSERT_EQ(back.Status, 1) << qPrintable(back.Message);
    // Past the longest pause every connection of the server opens again at its
    // next request: none of them is left broken.
    std::this_thread::sleep_for(platform::db::Connection::kLongestRetryPause + 500ms);
    LogIn();
    for (int i = 0; i < 12; ++i) {
        const CGetData again = Submit(Request(RequestCommand::Query, QStringLiteral("select UserName from UserList")));
        EXPECT_EQ(again.Status, 1) << qPrintable(again.Message);
    }
}

} // namespace
