// A request that runs up against its time limit, over real sockets: its
// reply says what happened to its writes. A write stored before the limit is
// answered with its result (told "stopped", the client would keep the record
// new and store it a second time); only one given up before its commit is
// answered "stopped", and then nothing of it is stored.
#include "core/protocol_client.h"
#include "core/protocol_socket.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/event_wait.h"
#include "support/reply_relay.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using vesk::test::ServerTest;

class StoredWriteReplyTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200))"));
        addClerk();
    }

    static CSendData insertRow(int id)
    {
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("Contents"));
        doc.AddChildElement(QStringLiteral("ITEM"), QString::number(id));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
        doc.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("第%1条").arg(id));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
        CSendData r = request(RequestCommand::InsertRow);
        r.TableName = QStringLiteral("notes");
        r.KeyField = QStringLiteral("ID");
        r.XmlData = doc.GetDocText();
        return r;
    }
};
VESK_SERVER_TEST_SUITE(StoredWriteReplyTest);

// Each insert and each statement outside a transaction, the administrator's
// and a restricted user's, with a limit so short that many of them meet it on
// the way: the row is there exactly when the reply says it was stored.
TEST_P(StoredWriteReplyTest, AWriteIsAnsweredStoppedOnlyWhenNothingOfItIsStored)
{
    // The shortest limit a login gets through now and then: the writes after
    // it meet that limit at every step, their commits too.
    qint32 administrator = 0;
    qint32 clerk = 0;
    int limitMs = 1;
    // Logins stopped by the limit are not the password's fault.
    limits.FreeFailures = 1000;
    for (;; limitMs *= 2) {
        ASSERT_LE(limitMs, 256) << "no login got through";
        settings.RequestTimeoutMs = limitMs;
        server.reset();
        startServer();
        administrator = clerk = 0;
        for (int attempt = 0; attempt < 20 && administrator == 0; ++attempt)
            administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
        for (int attempt = 0; attempt < 20 && clerk == 0; ++attempt)
            clerk = logInFrom("127.0.0.2", vesk::test::kClerk, vesk::test::ClerkDigest());
        if (administrator != 0 && clerk != 0)
            break;
    }
    const QString timeUp = QStringLiteral("请求执行超过%1毫秒,已停止").arg(limitMs);
    constexpr int kRows = 300;
    std::vector<bool> answeredStored(size_t(3 * kRows) + 1, false);
    int stopped = 0;
    for (int id = 1; id <= 3 * kRows; ++id) {
        // The first third through the executor's own transaction, the others
        // as one statement that commits by itself, the last third the
        // restricted user's.
        const CSendData sent = id <= kRows
                                   ? insertRow(id)
                                   : request(RequestCommand::Query,
                                             QStringLiteral("insert into notes values(%1,'第%1条')").arg(id));
        const bool restricted = id > 2 * kRows;
        const auto reply = sendFrom(sent, restricted ? clerk : administrator, restricted ? "127.0.0.2" : "127.0.0.1",
                                    30000);
        ASSERT_TRUE(reply) << id;
        answeredStored[size_t(id)] = reply->Status == 1;
        if (reply->Status != 1) {
            EXPECT_TRUE(reply->Message.contains(timeUp))
                << id << ": " << qPrintable(reply->Message);
            ++stopped;
        }
    }
    const QString list = scalar(GetParam() == platform::db::Engine::Postgres
                                    ? QStringLiteral("select string_agg(cast(ID as varchar), ',') from notes")
                                    : QStringLiteral("select group_concat(ID) from notes"));
    std::vector<bool> there(answeredStored.size(), false);
    int stored = 0;
    for (const QString &id : list.split(u',', Qt::SkipEmptyParts)) {
        const int n = id.toInt();
        ASSERT_TRUE(n >= 1 && n <= 3 * kRows && !there[size_t(n)]) << qPrintable(list);
        there[size_t(n)] = true;
        ++stored;
    }
    for (int id = 1; id <= 3 * kRows; ++id) {
        EXPECT_EQ(there[size_t(id)], answeredStored[size_t(id)])
            << "row " << id << (there[size_t(id)] ? " stored, answered stopped" : " answered stored, not there");
    }
    std::printf("limit %d ms: %d of %d writes stored, %d answered stopped\n", limitMs, stored, 3 * kRows, stopped);
}

// A write that returns its rows (insert … returning), more of them than the
// reply's budget takes, shown whole or a page of them: the reply cannot be
// made, so nothing of the write is stored and the refusal says why, in the
// budget's words, for the administrator and a restricted user alike. A write
// whose reply fits (a page of the same rows) is stored and answered.
TEST_P(StoredWriteReplyTest, AWriteWhoseRowsPassTheReplyBudgetStoresNothing)
{
    limits.MemoryBudgetBytes = 4 << 20;
    startServer();
    const auto insert = [&](int rows) {
        return GetParam() == platform::db::Engine::Postgres
                   ? QStringLiteral("insert into notes select g, repeat('x', 100) from generate_series(1, %1) g "
                                    "returning *")
                         .arg(rows)
                   : QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<%1) "
                                    "insert into notes select x, hex(zeroblob(50)) from c returning *")
                         .arg(rows);
    };
    const QString budgetWords = QStringLiteral("服务器的内存预算(4MB)");
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "restricted" : "administrator");
        restricted ? logInAsClerk() : logIn();
        const struct {
            int rows;
            int pageSize;
        } cases[] = {{20000, 0}, {60000, 600}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.pageSize);
            CSendData sent = request(RequestCommand::Query, insert(c.rows));
            sent.Number3 = c.pageSize;
            const auto reply = submit(sent);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->Status, 0) << qPrintable(reply->Message);
            EXPECT_TRUE(reply->Message.contains(budgetWords)) << qPrintable(reply->Message);
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes")), QStringLiteral("0"));
        }
        CSendData paged = request(RequestCommand::Query, insert(2000));
        paged.Number3 = 600;
        const auto reply = submit(paged);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(reply->Number3, 4);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes")), QStringLiteral("2000"));
        exec(QStringLiteral("delete from notes"));
    }
}

// The same in a batch of named queries: an item that writes the rows it
// answers is stored only when its rows are in the reply. Before, the item
// past the budget was named refused ("请缩小查询范围") with its 20,000 rows
// stored, and its retry stored them again.
TEST_P(StoredWriteReplyTest, ABatchItemWhoseRowsPassTheReplyBudgetStoresNothing)
{
    limits.MemoryBudgetBytes = 4 << 20;
    startServer();
    logIn();
    const auto insert = [&](int from, int rows) {
        return (GetParam() == platform::db::Engine::Postgres
                    ? QStringLiteral("insert into notes select g, repeat('x', 100) from generate_series(%1, %2) g "
                                     "returning *")
                    : QStringLiteral("with recursive c(x) as (select %1 union all select x+1 from c where x<%2) "
                                     "insert into notes select x, hex(zeroblob(50)) from c returning *"))
            .arg(from)
            .arg(from + rows - 1);
    };
    const auto item = [](const QString &name, const QString &sql) {
        return QStringLiteral("<ITEM NAME=\"%1\">%2</ITEM>").arg(name, sql.toHtmlEscaped());
    };
    const auto reply = submit(request(RequestCommand::QueryBatch,
                                      QStringLiteral("<Contents>") + item(QStringLiteral("big"), insert(1, 20000))
                                          + item(QStringLiteral("small"), insert(30001, 5))
                                          + item(QStringLiteral("none"), QStringLiteral("update notes set Body='y' where ID<0 returning *"))
                                          + QStringLiteral("</Contents>")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_TRUE(reply->Message.startsWith(QStringLiteral("big: "))) << qPrintable(reply->Message);
    EXPECT_FALSE(reply->Message.contains(QStringLiteral("small"))) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes")), QStringLiteral("5"));
    EXPECT_EQ(scalar(QStringLiteral("select min(ID) from notes")), QStringLiteral("30001"));
}

// The client waits for a write's reply as long as the server is at work on
// it, past its own wait (the request may wait its turn behind its user's
// others, or be an import of many minutes): each wait without a reply is
// followed by a connection test, and while the server answers, the wait
// goes on. Told "no reply in time", the user would save again what the
// server stored.
TEST_P(StoredWriteReplyTest, TheClientWaitsForAReplyWhileTheServerAnswers)
{
    startServer();
    vesk::test::ReplyRelay relay(serverPort);
    ASSERT_NE(relay.port(), 0);
    serverPort = relay.port();
    useNetwork();
    logIn();
    SetServerWaitTimeout(3000);
    relay.HoldNext();
    CSendData insert = insertRow(1);
    insert.Token = CurrentLogin().Token;
    std::unique_ptr<CGetData> reply;
    std::atomic<bool> done{false};
    std::thread client([&] {
        reply = SendServerRequest(insert);
        done = true;
    });
    // Held past a wait of the client's, and the test that follows it.
    EXPECT_TRUE(vesk::test::waitUntil([&] { return relay.ConnectionCount() >= 3 || done.load(); }));
    EXPECT_FALSE(done.load()) << "the client stopped waiting for the reply";
    relay.Release();
    client.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes")), QStringLiteral("1"));
}

} // namespace

namespace {

using vesk::test::ServerTest;

// A procedure that commits its own work (PostgreSQL) stores it as it goes:
// once begun, it is answered with what it did when it ends, never "stopped"
// at the request's time while what it committed stays.
TEST_P(StoredWriteReplyTest, AProcedureThatCommitsByItselfIsNotAnsweredStopped)
{
    if (GetParam() != platform::db::Engine::Postgres)
        GTEST_SKIP() << "only PostgreSQL has procedures that commit";
    exec(QStringLiteral("create procedure note_then_wait() language plpgsql as $$ begin "
                        "insert into notes values(1, 'a'); commit; perform pg_sleep(3); end $$"));
    settings.RequestTimeoutMs = 1000;
    startServer();
    logIn();
    const auto reply = submit(request(RequestCommand::Query, QStringLiteral("call note_then_wait()")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes")), QStringLiteral("1"));
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
}

// Scripts of several statements (a grid's operation, a button's statement, a
// timed transaction) as command 2 carries them, with the administrator's and
// a restricted user's rights.
class ScriptReplyTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200))"));
        addClerk();
    }

    QString count() { return scalar(QStringLiteral("select count(*) from notes")); }
};
VESK_SERVER_TEST_SUITE(ScriptReplyTest);

// A script stopped after its first statement stored a row (by a later
// statement's failure, or at the request's time) is answered so, and nothing
// of it is stored: told "stopped", its sender would run it again. One that
// runs to its end stores every statement's rows.
TEST_P(ScriptReplyTest, AScriptStoppedOnItsWayStoresNothing)
{
    settings.RequestTimeoutMs = 1000;
    startServer();
    const QString slow = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<2000000000) "
                                        "select count(*) as n from c");
    const struct {
        const char *name;
        QString script;
        QString answer;
    } stopped[] = {
        {"a later statement meets the request's time",
         QStringLiteral("insert into notes values(1,'一')\r\ngo\r\n") + slow,
         QStringLiteral("请求执行超过1000毫秒,已停止")},
        {"a later statement fails",
         QStringLiteral("insert into notes values(2,'二')\r\ngo\r\ninsert into no_such_table values(1)"), QString()},
    };
    for (const bool restricted : {false, true}) {
        restricted ? logInAsClerk() : logIn();
        for (const auto &c : stopped) {
            SCOPED_TRACE(testing::Message() << c.name << (restricted ? ", restricted" : ""));
            const auto reply = submit(request(RequestCommand::Query, c.script));
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->Status, 0);
            EXPECT_FALSE(reply->Message.isEmpty());
            if (!c.answer.isEmpty())
                EXPECT_TRUE(reply->Message.contains(c.answer)) << qPrintable(reply->Message);
            EXPECT_EQ(count(), QStringLiteral("0"));
        }
        const auto whole = submit(request(
            RequestCommand::Query,
            QStringLiteral("insert into notes values(3,'三')\r\ngo\r\ninsert into notes values(4,'四')\r\ngo\r\n"
                           "select count(*) as n from notes")));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->Status, 1) << qPrintable(whole->Message);
        EXPECT_TRUE(whole->ResultXml.contains(QStringLiteral(">2<"))) << qPrintable(whole->ResultXml);
        EXPECT_EQ(count(), QStringLiteral("2"));
        exec(QStringLiteral("delete from notes"));
    }
}

// A script's own transaction words are refused, through the server and on
// the client's own database alike: nothing of the script is stored, and no
// transaction it opened outlives it, inside which every later save would
// fail (SQLite) or be undone with it.
TEST_P(ScriptReplyTest, AScriptsOwnTransactionWordsAreRefused)
{
    startServer();
    const QString refusal = QStringLiteral("不能执行事务控制语句");
    const QStringList scripts = {
        QStringLiteral("begin transaction\r\ngo\r\ninsert into notes values(1,'一')"),
        QStringLiteral("insert into notes values(2,'二')\r\ngo\r\ncommit transaction\r\ngo\r\ninsert into notes values(3,'三')"),
        QStringLiteral("end transaction"),
        QStringLiteral("insert into notes values(4,'四'); savepoint s; insert into notes values(5,'五')"),
    };
    int saved = 0;
    for (const bool network : {true, false}) {
        network ? useNetwork() : useLocal();
        logIn();
        for (const QString &script : scripts) {
            SCOPED_TRACE(testing::Message() << (network ? "server: " : "own database: ") << qPrintable(script));
            const auto reply = submit(request(RequestCommand::Query, script));
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->Status, 0);
            EXPECT_TRUE(reply->Message.contains(refusal)) << qPrintable(reply->Message);
            // The next save goes through, on its own.
            CXmlDoc doc;
            doc.AddSiblingElement(QStringLiteral("Contents"));
            doc.AddChildElement(QStringLiteral("ITEM"), QString::number(100 + saved));
            doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
            CSendData insert = request(RequestCommand::InsertRow);
            insert.TableName = QStringLiteral("notes");
            insert.KeyField = QStringLiteral("ID");
            insert.XmlData = doc.GetDocText();
            const auto saveReply = submit(insert);
            ASSERT_TRUE(saveReply);
            EXPECT_EQ(saveReply->Status, 1) << qPrintable(saveReply->Message);
            ++saved;
            EXPECT_EQ(count(), QString::number(saved));
        }
    }
}

} // namespace
