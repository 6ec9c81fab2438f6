#pragma once

// The application server on 127.0.0.1 with the client's request layer pointed at
// it: a fresh system database on each engine (an SQLite file, a database on the
// PostgreSQL cluster of scripts/test), the server's program folder as the
// process's, and a second data service on the same database for local mode.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "platform/db/init_string.h"
#include "platform/message_box_recorder.h"
#include "server/application_server.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

namespace vesk::test {

// A system database of its own for one test, dropped at the end (PostgreSQL).
class ServerDatabase {
public:
    // Empty connectionString() with the reason in error() when it cannot be made.
    ServerDatabase(platform::db::Engine engine, const QString &folder);
    ~ServerDatabase();
    const QString &connectionString() const { return connectionString_; }
    const QString &error() const { return error_; }

private:
    QString connectionString_;
    QString adminString_;
    QString database_;
    QString error_;
};

class ServerTest : public ::testing::TestWithParam<platform::db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the in-process server; the limits may be changed before.
    void startServer();
    // Client side: network mode against the server, or local mode on the same database.
    void useNetwork();
    void useLocal();

    // A request as the client sends it through SubmitRequest; null when it returned 0.
    std::unique_ptr<CGetData> submit(CSendData request);
    // The request with the token as a raw client from the address `from`
    // sends it, and its reply; null when none comes whole within the time.
    // Safe from several threads at once.
    std::unique_ptr<CGetData> sendFrom(CSendData request, qint32 token, const char *from, int withinMs);
    // Logs in as a raw client from the address; the token, 0 when refused.
    qint32 logInFrom(const char *from, const QString &user, const QString &digest);
    // Logs in as the administrator (or as the user with the password's digest)
    // and fills the login state as the login dialog does.
    void logIn();
    void logInAs(const QString &user, const QString &digest);
    // Runs a script on the test's database; the database's words on failure.
    void exec(const QString &script);
    // The first field of the first row of the query, as the database's owner
    // reads it on a connection of its own; the database's words on failure.
    QString scalar(const QString &sql);
    // Adds the user without the design right (kClerk, password "secret") in the
    // group "职员组" (01), whose "AutoSet" is `autoSet` when one is given.
    void addClerk(const QString &autoSet = QString());
    void logInAsClerk();

    static CSendData request(qint32 command, const QString &sql = QString());
    // An upload (50) or download (51) as the client's requesters fill it.
    static CSendData fileRequest(qint32 command, const QString &fileName, const QString &keyValue,
                                 const QString &keyField = QString());

    ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<ServerDatabase> database;
    ServerLimits limits;
    // Workers, time-outs and the like; its connection, address and limits come from above.
    ApplicationServer::Settings settings;
    std::unique_ptr<ApplicationServer> server;
    quint16 serverPort = 0; // where useNetwork() points the client
    std::shared_ptr<CDataService> local = std::make_shared<CDataService>();
};

// A client that writes whatever bytes it is given, from an address of its own
// on the loopback network (127.0.0.2 and up), so that the server's limits per
// address meet it and not the test's normal client on 127.0.0.1.
class RawClient {
public:
    explicit RawClient(quint16 port, const char *from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed the connection.
    bool send(const QByteArray &bytes);
    // True when the server closes the connection within the time, having sent
    // nothing at all (no reply, no acknowledgement).
    bool closedSilently(int withinMs);
    // Exactly n bytes, or fewer when the server closes or the time runs out.
    QByteArray receive(qsizetype n, int withinMs);
    // The reply frame the server sends; null when none arrives whole.
    std::unique_ptr<CGetData> reply(int withinMs);

private:
    int fd_ = -1;
    bool connected_ = false;
    bool received_ = false;
};

// A frame of the body as the client sends it (length: what the header claims).
QByteArray frame(const QByteArray &body, qint32 compressed, qint32 length = -1);
QByteArray compressed(const QByteArray &bytes);
// The archived request.
QByteArray archived(const CSendData &request);

// Fields of two replies that must agree; empty when they do.
QString ReplyDifference(const CGetData &a, const CGetData &b);

QByteArray RandomBytes(qsizetype size);
QByteArray ReadWholeFile(const QString &path);
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

QString EngineName(const ::testing::TestParamInfo<platform::db::Engine> &info);

// Milliseconds since a point of the steady clock.
long long ElapsedMs(std::chrono::steady_clock::time_point since);
// The user without the design right that tests add, and the stored digest of
// its password "secret".
inline const QString kClerk = QStringLiteral("clerk");
QString ClerkDigest();

} // namespace vesk::test

#define VESK_SERVER_TEST_SUITE(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                           \
                             ::testing::Values(platform::db::Engine::Sqlite, platform::db::Engine::Postgres), \
                             [](const auto &info) { return ::vesk::test::EngineName(info).toStdString(); })
