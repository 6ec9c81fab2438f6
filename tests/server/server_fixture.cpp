/*
 * Test fixture support for running a real application server over sockets against a fresh database
 * of either engine. ServerDatabase makes the database and drops it again, ServerTest::SetUp resets
 * the process-wide login, address and timeout state, and startServer then brings up the server and
 * switches submissions to the network. Requests go out either through SubmitRequest with the
 * stored login state, or through a RawClient bound to a chosen source address, which frames an
 * archived request itself and reads the framed reply. The free helpers build frames, compare
 * replies and handle files for the tests.
 */
#include "server_fixture.h"

#include "core/lzari_coder.h"
#include "core/md5_digest.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/request_workers.h"
#include "core/server_addresses.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/new_database.h"
#include "data/system_schema.h"
#include "platform/db/driver.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace vesk::test {

ServerDatabase::ServerDatabase(platform::db::Engine engine, const QString &folder)
{
    // With SQLite the database is one file in the test folder; the connection string stays empty
    // on failure, and SetUp asserts on that with error_ as the message.
    if (engine == platform::db::Engine::Sqlite) {
        const QString file = folder + QStringLiteral("/vesk.db");
        if (CreateSystemDatabaseFile(file, &error_))
            connectionString_ = FileConnectionString(file);
        return;
    }
    // A random name from 0 to 99999999, so that concurrent test runs against one Postgres server
    // rarely collide.
    database_ = QStringLiteral("vesk_server_%1").arg(QRandomGenerator::global()->generate() % 100000000);
    adminString_ = platform::db::postgresInitString(postgresConnInfo(), QStringLiteral("postgres"));
    CADOConnection admin;
    CADOConnection db;
    const QString initString = platform::db::postgresInitString(postgresConnInfo(), database_);
    if (!admin.Open(adminString_) || !admin.Execute(QStringLiteral("create database ") + database_)) {
        error_ = admin.GetLastErrorText();
        // Clearing the name keeps the destructor from dropping a database this object did not
        // create.
        database_.clear();
    } else if (!db.Open(initString) || !CreateSystemTables(db)) {
        // Here the database exists but has no system tables, so database_ is kept and the
        // destructor still drops it.
        error_ = db.GetLastErrorText();
    } else {
        connectionString_ = initString;
    }
}

ServerDatabase::~ServerDatabase()
{
    // Empty for SQLite and for a failed create: only a database this object created is dropped.
    if (database_.isEmpty())
        return;
    CADOConnection admin;
    if (admin.Open(adminString_))
        admin.Execute(QStringLiteral("drop database if exists ") + database_ + QStringLiteral(" with (force)"));
}

void ServerTest::SetUp()
{
    // Postgres runs need a reachable server; the macro handles the case where none is configured.
    if (GetParam() == platform::db::Engine::Postgres)
        VESK_REQUIRE_POSTGRES();
    database = std::make_unique<ServerDatabase>(GetParam(), folder.path());
    ASSERT_FALSE(database->connectionString().isEmpty()) << qPrintable(database->error());
    // The server expects these subfolders under its data folder.
    for (const char *sub : {"Temporary", "UserData"})
        QDir(folder.path()).mkpath(QString::fromLatin1(sub));
    limits.WaitTimeoutMs = 5000;
    // Every test client comes from 127.0.0.1: the address is not shut out for
    // the bad tokens tests send on purpose (the throttle has tests of its own).
    limits.FreeFailures = 1000;
    // These process-wide settings outlive a test, so each one is set here and put back in
    // TearDown.
    SetServerWaitTimeout(10000);
    SetLoginState(LoginState());
    SetServerAddresses(ServerAddresses{});
    SetCurrentServerAddress(QString());
    // The local executor's main connection must be open before it is registered, for tests that
    // run in local mode.
    ASSERT_TRUE(local->m_MainConnection.Open(database->connectionString()))
        << qPrintable(local->m_MainConnection.GetLastErrorText());
    SetLocalExecutor(local);
}

void ServerTest::TearDown()
{
    // Workers still running would use the server, executor or connection torn down below, so they
    // are waited for first.
    EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
    if (server)
        server->Stop();
    server.reset();
    SetLocalExecutor(nullptr);
    local->m_MainConnection.Close();
    SetNetworkMode(0);
    SetLoginState(LoginState());
    SetServerAddresses(ServerAddresses{});
    SetCurrentServerAddress(QString());
    SetServerWaitTimeout(30000);
    // The database goes last, after the server and the main connection that used it are gone.
    database.reset();
}

void ServerTest::startServer()
{
    // Settings and limits are copied at construction, so a test changes them (for example Workers)
    // before calling startServer.
    settings.ConnectionString = database->connectionString();
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Limits = limits;
    server = std::make_unique<ApplicationServer>(settings);
    ASSERT_TRUE(server->Start()) << qPrintable(server->errorText());
    // The port is read only after Start succeeds; useNetwork and every RawClient connect to it.
    serverPort = server->port();
    useNetwork();
}

void ServerTest::useNetwork()
{
    SetNetworkMode(1);
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), serverPort});
}

void ServerTest::useLocal()
{
    SetNetworkMode(0);
}

std::unique_ptr<CGetData> ServerTest::submit(CSendData request)
{
    auto reply = std::make_unique<CGetData>();
    // A failed submission yields null; a reply the server rejected still comes back, with its
    // Status.
    return SubmitRequest(*reply, request) ? std::move(reply) : nullptr;
}

std::unique_ptr<CGetData> ServerTest::sendFrom(CSendData request, qint32 token, const char *from, int withinMs)
{
    // Each call opens its own connection from the given source address, so the server sees that
    // address, and the token travels in the request rather than in the shared login state.
    request.Token = token;
    RawClient client(serverPort, from);
    if (!client.send(frame(archived(request), 0)))
        return nullptr;
    return client.reply(withinMs);
}

qint32 ServerTest::logInFrom(const char *from, const QString &user, const QString &digest)
{
    // Command 1 is the login that logInAs also sends: the user name goes in FileName and the
    // password digest in KeyValue.
    CSendData login = request(1);
    login.FileName = user;
    login.KeyValue = digest;
    const auto reply = sendFrom(login, 0, from, 20000);
    // 0 stands for a failed login (no reply or a Status other than 1); a success gives the token
    // from Number1.
    return reply && reply->Status == 1 ? reply->Number1 : 0;
}

void ServerTest::logIn()
{
    logInAs(QStringLiteral("管理员"), DefaultPasswordDigest());
}

void ServerTest::logInAs(const QString &user, const QString &digest)
{
    CSendData login = request(1);
    login.FileName = user;
    login.KeyValue = digest;
    const auto reply = submit(login);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    // The token, user and group levels are stored globally so that later submit calls act as this
    // user.
    LoginState state;
    state.Token = reply->Number1;
    state.UserName = login.FileName;
    state.PasswordDigest = login.KeyValue;
    CXmlDoc doc;
    // The reply's Text2 is XML whose ITEM children carry a KEY attribute; only GROUPLEVEL and
    // PARENTLEVEL are taken.
    ASSERT_TRUE(doc.SetDocText(reply->Text2) && doc.FindElement()) << qPrintable(reply->Text2);
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        if (doc.GetChildAttribute(QStringLiteral("KEY")) == QLatin1String("GROUPLEVEL"))
            state.GroupLevel = doc.GetChildText();
        else if (doc.GetChildAttribute(QStringLiteral("KEY")) == QLatin1String("PARENTLEVEL"))
            state.ParentGroupLevel = doc.GetChildText();
    }
    SetLoginState(state);
}

void ServerTest::exec(const QString &script)
{
    CADOConnection db;
    ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
    ASSERT_TRUE(db.Execute(script)) << qPrintable(db.GetLastErrorText());
}

QString ServerTest::scalar(const QString &sql)
{
    CADOConnection db;
    if (!db.Open(database->connectionString()))
        return db.GetLastErrorText();
    CADORecordset rs(db);
    if (!rs.OpenQuery(sql))
        return rs.GetLastErrorText();
    // An empty string when the query returns no rows.
    return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QString();
}

void ServerTest::addClerk(const QString &autoSet)
{
    // The clerk's group has MayDesign 0; AutoSet is written only when a value is given.
    const QString group =
        autoSet.isEmpty()
            ? QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)")
            : QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign,AutoSet) "
                             "values('职员组','01','0',0,'%1')")
                  .arg(autoSet);
    // Statements are split by "go" lines; the clerk joins the group at level 01, with the same
    // digest as ClerkDigest.
    exec(group + QStringLiteral("\r\ngo\r\ninsert into UserList(UserName,GroupLevel,TheOption) values('%1','01','%2')")
                     .arg(kClerk, ClerkDigest()));
}

void ServerTest::logInAsClerk()
{
    logInAs(kClerk, ClerkDigest());
}

CSendData ServerTest::request(qint32 command, const QString &sql)
{
    CSendData r;
    r.Command = command;
    r.SqlText = sql;
    return r;
}

CSendData ServerTest::fileRequest(qint32 command, const QString &fileName, const QString &keyValue,
                                  const QString &keyField)
{
    CSendData r = request(command);
    r.FileName = fileName;
    r.KeyValue = keyValue;
    r.KeyField = keyField;
    return r;
}

RawClient::RawClient(quint16 port, const char *from)
{
    // SOCK_CLOEXEC keeps the socket from being inherited by any process the test starts.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr *>(&source), sizeof source);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

RawClient::~RawClient()
{
    ::close(fd_);
}

bool RawClient::send(const QByteArray &bytes)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; true
    // only if all bytes went out in the one call.
    return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

bool RawClient::closedSilently(int withinMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(withinMs);
    char byte;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // The time ran out with the connection still open.
        if (left <= 0)
            return false;
        pollfd entry{fd_, POLLIN, 0};
        // A timeout or poll error just goes round again until the deadline.
        if (::poll(&entry, 1, int(left)) <= 0)
            continue;
        const ssize_t n = ::recv(fd_, &byte, 1, 0);
        if (n > 0)
            received_ = true;
        // The peer closed; this counts as silent only if no byte ever arrived, including in
        // earlier calls, since received_ is a member.
        if (n <= 0)
            return !received_;
    }
}

QByteArray RawClient::receive(qsizetype n, int withinMs)
{
    using Clock = std::chrono::steady_clock;
    QByteArray bytes;
    const auto end = Clock::now() + std::chrono::milliseconds(withinMs);
    // Polls in 50 ms slices until n bytes have arrived or the deadline passes, so a short result
    // means a timeout or a closed peer.
    while (bytes.size() < n && Clock::now() < end) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        char piece[4096];
        // Reading no more than is still missing leaves any following frame in the socket.
        const ssize_t got = ::recv(fd_, piece, size_t(qMin<qsizetype>(sizeof piece, n - bytes.size())), 0);
        if (got <= 0)
            break;
        bytes.append(piece, got);
    }
    return bytes;
}

std::unique_ptr<CGetData> RawClient::reply(int withinMs)
{
    // Header and body each get the full withinMs, so a reply can take up to twice that.
    const QByteArray head = receive(kFrameHeaderSize, withinMs);
    if (head.size() != kFrameHeaderSize)
        return nullptr;
    const FrameHeader h = DecodeFrameHeader(head.constData());
    const QByteArray body = receive(h.Length, withinMs);
    if (body.size() != h.Length)
        return nullptr;
    return ObjectCast<CGetData>(UnpackFrameBody(body, h.Compressed));
}

QByteArray frame(const QByteArray &body, qint32 compressed, qint32 length)
{
    // A negative length means the body's real size; any other value is written as given, letting a
    // test send a header that does not match its body.
    return EncodeFrameHeader(FrameHeader{length < 0 ? qint32(body.size()) : length, compressed}) + body;
}

QByteArray compressed(const QByteArray &bytes)
{
    LzariCoder coder;
    // The LZARI coder's result is copied out as a byte array.
    coder.CompressMemory(bytes.constData(), std::size_t(bytes.size()));
    return QByteArray(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize()));
}

QByteArray archived(const CSendData &request)
{
    return ObjectToBytes(&request);
}

QString ReplyDifference(const CGetData &a, const CGetData &b)
{
    QStringList differ;
    const auto text = [&](const char *name, const QString &x, const QString &y) {
        // Values are clipped to 300 characters to keep the failure messages short.
        if (x != y)
            differ << QStringLiteral("%1: \"%2\" against \"%3\"").arg(QString::fromLatin1(name), x.left(300), y.left(300));
    };
    const auto number = [&](const char *name, qint32 x, qint32 y) { text(name, QString::number(x), QString::number(y)); };
    number("Status", a.Status, b.Status);
    text("Message", a.Message, b.Message);
    text("Text2", a.Text2, b.Text2);
    text("ResultXml", a.ResultXml, b.ResultXml);
    text("Text4", a.Text4, b.Text4);
    number("Number2", a.Number2, b.Number2);
    number("Number3", a.Number3, b.Number3);
    number("Number4", a.Number4, b.Number4);
    text("NewKey", a.NewKey, b.NewKey);
    text("Text6", a.Text6, b.Text6);
    text("ServerDate", a.ServerDate, b.ServerDate);
    text("Text8", a.Text8, b.Text8);
    text("NoticeText", a.NoticeText, b.NoticeText);
    if (a.Blob != b.Blob)
        differ << QStringLiteral("Blob");
    // One line per field that differs; empty when every compared field matches.
    return differ.join(u'\n');
}

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed, so every call with the same size gives the same bytes.
    QRandomGenerator generator(12345);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.generate() & 0xff);
    return bytes;
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are created first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString EngineName(const ::testing::TestParamInfo<platform::db::Engine> &info)
{
    // Gives each parameterized test instance the engine's name as its suffix.
    return info.param == platform::db::Engine::Postgres ? QStringLiteral("Postgres") : QStringLiteral("Sqlite");
}

long long ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

QString ClerkDigest()
{
    // The MD5 hex digest of a fixed string: the clerk's stored option in addClerk and the digest
    // it logs in with.
    return Md5HexOfString(QStringLiteral("secret"));
}

} // namespace vesk::test
