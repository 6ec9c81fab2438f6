// One user, one address or a crowd without a login cannot take the server
// from the others: a request ends at its time limit however many statements
// and scripts it runs; one login's requests wait their turn beyond a few at
// once; a frame without a good token is answered and closed after its first
// bytes; connections that have shown nothing cannot hold every slot; tokens
// the server ended are told so and old or guessed tokens never keep an
// office out; password guesses are bounded per user from everywhere.
// Clients other than the normal one come from other loopback addresses.
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/event_wait.h"

#include <QtEndian>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Engine;
using vesk::test::archived;
using vesk::test::ClerkDigest;
using vesk::test::ElapsedMs;
using vesk::test::frame;
using vesk::test::RawClient;
using vesk::test::ServerTest;

class FairShareTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString rows = QStringLiteral("create table orders(ID int, No varchar(20), Qty int)");
        for (int i = 1; i <= 10; ++i)
            rows += QStringLiteral("\r\ngo\r\ninsert into orders values(%1,'A-%1',%1)").arg(i);
        exec(rows);
        addClerk();
        limits.WaitTimeoutMs = 3000;
        limits.FirstFrameMs = 5000;
        limits.RequestDeadlineMs = 20000;
        limits.MinTransferRate = 2000;
        limits.MaxFrameLength = 8 << 20;
        limits.MaxRequestBytes = 16 << 20;
        settings.Workers = 3;
        settings.StatementTimeoutMs = 1500;
    }

    // A statement that runs into the statement time-out.
    QString slowStatement() const
    {
        return GetParam() == Engine::Postgres
                   ? QStringLiteral("select pg_sleep(5)")
                   : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n) select count(*) from n");
    }

    // How a client may write a request's class header: as this system's
    // client does, or with the long tag the archive reads alike, plain or
    // compressed.
    enum class Form { Usual, LongTag, LongTagCompressed };

    // The request as a raw client from `from` sends it, and the reply.
    std::unique_ptr<CGetData> send(CSendData request, qint32 token, const char *from, int withinMs = 10000,
                                   Form form = Form::Usual)
    {
        request.Token = token;
        QByteArray body = archived(request);
        if (form != Form::Usual)
            body = QByteArray::fromHex("ff7fffff0000") + body.mid(2);
        RawClient client(serverPort, from);
        if (!client.send(form == Form::LongTagCompressed ? frame(vesk::test::compressed(body), 1) : frame(body, 0)))
            return nullptr;
        return client.reply(withinMs);
    }

    // The clerk and three more users each send `each` slow requests at once
    // from addresses of their own (`net`.1 to .4) to eight workers; meanwhile
    // the administrator's query is answered twice within `withinMs`, and in
    // the end every slow request is answered.
    void expectServedWhileFourUsersSend(int each, const char *net, long long withinMs)
    {
        settings.Workers = 8;
        settings.RequestsPerUser = 2;
        for (const char *name : {"clerk2", "clerk3", "clerk4"})
            exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('%1','01','%2')")
                     .arg(QLatin1String(name), ClerkDigest()));
        startServer();
        logIn();
        const qint32 administrator = CurrentLogin().Token;
        std::vector<std::thread> crowd;
        std::atomic<int> answered{0};
        const char *users[] = {"clerk", "clerk2", "clerk3", "clerk4"};
        for (int u = 0; u < 4; ++u) {
            const QByteArray from = QStringLiteral("%1.%2").arg(QLatin1String(net)).arg(u + 1).toLatin1();
            const qint32 token = logInFrom(from.constData(), QString::fromLatin1(users[u]), ClerkDigest());
            EXPECT_NE(token, 0) << users[u];
            for (int i = 0; token != 0 && i < each; ++i) {
                crowd.emplace_back([&, token, from] {
                    if (send(request(RequestCommand::Query, slowStatement()), token, from.constData(), 60000))
                        answered.fetch_add(1);
                });
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        for (int i = 0; i < 2; ++i) {
            const auto begin = Clock::now();
            const auto reply =
                send(request(RequestCommand::Query, QStringLiteral("select 1")), administrator, "127.0.0.1");
            EXPECT_TRUE(reply) << i;
            if (reply)
                EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
            EXPECT_LT(ElapsedMs(begin), withinMs) << "the administrator's query " << i;
        }
        for (std::thread &t : crowd)
            t.join();
        EXPECT_EQ(answered.load(), 4 * each);
    }

    // Logs in from an address; the token, 0 when refused.
    qint32 logInFrom(const char *from, const QString &user, const QString &digest, QString *message = nullptr)
    {
        CSendData login = request(RequestCommand::Login);
        login.FileName = user;
        login.KeyValue = digest;
        const auto reply = send(login, 0, from);
        if (message)
            *message = reply ? reply->Message : QStringLiteral("(no reply)");
        return reply && reply->Status == 1 ? reply->Number1 : 0;
    }
};
VESK_SERVER_TEST_SUITE(FairShareTest);

TEST_P(FairShareTest, ARequestEndsAtItsTimeLimitWhateverItRuns)
{
    settings.RequestTimeoutMs = 2000;
    settings.ScriptTimeMs = 500;
    startServer();
    logInAs(QStringLiteral("clerk"), ClerkDigest());
    const QString expected = QStringLiteral("请求执行超过2000毫秒");

    // Four statements that would each run for a minute (SQLite's without end).
    const QString endless = GetParam() == Engine::Postgres ? QStringLiteral("select pg_sleep(60)") : slowStatement();
    CSendData batch = request(RequestCommand::QueryBatch);
    for (const char *name : {"a", "b", "c", "d"})
        batch.SqlText += QStringLiteral("<ITEM NAME=\"%1\">%2</ITEM>").arg(QLatin1String(name), endless);
    batch.SqlText = QStringLiteral("<Contents>") + batch.SqlText + QStringLiteral("</Contents>");
    // A formula that runs to the script limit, once per row.
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = QStringLiteral("<W><FIELDSET><No>while (true) {}</No></FIELDSET>"
                                    "<GRID FIELD=\"ID;No\" CTRL=\"select * from orders\"/></W>");
    for (const CSendData &slow : {batch, word}) {
        const auto start = Clock::now();
        const auto reply = submit(slow);
        const long long took = ElapsedMs(start);
        ASSERT_TRUE(reply) << slow.Command;
        EXPECT_EQ(reply->Status, 0) << slow.Command;
        EXPECT_TRUE(reply->Message.contains(expected)) << slow.Command << ": " << qPrintable(reply->Message);
        // Ended by the limit, not by what it runs: a loaded machine may be slow to answer.
        EXPECT_LT(took, 15000) << slow.Command;
    }
    // The connection serves the next request as ever.
    const auto after = submit(request(RequestCommand::Query, QStringLiteral("select No from orders")));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Status, 1) << qPrintable(after->Message);
}

TEST_P(FairShareTest, OneLoginsRequestsWaitTheirTurnAndOthersGoPast)
{
    settings.RequestsPerUser = 2;
    startServer();
    logIn();
    const qint32 administrator = CurrentLogin().Token;
    const qint32 clerk = logInFrom("127.0.0.1", QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(clerk, 0);

    // However its class header is written, a request is its sender's.
    for (const Form form : {Form::Usual, Form::LongTag, Form::LongTagCompressed}) {
        SCOPED_TRACE(int(form));
        // Six slow requests of one login at once, on three workers.
        std::vector<std::thread> flood;
        std::atomic<int> answered{0};
        std::atomic<long long> last{0};
        const auto start = Clock::now();
        for (int i = 0; i < 6; ++i) {
            flood.emplace_back([&] {
                const auto reply =
                    send(request(RequestCommand::Query, slowStatement()), clerk, "127.0.20.1", 20000, form);
                if (reply)
                    answered.fetch_add(1);
                last.store(std::max(last.load(), ElapsedMs(start)));
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Another user is answered at once, more than once.
        for (int i = 0; i < 3; ++i) {
            const auto begin = Clock::now();
            const auto reply = send(request(RequestCommand::Query, QStringLiteral("select No from orders")),
                                    administrator, "127.0.0.1");
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
            EXPECT_LT(ElapsedMs(begin), 1000) << "another user's query " << i;
        }
        for (std::thread &t : flood)
            t.join();
        // None lost; two at a time, so three rounds of the statement limit.
        EXPECT_EQ(answered.load(), 6);
        EXPECT_GE(last.load(), 3 * 1500 - 300);
    }
}

TEST_P(FairShareTest, UsersTakeTurnsSoANewcomerWaitsOneRequestWhateverTheBacklog)
{
    // Four users send eight slow requests each: every worker busy, four rounds
    // queued. The administrator, with nothing running, goes before the users'
    // queued requests.
    expectServedWhileFourUsersSend(8, "127.0.25", 3000);
}

TEST_P(FairShareTest, ANewcomerIsServedWhileFourUsersFillEveryWorker)
{
    // Two slow requests of each of four users, as many as there are workers:
    // the administrator waits for none of them.
    settings.StatementTimeoutMs = 5000;
    expectServedWhileFourUsersSend(2, "127.0.27", 2000);
}

TEST_P(FairShareTest, ALogoutGoesPastItsUsersOwnSlowRequests)
{
    settings.RequestsPerUser = 2;
    settings.StatementTimeoutMs = 4000;
    startServer();
    const char *from = "127.0.28.1";
    const qint32 clerk = logInFrom(from, QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(clerk, 0);
    std::vector<std::thread> slow;
    for (int i = 0; i < 2; ++i)
        slow.emplace_back([&] { send(request(RequestCommand::Query, slowStatement()), clerk, from, 30000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const auto begin = Clock::now();
    const auto loggedOut = send(request(RequestCommand::Logout), clerk, from);
    const long long tookMs = ElapsedMs(begin);
    ASSERT_TRUE(loggedOut);
    EXPECT_EQ(loggedOut->Status, 1) << qPrintable(loggedOut->Message);
    EXPECT_LT(tookMs, 2000);
    // The session is over at once.
    const auto after = send(request(RequestCommand::KeepAlive), clerk, from);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Status, 2);
    for (std::thread &t : slow)
        t.join();
}

// A user's frames take the memory budget from their first bytes, within that
// user's share: however large the records they announce and however slowly
// they come, the rest of the budget answers others.
TEST_P(FairShareTest, OneUsersFramesInFlightLeaveOthersTheRestOfTheBudget)
{
    limits.MemoryBudgetBytes = 128 << 20; // a user's share: 112 MiB
    limits.MaxFrameLength = 2 << 20;
    limits.MaxRequestBytes = 64 << 20;
    limits.MinTransferRate = 0;
    exec(GetParam() == Engine::Postgres
             ? QStringLiteral("create table wide(ID int, T varchar(1000))\r\ngo\r\n"
                              "insert into wide select i, repeat('w', 1000) from generate_series(1, 2000) as g(i)")
             : QStringLiteral("create table wide(ID int, T varchar(1000))\r\ngo\r\n"
                              "insert into wide with recursive n(i) as (select 1 union all select i+1 from n "
                              "where i < 2000) select i, printf('%.*c', 1000, 'w') from n"));
    startServer();
    logIn();
    const char *from = "127.0.29.1";
    const qint32 clerk = logInFrom(from, QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(clerk, 0);

    // The start of a compressed frame of 1 MiB whose record says it unpacks
    // to `record` bytes: it costs the frame and three times the record.
    CSendData held = request(RequestCommand::Query, QStringLiteral("select 1"));
    held.Token = clerk;
    const auto announcing = [&](quint32 record) {
        QByteArray body = vesk::test::compressed(archived(held));
        qToLittleEndian<quint32>(record, body.data());
        body += vesk::test::RandomBytes(512);
        return frame(body, 1, 1 << 20);
    };
    RawClient first(serverPort, from);
    ASSERT_TRUE(first.send(announcing(30 << 20)));
    ASSERT_TRUE(vesk::test::waitUntil([&] { return server->memoryBudget().used() >= (91 << 20); }));
    {
        // Past the user's share: refused, though the budget has room.
        RawClient past(serverPort, from);
        ASSERT_TRUE(past.send(announcing(7 << 20)));
        const auto refused = past.reply(vesk::test::kPatienceMs);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Status, 0);
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("服务器繁忙"))) << qPrintable(refused->Message);
    }
    // Up to the share, another frame of the user's is taken.
    RawClient second(serverPort, from);
    ASSERT_TRUE(second.send(announcing(6 << 20)));
    ASSERT_TRUE(vesk::test::waitUntil([&] { return server->memoryBudget().used() >= (110 << 20); }));

    // The administrator's 2 MB of rows (16 MiB of the budget) are answered meanwhile.
    const auto rows = submit(request(RequestCommand::Query, QStringLiteral("select T from wide")));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->Status, 1) << qPrintable(rows->Message);
    EXPECT_EQ(rows->Number4, 2000);
}

TEST_P(FairShareTest, OneUsersSlowUploadsLeaveOtherUsersTransfersAnswered)
{
    settings.RequestsPerUser = 2;
    settings.Transfers = 8;
    startServer();
    logIn();
    const char *from = "127.0.26.1";
    const qint32 clerk = logInFrom(from, QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(clerk, 0);

    // Eight uploads of one user at 6,000 bytes a second, above the least rate,
    // for as long as the test lasts.
    std::atomic<bool> stop{false};
    std::atomic<int> moving{0};
    std::vector<std::thread> uploads;
    for (int i = 0; i < 8; ++i) {
        uploads.emplace_back([&, i] {
            CSendData upload = request(RequestCommand::UploadFile);
            upload.Token = clerk;
            upload.KeyValue = QStringLiteral("slow%1.bin").arg(i);
            RawClient client(serverPort, from);
            client.send(frame(archived(upload), 0));
            // The acknowledgement comes when a transfer thread takes the upload.
            QByteArray ack;
            while (!stop.load() && ack.size() < 4)
                ack += client.receive(4 - ack.size(), 200);
            if (ack.size() < 4)
                return;
            moving.fetch_add(1);
            QByteArray length(4, Qt::Uninitialized);
            qToLittleEndian<qint32>(1 << 20, length.data());
            bool open = client.send(length);
            // Catching up after a late wake-up keeps the rate on a loaded machine.
            const auto begin = Clock::now();
            long long sent = 0;
            while (open && !stop.load()) {
                const long long due = 6 * ElapsedMs(begin) + 600 - sent;
                if (due > 0) {
                    open = client.send(QByteArray(int(due), 'u'));
                    sent += due;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    const auto settled = Clock::now() + std::chrono::seconds(10);
    while (moving.load() < 2 && Clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Another user's upload and download go through meanwhile.
    const QString source = folder.file(QStringLiteral("client/a.bin"));
    const QByteArray content = vesk::test::RandomBytes(200000);
    ASSERT_TRUE(vesk::test::WriteWholeFile(source, content));
    auto begin = Clock::now();
    const auto stored = submit(fileRequest(RequestCommand::UploadFile, source, QStringLiteral("a.bin")));
    EXPECT_LT(ElapsedMs(begin), 5000) << "another user's upload";
    const int movingDuringOthers = moving.load();
    if (stored && stored->Status == 1) {
        const CSendData download = fileRequest(RequestCommand::DownloadFile, stored->NewKey,
                                               folder.file(QStringLiteral("client/b.bin")), QStringLiteral("Temporary"));
        begin = Clock::now();
        const auto fetched = submit(download);
        EXPECT_LT(ElapsedMs(begin), 5000) << "another user's download";
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->Status, 1);
        EXPECT_TRUE(vesk::test::ReadWholeFile(download.KeyValue) == content);
    }
    stop.store(true);
    for (std::thread &t : uploads)
        t.join();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Status, 1) << qPrintable(stored->Message);
    // The user's own uploads took no more than their share, a turn at a time.
    EXPECT_EQ(movingDuringOthers, 2);
}

TEST_P(FairShareTest, ALargeFrameWithoutAGoodTokenIsAnsweredAndClosedAfterItsFirstBytes)
{
    startServer();
    CSendData large = request(RequestCommand::Query, QStringLiteral("select 1"));
    large.Token = 424242;
    large.Padding = QString(1 << 20, u's');
    const QByteArray whole = frame(archived(large), 0);
    RawClient stranger(server->port(), "127.0.21.1");
    ASSERT_TRUE(stranger.send(whole.left(200)));
    const auto start = Clock::now();
    const auto reply = stranger.reply(1500);
    ASSERT_TRUE(reply) << "no reply while the body still comes";
    EXPECT_EQ(reply->Status, 2);
    EXPECT_LT(ElapsedMs(start), 1500);
    // Closed: the rest of the body finds no reader.
    bool open = true;
    for (int i = 0; i < 50 && open; ++i) {
        open = stranger.send(whole.mid(200 + i * 4096, 4096));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(open);
}

TEST_P(FairShareTest, ConnectionsThatShowNothingCannotHoldEverySlot)
{
    limits.MaxConnections = 16;
    limits.MaxConnectionsPerAddress = 8;
    startServer();
    // Sixteen connections that send the start of a frame and then nothing.
    const QByteArray start = frame(archived(request(RequestCommand::UserList)), 0).left(6);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (const char *from : {"127.0.22.1", "127.0.22.2"}) {
        for (int i = 0; i < 8; ++i) {
            idle.push_back(std::make_unique<RawClient>(server->port(), from));
            idle.back()->send(start);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 3; ++i) {
        const auto begin = Clock::now();
        logIn();
        const auto reply = submit(request(RequestCommand::Query, QStringLiteral("select No from orders")));
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_LT(ElapsedMs(begin), 1000) << i;
    }
    EXPECT_LE(server->activeConnections(), 16);
}

TEST_P(FairShareTest, EndedTokensAreToldSoAndNoTokenKeepsAnAddressFromLoggingIn)
{
    limits.FreeFailures = 1; // sixteen unknown tokens from one address before it is shut out
    limits.SessionsPerUser = 1;
    startServer();
    const char *office = "127.0.23.1";
    CSendData keepAlive = request(RequestCommand::KeepAlive);
    // Logged out, and ended by a newer login of the same user: told so, as
    // often as sent, and counted as no guess.
    const qint32 loggedOut = logInFrom(office, QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(loggedOut, 0);
    ASSERT_TRUE(send(request(RequestCommand::Logout), loggedOut, office));
    const qint32 replaced = logInFrom(office, QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(replaced, 0);
    const qint32 current = logInFrom(office, QStringLiteral("clerk"), ClerkDigest());
    ASSERT_NE(current, 0);
    for (int i = 0; i < 40; ++i) {
        const auto reply = send(keepAlive, i % 2 ? loggedOut : replaced, office);
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->Status, 2) << i;
    }
    // Tokens that match nothing: a while, then closed without a word.
    int told = 0;
    bool shutOut = false;
    for (int i = 0; i < 40 && !shutOut; ++i) {
        keepAlive.Token = 5000 + i;
        RawClient guess(server->port(), office);
        guess.send(frame(archived(keepAlive), 0));
        if (guess.closedSilently(vesk::test::kPatienceMs))
            shutOut = true;
        else
            ++told;
    }
    EXPECT_TRUE(shutOut);
    EXPECT_GE(told, 10);
    // Another guess keeps the address shut out while it is looked at.
    const auto guessAgain = [&] {
        keepAlive.Token = 6000;
        RawClient guess(server->port(), office);
        guess.send(frame(archived(keepAlive), 0));
        EXPECT_TRUE(guess.closedSilently(vesk::test::kPatienceMs));
    };
    // The office still logs in, and its own sessions are served...
    guessAgain();
    const qint32 fresh = logInFrom(office, QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(fresh, 0);
    for (const qint32 token : {fresh, current}) {
        guessAgain();
        const auto reply = send(request(RequestCommand::Query, QStringLiteral("select No from orders")), token, office);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    }
    // ...but not another address's session, which would tell a guesser it hit.
    logIn();
    guessAgain();
    keepAlive.Token = CurrentLogin().Token;
    RawClient elsewhere(server->port(), office);
    elsewhere.send(frame(archived(keepAlive), 0));
    EXPECT_TRUE(elsewhere.closedSilently(vesk::test::kPatienceMs));
}

TEST_P(FairShareTest, PasswordGuessesAreBoundedPerUserFromEveryAddress)
{
    limits.FreeFailures = 2; // two per user and address; eight per user in all
    startServer();
    const QString wrong = Md5HexOfString(QStringLiteral("guess"));
    for (int i = 0; i < 10; ++i) {
        const QByteArray from = QStringLiteral("127.0.24.%1").arg(i + 1).toLatin1();
        EXPECT_EQ(logInFrom(from.constData(), QStringLiteral("clerk"), wrong), 0) << i;
    }
    QString message;
    EXPECT_EQ(logInFrom("127.0.24.100", QStringLiteral("clerk"), ClerkDigest(), &message), 0);
    EXPECT_TRUE(message.contains(QStringLiteral("次数太多"))) << qPrintable(message);
    // Another user is not concerned.
    EXPECT_NE(logInFrom("127.0.24.100", QStringLiteral("管理员"), DefaultPasswordDigest()), 0);
}

} // namespace
