// What one client can take from the server, with limits of seconds and
// megabytes: each attack costs the attacker its own connection, session or
// turn, and a normal client on 127.0.0.1 is answered throughout. Attackers
// come from other loopback addresses (127.0.0.2 and up).
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "server_fixture.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Engine;
using vesk::test::archived;
using vesk::test::ElapsedMs;
using vesk::test::frame;
using vesk::test::RawClient;
using vesk::test::ServerTest;

// Resident memory of this process (the server runs in it), in MiB.
long residentMiB()
{
    // Reads the Linux status file of this process and takes the "VmRSS:" line, whose value is in
    // kB. For example "VmRSS:   204800 kB" parses as 204800 (std::stol skips the leading spaces
    // and stops at " kB"), and 204800 / 1024 gives 200.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    // Without the file or the line the result is 0, so a before-and-after difference also comes
    // out as 0.
    return 0;
}

// Each test may change `limits` or `settings` after SetUp and before startServer(), so SetUp's
// values are defaults that a test body can override, as SessionsPerUser and FreeFailures are.
class ResourceLimitsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Returns when the base setup skipped or failed, so nothing is executed against a database
        // that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The single order's Qty of 5 is what the script test doubles to 10. Group '01' has
        // MayDesign 0, and clerk's TheOption is the MD5 hex of "secret", the digest the login
        // tests send.
        exec(QStringLiteral("create table orders(ID int, No varchar(20), Qty int)\r\ngo\r\n"
                            "insert into orders values(1,'A-1',5)\r\ngo\r\n"
                            "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)"
                            "\r\ngo\r\ninsert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')")
                 .arg(Md5HexOfString(QStringLiteral("secret"))));
        limits.WaitTimeoutMs = 2000;
        limits.FirstFrameMs = 1000;
        limits.RequestDeadlineMs = 5000;
        // Longest frame is 4 << 20 = 4 MiB; the frame announcing 64 MiB is beyond it.
        limits.MaxFrameLength = 4 << 20;
        limits.MaxRequestBytes = 8 << 20;
        limits.PreLoginFrameBytes = 8192;
        // An 8 MiB budget, so one partly received 1.5 MiB request from a session pushes use past 4
        // MiB, and a second copy at the same time is refused.
        limits.MemoryBudgetBytes = 8 << 20;
        // The stalled upload sends 10 bytes every 300 ms, far below this rate.
        limits.MinTransferRate = 2000;
        limits.MaxConnections = 64;
        limits.MaxConnectionsPerAddress = 8;
        // With three workers, one held by a slow statement leaves others for the normal client.
        settings.Workers = 3;
        // The slow-statement test expects "1500" in its failure message and an end well before
        // 4000 ms.
        settings.StatementTimeoutMs = 1500;
        settings.ScriptTimeMs = 500;
        // 64 << 20 = 64 MiB of script memory; a 3e8-character string cannot fit in it.
        settings.ScriptMemoryBytes = 64 << 20;
    }

    // The normal client: a query, answered within a second.
    void expectNormalClientServed(const char *during)
    {
        const auto start = Clock::now();
        const auto reply = submit(request(RequestCommand::Query, QStringLiteral("select No from orders")));
        // An ASSERT here ends only this helper, not the calling test, so the `during` label is
        // what tells which phase failed.
        ASSERT_TRUE(reply) << during;
        EXPECT_EQ(reply->Status, 1) << during << ": " << qPrintable(reply->Message);
        EXPECT_LT(ElapsedMs(start), 1000) << during;
    }

    // A request of about `bytes` archived bytes (padded), from a session.
    CSendData largeQuery(qsizetype bytes, qint32 token)
    {
        CSendData r = request(RequestCommand::Query, QStringLiteral("select No from orders"));
        r.Token = token;
        // Half as many characters as `bytes`, on the basis that each QString character is archived
        // as two bytes. For example, 3 << 20 gives 1572864 characters, about 3 MiB.
        r.Padding = QString(bytes / 2, u's');
        return r;
    }

    QString slowStatement() const
    {
        // Both statements would run far past the 1500 ms statement timeout: 20 s of sleep, or a
        // recursive count with no end. Only the timeout can stop them.
        return GetParam() == Engine::Postgres
                   ? QStringLiteral("select pg_sleep(20)")
                   : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n) select count(*) from n");
    }
};
VESK_SERVER_TEST_SUITE(ResourceLimitsTest);

TEST_P(ResourceLimitsTest, ASlowStatementHoldsOnlyItsOwnConnectionAndEndsAtTheTimeOut)
{
    startServer();
    logIn();
    std::unique_ptr<CGetData> slow;
    long long slowMs = 0;
    std::thread sender([&] {
        const auto start = Clock::now();
        // submit runs on its own thread so the main thread can send normal queries while this one
        // waits.
        slow = submit(request(RequestCommand::Query, slowStatement()));
        slowMs = ElapsedMs(start);
    });
    // Gives the slow request 200 ms to reach a worker before the normal queries start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 5; ++i)
        expectNormalClientServed("a slow statement");
    sender.join();
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->Status, 0);
    EXPECT_TRUE(slow->Message.contains(QStringLiteral("1500"))) << qPrintable(slow->Message);
    // Statement timeout 1500 ms plus margin; a run near 20 s means the timeout did not act.
    EXPECT_LT(slowMs, 4000);
}

TEST_P(ResourceLimitsTest, LargeFramesAreReadOnlyForAGoodTokenAndWithinTheBudget)
{
    startServer();
    logIn(); // the normal client
    // Without a session: a body larger than a login stops after its first bytes.
    const QByteArray stranger = frame(archived(largeQuery(3 << 20, 12345)), 0);
    std::vector<std::unique_ptr<RawClient>> strangers;
    for (int i = 0; i < 20; ++i) {
        const QByteArray from = QStringLiteral("127.0.1.%1").arg(i + 2).toLatin1();
        strangers.push_back(std::make_unique<RawClient>(server->port(), from.constData()));
        // Only the first 64 KiB of a roughly 3 MiB body with the made-up token 12345.
        strangers.back()->send(stranger.left(64 << 10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Nothing is reserved from the budget for strangers' bodies, even though twenty announce about
    // 3 MiB each.
    EXPECT_EQ(server->memoryBudget().used(), 0);
    expectNormalClientServed("strangers announcing large bodies");
    strangers.clear();
    {
        // Sent whole, it is told its token is no good.
        RawClient whole(server->port(), "127.0.2.1");
        whole.send(stranger);
        const auto reply = whole.reply(vesk::test::kPatienceMs);
        ASSERT_TRUE(reply);
        // Status 2 is the answer to the unknown token 12345.
        EXPECT_EQ(reply->Status, 2);
    }
    {
        // Past the longest frame: closed at once.
        RawClient huge(server->port(), "127.0.2.2");
        // The third argument, 64 << 20, is beyond MaxFrameLength 4 << 20; no reply is expected,
        // only a close.
        huge.send(frame(QByteArray(100, 'x'), 0, 64 << 20));
        EXPECT_TRUE(huge.closedSilently(vesk::test::kPatienceMs));
    }

    // With a session: one large frame takes most of the budget while it
    // arrives; another is refused with a clear reply, a third fits afterwards.
    const QByteArray large = frame(archived(largeQuery(3 << 19, CurrentLogin().Token)), 0);
    RawClient first(server->port(), "127.0.3.1");
    first.send(large.left(100 << 10));
    // The first client has sent only 100 KiB, yet the reservation for its whole frame already
    // exceeds 4 MiB of the 8 MiB budget.
    EXPECT_TRUE(vesk::test::waitUntil([&] { return server->memoryBudget().used() > 4 << 20; }));
    {
        RawClient second(server->port(), "127.0.3.2");
        second.send(large);
        const auto refused = second.reply(vesk::test::kPatienceMs);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Status, 0);
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("服务器繁忙"))) << qPrintable(refused->Message);
    }
    expectNormalClientServed("a large frame on its way");
    // Finishing the first frame releases its share, which is why the third client, sent
    // afterwards, is answered with Status 1.
    first.send(large.mid(100 << 10));
    const auto answered = first.reply(vesk::test::kPatienceMs);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->Status, 1) << qPrintable(answered->Message);
    RawClient third(server->port(), "127.0.3.3");
    third.send(large);
    const auto later = third.reply(vesk::test::kPatienceMs);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->Status, 1);
    // Every reservation is returned once the requests are done.
    EXPECT_TRUE(vesk::test::waitUntil([&] { return server->memoryBudget().used() == 0; }));
}

// The program's own client sending a body larger than the whole budget: the
// server answers after the first bytes and closes, the client's sending fails,
// and what the user gets is the server's answer, not a failed send.
TEST_P(ResourceLimitsTest, TheClientShowsTheAnswerToABodyTheServerWillNotTake)
{
    limits.MaxFrameLength = 64 << 20;
    // Both limits are raised to 64 MiB so the 32 MiB body gets past them and only the 8 MiB budget
    // turns it away.
    limits.MaxRequestBytes = 64 << 20;
    startServer();
    logIn();
    CSendData large = largeQuery(32 << 20, CurrentLogin().Token);
    // With Compress at 0 the padding, one repeated character, is sent at its full size.
    large.Compress = 0;
    const auto reply = submit(large);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("服务器繁忙"))) << qPrintable(reply->Message);
    expectNormalClientServed("after a refused body");
}

// Requests larger than a login, as clients send them (compressed, or plain),
// go through for a session.
TEST_P(ResourceLimitsTest, LargeRequestsOfASessionAreAnswered)
{
    startServer();
    logIn();
    // 3000 rows of about 60 characters make a document far larger than the 8192 bytes allowed
    // before login.
    for (const int rows : {100, 3000}) {
        CSendData import = request(RequestCommand::ImportRows);
        import.TableName = QStringLiteral("orders");
        QString doc = QStringLiteral("<DATA><FIELD><COL>ID</COL><COL>No</COL><COL>Qty</COL></FIELD>");
        for (int i = 0; i < rows; ++i)
            doc += QStringLiteral("<ROW><ID>%1</ID><No>N-%1</No><Qty>%2</Qty></ROW>").arg(1000 + i).arg(i % 7);
        import.XmlData = doc + QStringLiteral("</DATA>");
        const auto reply = submit(import);
        ASSERT_TRUE(reply) << rows;
        EXPECT_EQ(reply->Status, 1) << rows << ": " << qPrintable(reply->Message);
        // Removes the imported IDs from 1000 up so the next round can insert the same keys again.
        exec(QStringLiteral("delete from orders where ID>=1000"));
    }
    RawClient plain(server->port(), "127.0.7.1");
    plain.send(frame(archived(largeQuery(100 << 10, CurrentLogin().Token)), 0));
    const auto reply = plain.reply(vesk::test::kPatienceMs);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1);
}

TEST_P(ResourceLimitsTest, IdleAndTricklingClientsLoseTheirPlaceWithinTheFirstFrameDeadline)
{
    startServer();
    logIn();
    // The whole frame is sent one byte per 300 ms, so it never arrives within the 1000 ms
    // first-frame deadline.
    const QByteArray whole = frame(archived(request(RequestCommand::UserList)), 0);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 12; ++i)
        idle.push_back(std::make_unique<RawClient>(server->port(), "127.0.0.2"));
    std::atomic<bool> trickling{true};
    std::vector<std::thread> tricklers;
    std::atomic<int> cutOff{0};
    for (int i = 0; i < 4; ++i) {
        tricklers.emplace_back([&, i] {
            const QByteArray from = QStringLiteral("127.0.4.%1").arg(i + 1).toLatin1();
            RawClient slow(server->port(), from.constData());
            for (qsizetype at = 0; at < whole.size() && trickling.load(); ++at) {
                if (!slow.send(whole.mid(at, 1))) {
                    cutOff.fetch_add(1);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
    }
    const auto start = Clock::now();
    // Waits up to 2 s for the four connections beyond the eight allowed from 127.0.0.2.
    while (server->refusedConnections() < 4 && ElapsedMs(start) < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server->refusedConnections(), 4); // past the limit of one address
    for (int i = 0; i < 5; ++i) {
        expectNormalClientServed("idle and trickling clients");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Idle and trickling connections are dropped after FirstFrameMs; this waits until at most four
    // remain, and the test expects that within 3 s of the start.
    while (server->activeConnections() > 4 && ElapsedMs(start) < 4000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(server->activeConnections(), 4);
    EXPECT_LT(ElapsedMs(start), 3000);
    // The extra 2.5 s lets each trickler reach a send that fails after its connection was dropped,
    // which is what it counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    trickling.store(false);
    for (std::thread &t : tricklers)
        t.join();
    // Every trickler's loop must have ended on a failed send, not on `trickling` going false.
    EXPECT_EQ(cutOff.load(), 4);
    idle.clear();
    expectNormalClientServed("afterwards");
}

TEST_P(ResourceLimitsTest, AnUploadThatStopsMovingIsCutOff)
{
    startServer();
    logIn();
    CSendData upload = request(RequestCommand::UploadFile);
    upload.Token = CurrentLogin().Token;
    upload.KeyValue = QStringLiteral("a.txt");
    RawClient client(server->port(), "127.0.5.1");
    client.send(frame(archived(upload), 0));
    // After the upload request the server answers with a 4-byte little-endian 1 before the file
    // body.
    const QByteArray ack = client.receive(4, vesk::test::kPatienceMs);
    ASSERT_EQ(ack.size(), 4);
    EXPECT_EQ(qFromLittleEndian<qint32>(ack.constData()), 1);
    QByteArray length(4, Qt::Uninitialized);
    // Announces a 200000-byte body, of which only 10 bytes follow every 300 ms.
    qToLittleEndian<qint32>(200000, length.data());
    client.send(length);
    const auto start = Clock::now();
    bool open = true;
    // The loop stops when a send fails, or after 8 s.
    while (open && ElapsedMs(start) < 8000) {
        open = client.send(QByteArray(10, 'x'));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_FALSE(open);
    EXPECT_LT(ElapsedMs(start), 5000);
    expectNormalClientServed("a stalled upload");
    const auto end = Clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
    // The partial file in Temporary must be removed after the cut, within the patience time.
    while (!QDir(folder.file(QStringLiteral("Temporary"))).isEmpty() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Temporary"))).isEmpty());
}

TEST_P(ResourceLimitsTest, AUsersLoginsEndOnlyThatUsersOldest)
{
    // At most three sessions per user; the administrator plus six clerk logins leave 4 sessions.
    limits.SessionsPerUser = 3;
    startServer();
    logIn();
    const LoginState administrator = CurrentLogin();
    std::vector<LoginState> clerks;
    for (int i = 0; i < 6; ++i) {
        logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret")));
        clerks.push_back(CurrentLogin());
    }
    EXPECT_EQ(server->sessions().size(), 4u);
    for (std::size_t i = 0; i < clerks.size(); ++i) {
        SetLoginState(clerks[i]);
        const auto reply = submit(request(RequestCommand::KeepAlive));
        // Only the three newest clerk logins (3, 4, 5) get a reply; the three oldest get none, and
        // the administrator's session stays.
        EXPECT_EQ(bool(reply), i >= 3) << "clerk's login " << i;
    }
    SetLoginState(administrator);
    expectNormalClientServed("the administrator's session after many logins of another user");
}

TEST_P(ResourceLimitsTest, BadTokensAndFailedLoginsAreSlowed)
{
    // With 3 free failures, the 48 unknown tokens below (3 × 16) are all answered; the next one
    // from that address is not.
    limits.FreeFailures = 3; // unknown tokens: sixteen times as many per address
    startServer();
    CSendData guess = request(RequestCommand::KeepAlive);
    for (int i = 0; i < 48; ++i) {
        guess.Token = 1000 + i;
        // A new connection for each guess, so the count is kept per address and not per
        // connection.
        RawClient client(server->port(), "127.0.6.1");
        client.send(frame(archived(guess), 0));
        const auto reply = client.reply(vesk::test::kPatienceMs);
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->Status, 2);
    }
    {
        RawClient shutOut(server->port(), "127.0.6.1");
        shutOut.send(frame(archived(guess), 0));
        EXPECT_TRUE(shutOut.closedSilently(vesk::test::kPatienceMs));
    }
    // Another address, and the normal client, are not concerned.
    RawClient other(server->port(), "127.0.6.2");
    other.send(frame(archived(guess), 0));
    ASSERT_TRUE(other.reply(vesk::test::kPatienceMs));
    logIn();
    expectNormalClientServed("an address shut out");

    CSendData login = request(RequestCommand::Login);
    login.FileName = QStringLiteral("clerk");
    login.KeyValue = Md5HexOfString(QStringLiteral("wrong"));
    // Four wrong passwords for clerk go past the three free failures, so the fifth attempt is
    // refused even with the right password.
    for (int i = 0; i < 4; ++i) {
        const auto reply = submit(login);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 0);
    }
    login.KeyValue = Md5HexOfString(QStringLiteral("secret"));
    const auto refused = submit(login);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 0);
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("次数太多"))) << qPrintable(refused->Message);
    // Another user logging in from the same address is not affected by clerk's failures.
    logIn(); // another user from the same address
    // After 1.2 s clerk's right password is accepted again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const auto accepted = submit(login);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Status, 1) << qPrintable(accepted->Message);
}

TEST_P(ResourceLimitsTest, AScriptCannotTakeTheServersMemoryOrTime)
{
    startServer();
    logIn();
    const long before = residentMiB();
    const auto start = Clock::now();
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = QStringLiteral(
        "<W><FIELDSET><No>'x'.repeat(3e8).length</No><ID>while (true) {}</ID><Qty>?Qty * 2</Qty></FIELDSET>"
        "<GRID FIELD=\"ID;No;Qty\" CTRL=\"select * from orders\"/></W>");
    const auto reply = submit(word);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1);
    EXPECT_TRUE(reply->Text2.contains(QStringLiteral("<Qty>10</Qty>"))) << qPrintable(reply->Text2);
    // The field whose script failed is left empty, in either XML spelling.
    EXPECT_TRUE(reply->Text2.contains(QStringLiteral("<No></No>")) || reply->Text2.contains(QStringLiteral("<No/>")))
        << qPrintable(reply->Text2);
    EXPECT_LT(ElapsedMs(start), 6000);
    // Resident memory grows by less than 100 MiB, far below what 3e8 characters would take.
    EXPECT_LT(residentMiB() - before, 100);
    expectNormalClientServed("a script that asks for gigabytes");
}

} // namespace
