// A restricted user's request that would keep the engine inside one call
// past its time limit, over real sockets: another user's write goes through
// meanwhile (on SQLite, where the write lock is one for the whole file, the
// calls such a user reaches take time in proportion to their values, and an
// import stops at its time); on PostgreSQL, where such a call keeps its
// backend until it returns, it is answered at the limit and a user has at
// most two of them running.
#include "core/protocol_socket.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/system_schema.h"
#include "server_fixture.h"
#include "support/event_wait.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Engine;
using vesk::test::ClerkDigest;
using vesk::test::ElapsedMs;
using vesk::test::ServerTest;

const QString kTimeUp = QStringLiteral("请求执行超过1000毫秒");

class StuckCallTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200), Tag text)\r\ngo\r\n"
                            "insert into notes values(1,'一',null)\r\ngo\r\n"
                            "insert into notes values(2,'二',null)"));
        addClerk();
        // The notes panel (node 7), through which the clerk's group may add.
        exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,0,'便笺',2,0)\r\ngo\r\n"
                            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) values(7,'01',1,0,0,0)"));
        settings.Workers = 4;
        settings.RequestsPerUser = 2;
        settings.RequestTimeoutMs = 1000;
    }

    struct Outcome {
        std::unique_ptr<CGetData> hostile;
        long long hostileMs = 0;
        std::unique_ptr<CGetData> write;
        long long writeMs = 0;
    };

    // The restricted user's request, and half a second into it the
    // administrator's write of another row.
    Outcome writeWhile(const CSendData &hostile)
    {
        Outcome out;
        const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
        const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
        EXPECT_NE(clerk, 0);
        EXPECT_NE(administrator, 0);
        const auto start = Clock::now();
        std::thread sender([&] {
            out.hostile = sendFrom(hostile, clerk, "127.0.32.1", 120000);
            out.hostileMs = ElapsedMs(start);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto writeStart = Clock::now();
        out.write = sendFrom(request(RequestCommand::Query, QStringLiteral("update notes set Body='改' where ID=2")),
                             administrator, "127.0.0.1", 30000);
        out.writeMs = ElapsedMs(writeStart);
        sender.join();
        return out;
    }

    // 200,000 columns looked for among the 200,000 values of one row: a
    // search through every value for each column that none has makes 40
    // billion comparisons.
    static CSendData manyColumnsImport()
    {
        CSendData import = request(RequestCommand::ImportRows);
        import.TableName = QStringLiteral("notes");
        import.Number1 = 7; // the notes panel
        QString xml = QStringLiteral("<D><FIELD>");
        for (int c = 0; c < 200000; ++c)
            xml += QStringLiteral("<COL>c%1</COL>").arg(c);
        xml += QStringLiteral("<COL>ID</COL></FIELD><ROW>") + QStringLiteral("<e/>").repeated(200000)
               + QStringLiteral("<ID>3</ID></ROW></D>");
        import.XmlData = xml;
        return import;
    }

    // The write went through within two seconds; the hostile request was
    // answered: done, stopped at its time, or refused a value longer than its
    // program may hold or a call the engine could not stop.
    void expectWrittenMeanwhile(const Outcome &out, const char *what)
    {
        ASSERT_TRUE(out.write) << what;
        EXPECT_EQ(out.write->Status, 1) << what << ": " << qPrintable(out.write->Message);
        EXPECT_LT(out.writeMs, 2000) << what;
        EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=2")), QStringLiteral("改")) << what;
        ASSERT_TRUE(out.hostile) << what;
        if (out.hostile->Status != 1) {
            EXPECT_TRUE(out.hostile->Message.contains(kTimeUp) || out.hostile->Message.contains(QStringLiteral("值太长"))
                        || out.hostile->Message.contains(QStringLiteral("常量")))
                << what << ": " << qPrintable(out.hostile->Message);
        }
        EXPECT_LT(out.hostileMs, 10000) << what;
        std::printf("%s: answered after %lld ms; the other user's write took %lld ms\n", what, out.hostileMs,
                    out.writeMs);
    }
};
VESK_SERVER_TEST_SUITE(StuckCallTest);

namespace {

// A write of the clerk's through the notes panel (node 7): an insert or an
// update of the row with the key, the fields as named.
CSendData noteWrite(qint32 command, int id, const QString &body)
{
    struct Requests : ServerTest {
        using ServerTest::request;
    };
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    if (command == RequestCommand::InsertRow) {
        doc.AddChildElement(QStringLiteral("ITEM"), QString::number(id));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
    }
    doc.AddChildElement(QStringLiteral("ITEM"), body);
    doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
    CSendData r = Requests::request(command);
    r.Number1 = 7;
    r.TableName = QStringLiteral("notes");
    r.KeyField = QStringLiteral("ID");
    if (command != RequestCommand::InsertRow)
        r.KeyValue = QString::number(id);
    r.XmlData = doc.GetDocText();
    return r;
}

} // namespace

// A save that waits out its time for the writers' lock, which another
// program's transaction holds, tells its user the database is busy and to try
// again (not that a key was left empty, nor an engine's unspecified error),
// and stores nothing.
TEST_P(StuckCallTest, ASaveThatCannotHaveTheWritersLockSaysTheDatabaseIsBusy)
{
    // Longer than the wait for the lock.
    settings.RequestTimeoutMs = 60000;
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    CADOConnection other;
    ASSERT_TRUE(other.Open(database->connectionString())) << qPrintable(other.GetLastErrorText());
    ASSERT_TRUE(other.BeginTrans());
    ASSERT_TRUE(other.Execute(QStringLiteral("update notes set Tag='held' where ID=1")));
    CSendData import = request(RequestCommand::ImportRows);
    import.TableName = QStringLiteral("notes");
    import.KeyField = QStringLiteral("ID");
    import.Number1 = 7;
    import.XmlData = QStringLiteral("<D><FIELD><COL>ID</COL><COL>Body</COL></FIELD><ROW><ID>3</ID><Body>三</Body></ROW></D>");
    const struct {
        const char *what;
        CSendData request;
        bool byClerk;
    } saves[] = {
        {"an import", import, true},
        {"an update", noteWrite(RequestCommand::UpdateRow, 2, QStringLiteral("改")), true},
        {"the administrator's insert", noteWrite(RequestCommand::InsertRow, 3, QStringLiteral("三")), false},
    };
    for (const auto &save : saves) {
        const auto reply = save.byClerk ? sendFrom(save.request, clerk, "127.0.32.1", 120000)
                                        : sendFrom(save.request, administrator, "127.0.0.1", 120000);
        ASSERT_TRUE(reply) << save.what;
        EXPECT_EQ(reply->Status, 0) << save.what;
        EXPECT_TRUE(reply->Message.contains(QStringLiteral("请稍后再试"))) << save.what << ": " << qPrintable(reply->Message);
    }
    other.RollbackTrans();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where ID=3")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=2")), QStringLiteral("二"));
    // Once the other program lets go, the same save goes through.
    const auto again = sendFrom(noteWrite(RequestCommand::InsertRow, 3, QStringLiteral("三")), clerk, "127.0.32.1", 60000);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Status, 1) << qPrintable(again->Message);
}

// A request given up at its time while it goes on inside its write
// transaction (here a rule the administrator designed: an after-update
// trigger counting far past a second's work, on both engines) lets go of the
// transaction when it is given up: another user's write right after goes
// through instead of waiting out the lock, and the given-up update is not
// stored.
TEST_P(StuckCallTest, ARequestGivenUpLetsGoOfItsTransactionAtOnce)
{
    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'noteForm',6,"
                        "'update notes set Tag=(with recursive c(i) as (select 1 union all select i+1 from c "
                        "where i<2000000000) select max(i) from c) where ID=2')"));
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    CSendData update = noteWrite(RequestCommand::UpdateRow, 1, QStringLiteral("改一"));
    update.FileName = QStringLiteral("noteForm");
    const auto start = Clock::now();
    const auto given = sendFrom(update, clerk, "127.0.32.1", 120000);
    std::printf("the update was given up after %lld ms\n", ElapsedMs(start));
    ASSERT_TRUE(given);
    ASSERT_EQ(given->Status, 0) << qPrintable(given->Message);
    EXPECT_TRUE(given->Message.contains(kTimeUp)) << qPrintable(given->Message);
    const auto write = sendFrom(request(RequestCommand::Query, QStringLiteral("update notes set Body='改' where ID=2")),
                                administrator, "127.0.0.1", 60000);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->Status, 1) << qPrintable(write->Message);
    EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=2")), QStringLiteral("改"));
    EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=1")), QStringLiteral("一"));
}

// A save's refresh (its own query run again for the record count and totals)
// runs after its commit: a refresh that runs to the request's time leaves the
// saved row stored and answered as saved, and meanwhile holds no other user's
// save back. Each kind of save: an insert, an update, a delete.
TEST_P(StuckCallTest, ASavesRefreshRunsAfterItsCommit)
{
    settings.RequestTimeoutMs = 4000;
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    // Runs until the request's time stops it.
    const QString endless = GetParam() == Engine::Postgres
                                ? QStringLiteral("select ID, pg_sleep(600) as s from notes")
                                : QStringLiteral("with recursive c(i) as (select 1 union all select i+1 from c) "
                                                 "select count(*) as n from c");
    CSendData insert = noteWrite(RequestCommand::InsertRow, 3, QStringLiteral("三"));
    CSendData update = noteWrite(RequestCommand::UpdateRow, 3, QStringLiteral("叁"));
    CSendData remove = noteWrite(RequestCommand::DeleteRow, 1, QString());
    const struct {
        const char *what;
        CSendData save;
        QString stored; // the query that tells the save stored
    } saves[] = {
        {"an insert", insert, QStringLiteral("select count(*) from notes where ID=3 and Body='三'")},
        {"an update", update, QStringLiteral("select count(*) from notes where ID=3 and Body='叁'")},
        {"a delete", remove, QStringLiteral("select 1 - count(*) from notes where ID=1")},
    };
    int round = 0;
    for (const auto &s : saves) {
        SCOPED_TRACE(s.what);
        CSendData save = s.save;
        save.SqlText = endless;
        std::unique_ptr<CGetData> saved;
        std::atomic<bool> answered{false};
        std::thread sender([&] {
            saved = sendFrom(save, clerk, "127.0.32.1", 120000);
            answered = true;
        });
        // The save is stored before its refresh starts, not when it is answered.
        bool storedFirst = false;
        for (const auto end = Clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
             !storedFirst && !answered && Clock::now() < end;) {
            storedFirst = scalar(s.stored) == QLatin1String("1") && !answered;
            if (!storedFirst)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(storedFirst);
        // Another user's save meanwhile.
        const auto write = sendFrom(
            request(RequestCommand::Query, QStringLiteral("update notes set Body='改%1' where ID=2").arg(++round)),
            administrator, "127.0.0.1", 60000);
        sender.join();
        ASSERT_TRUE(write);
        EXPECT_EQ(write->Status, 1) << qPrintable(write->Message);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->Status, 1) << qPrintable(saved->Message);
        EXPECT_EQ(scalar(s.stored), QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=2")), QStringLiteral("改%1").arg(round));
    }
}

TEST_P(StuckCallTest, AnUpdateThatTrimsByALongSetLeavesOtherUsersWritesThrough)
{
    startServer();
    // The engines' own ltrim() compare every character of the set at every
    // character they take off: 600 million comparisons here (PostgreSQL), 3
    // billion (SQLite), in one call.
    const QString update =
        GetParam() == Engine::Postgres
            ? QStringLiteral("update notes set Tag=ltrim(repeat('a', 300000), repeat('b', 2000) || 'a') where ID=1")
            : QStringLiteral("update notes set Tag=ltrim(printf('%.*c', 300000, 'a'), printf('%.*c', 10000, 'b') || 'a') "
                             "where ID=1");
    const Outcome out = writeWhile(request(RequestCommand::Query, update));
    expectWrittenMeanwhile(out, "a long trim");
    if (GetParam() == Engine::Sqlite) {
        ASSERT_TRUE(out.hostile);
        EXPECT_EQ(out.hostile->Status, 1) << qPrintable(out.hostile->Message);
        EXPECT_EQ(scalar(QStringLiteral("select length(Tag) from notes where ID=1")), QStringLiteral("0"));
    }
}

TEST_P(StuckCallTest, AnImportOfManyColumnsNoRowHoldsLeavesOtherUsersWritesThrough)
{
    startServer();
    const Outcome out = writeWhile(manyColumnsImport());
    expectWrittenMeanwhile(out, "a hostile import");
    // Done, or stopped at its time with nothing of it left behind.
    ASSERT_TRUE(out.hostile);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where ID=3")),
              out.hostile->Status == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

// The same import is done in time in proportion to its size: well within a
// limit that leaves a slow, loaded machine room, where the search through
// every value took minutes.
TEST_P(StuckCallTest, AnImportOfManyColumnsNoRowHoldsIsDoneInTimeInProportionToItsSize)
{
    settings.RequestTimeoutMs = 20000;
    startServer();
    SetServerWaitTimeout(60000);
    logInAsClerk();
    const auto start = Clock::now();
    const auto imported = submit(manyColumnsImport());
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->Status, 1) << qPrintable(imported->Message);
    std::printf("the import answered after %lld ms\n", ElapsedMs(start));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where ID=3")), QStringLiteral("1"));
}

// A request whose statements stored nothing is told "stopped" at its time,
// whatever its first statement begins with: only a write the engine says it
// stored and committed keeps its reply, which then says what it did.
TEST_P(StuckCallTest, ARequestIsStoppedAtItsTimeUnlessAWriteOfItChangedSomething)
{
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    const bool postgres = GetParam() == Engine::Postgres;
    // Stopped by the engine at the request's time.
    const QString slow =
        postgres ? QStringLiteral("select count(*) from generate_series(1, 2000000000)")
                 : QStringLiteral("with recursive c(i) as (select 1 union all select i+1 from c where i<2000000000) "
                                  "select count(*) from c");
    struct Case {
        bool restricted;
        QString first;
        bool stored;
    };
    std::vector<Case> cases = {
        {true, QStringLiteral("with x as (select 1 as a) select a from x"), false},
        {true, QStringLiteral("/* a note */ select 1 as a"), false},
        {true, QStringLiteral("-- a note\r\nselect 1 as a"), false},
        {false, QStringLiteral("with x as (select 1 as a) select a from x"), false},
        {false, QStringLiteral("update notes set Tag='w' where ID=99"), false},
        {false, QStringLiteral("update notes set Tag='w' where ID=1"), true},
    };
    if (postgres) {
        // Writes that PostgreSQL tags as a read: through a function, and in a
        // data-modifying WITH.
        exec(QStringLiteral("create function tag_first() returns int language sql as "
                            "$$ update notes set Tag='w' where ID=1 returning 1 $$"));
        cases.push_back({true, QStringLiteral("(select 1 as a)"), false});
        // A transaction number alone stores nothing.
        cases.push_back({true, QStringLiteral("select txid_current() as a"), false});
        cases.push_back({true, QStringLiteral("select pg_current_xact_id() as a"), false});
        cases.push_back({false, QStringLiteral("select txid_current() as a"), false});
        cases.push_back({false, QStringLiteral("select tag_first() as a"), true});
        cases.push_back({false, QStringLiteral("with d as (update notes set Tag='w' where ID=1 returning ID) "
                                               "select ID as a from d"),
                         true});
    }
    for (const Case &c : cases) {
        // A query batch, and for the clerk's reads also a Word data request
        // whose grids are the two statements.
        CSendData batch = request(RequestCommand::QueryBatch);
        batch.SqlText = QStringLiteral("<Contents><ITEM NAME=\"a\">%1</ITEM><ITEM NAME=\"b\">%2</ITEM></Contents>")
                            .arg(c.first.toHtmlEscaped(), slow.toHtmlEscaped());
        CSendData word = request(RequestCommand::WordOutputData);
        word.TableName = QStringLiteral("<W><GRID FIELD=\"a\" CTRL=\"%1\"/><GRID FIELD=\"n\" CTRL=\"%2\"/></W>")
                             .arg(c.first.toHtmlEscaped(), slow.toHtmlEscaped());
        std::vector<CSendData> requests{batch};
        if (c.restricted && !c.stored)
            requests.push_back(word);
        for (const CSendData &sent : requests) {
            SCOPED_TRACE((c.restricted ? "clerk, request " : "administrator, request ")
                         + std::to_string(sent.Command) + ": " + c.first.toStdString());
            exec(QStringLiteral("update notes set Tag=null"));
            const auto reply = sendFrom(sent, c.restricted ? clerk : administrator,
                                        c.restricted ? "127.0.32.1" : "127.0.0.1", 60000);
            ASSERT_TRUE(reply);
            if (c.stored) {
                EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
                EXPECT_EQ(scalar(QStringLiteral("select Tag from notes where ID=1")), QStringLiteral("w"));
            } else {
                EXPECT_EQ(reply->Status, 0) << qPrintable(reply->Message);
                EXPECT_TRUE(reply->Message.contains(kTimeUp)) << qPrintable(reply->Message);
            }
        }
    }
}

// SQLite computes a statement's constant parts once, before its first row,
// with no look at an interrupt: a restricted user's statement built of many
// of them, each taking 16 MB, is stopped at its time all the same, and what it
// holds of SQLite's heap counts in its user's share of the memory budget.
class SqliteStuckCallTest : public StuckCallTest {
protected:
    // `count` constant terms of `bytes` each, in one value.
    static QString slowConstant(int count, int bytes)
    {
        QStringList groups;
        for (int g = 0; g < count; g += 100) {
            QStringList terms;
            for (int k = g; k < std::min(count, g + 100); ++k)
                terms << QStringLiteral("substr(printf('%.*c',%1,'a'),%2,1)").arg(bytes).arg(k + 1);
            groups << QStringLiteral("max(%1)").arg(terms.join(u','));
        }
        return QStringLiteral("max(%1,'')").arg(groups.join(u','));
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, SqliteStuckCallTest, ::testing::Values(Engine::Sqlite),
                         [](const auto &info) { return ::vesk::test::EngineName(info).toStdString(); });

TEST_P(SqliteStuckCallTest, AnUpdateOfManyConstantTermsLeavesOtherUsersWritesThrough)
{
    startServer();
    // 3000 terms of 1 MB, each within what a restricted printf may ask:
    // seconds of work together.
    const Outcome out =
        writeWhile(request(RequestCommand::Query,
                           QStringLiteral("update notes set Tag=%1 where ID=1").arg(slowConstant(3000, 1000000))));
    expectWrittenMeanwhile(out, "constant terms");
    ASSERT_TRUE(out.hostile);
    EXPECT_EQ(out.hostile->Status, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where Tag is null")), QStringLiteral("2"));
}

// Calls of the engine's own that take time in proportion to one large value
// and allocate nothing for it, applied to it again and again within one row
// (where the engine looks at no interrupt): a restricted update of 2000 of
// them holds no value as long (or is stopped at its time), another user's
// write goes through meanwhile, and the update stores nothing.
TEST_P(SqliteStuckCallTest, AnUpdateOfManyCallsOverOneLargeValueLeavesOtherUsersWritesThrough)
{
    exec(QStringLiteral("create table XL(ID int, V text, B text)\r\ngo\r\n"
                        "insert into XL values(1, printf('%.*c', 16000000, 'a'), printf('%.*c', 16000000, ' '))"));
    startServer();
    const struct {
        const char *what;
        const char *term; // %1: the term's number
    } calls[] = {
        {"length", "length(V)+%1"},
        {"substr", "length(substr(V,15999990+%1))"},
        {"soundex", "soundex(V)||%1"},
        {"trim", "length(trim(B))+%1"},
        {"min", "length(min(V,V))+%1"},
    };
    for (const auto &call : calls) {
        QStringList groups;
        for (int g = 0; g < 2000; g += 100) {
            QStringList terms;
            for (int k = g; k < g + 100; ++k)
                terms << QString::fromLatin1(call.term).arg(k);
            groups << QStringLiteral("max(%1)").arg(terms.join(u','));
        }
        const QString update =
            QStringLiteral("update notes set Tag=(select max(%1) from XL where ID=1) where ID=1").arg(groups.join(u','));
        exec(QStringLiteral("update notes set Body='二' where ID=2"));
        const Outcome out = writeWhile(request(RequestCommand::Query, update));
        expectWrittenMeanwhile(out, call.what);
        ASSERT_TRUE(out.hostile);
        EXPECT_EQ(out.hostile->Status, 0) << call.what;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where Tag is null")), QStringLiteral("2"))
            << call.what;
    }
}

// A restricted update that compares one 16 MB value with another thousands
// of times within one row (where the engine looks at no interrupt), by every
// form of comparison: its values are bounded by the length of its program,
// so it is refused at once, and another user's write goes through.
TEST_P(SqliteStuckCallTest, AnUpdateComparingLargeValuesManyTimesLeavesOtherUsersWritesThrough)
{
    exec(QStringLiteral("create table XL(ID int, V text, W text, N text)\r\ngo\r\n"
                        "insert into XL values(1, printf('%.*c', 16000000, 'a'), printf('%.*c', 16000000, 'a'), "
                        "printf('%.*c', 16000000, '1'))"));
    startServer();
    const struct {
        const char *what;
        const char *term;
    } comparisons[] = {
        {"=", "V=W"},
        {"<", "V<W"},
        {"in", "V in (W)"},
        {"nocase", "V=W collate nocase"},
        {"a number read from a text", "N=1"},
    };
    for (const auto &c : comparisons) {
        const QString group = QStringLiteral("max(%1)").arg(QStringList(100, QString::fromLatin1(c.term)).join(u','));
        const QString update = QStringLiteral("update notes set Tag='w' where ID=1 and exists(select 1 from XL where max(%1))")
                                   .arg(QStringList(20, group).join(u','));
        exec(QStringLiteral("update notes set Body='二' where ID=2"));
        const Outcome out = writeWhile(request(RequestCommand::Query, update));
        ASSERT_TRUE(out.write) << c.what;
        EXPECT_EQ(out.write->Status, 1) << c.what << ": " << qPrintable(out.write->Message);
        EXPECT_LT(out.writeMs, 2000) << c.what;
        ASSERT_TRUE(out.hostile) << c.what;
        EXPECT_EQ(out.hostile->Status, 0) << c.what;
        EXPECT_TRUE(out.hostile->Message.contains(QStringLiteral("值太长"))) << c.what << ": "
                                                                           << qPrintable(out.hostile->Message);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where Tag is null")), QStringLiteral("2")) << c.what;
    }
}

// The bound on a restricted statement's values leaves a statement of a few
// steps free to read a 16 MB value and to write one of megabytes (with time
// enough for a loaded machine: the bound, not the clock, is what is tested).
TEST_P(SqliteStuckCallTest, AShortStatementStillReadsAndWritesLargeValues)
{
    exec(QStringLiteral("create table XL(ID int, V text)\r\ngo\r\n"
                        "insert into XL values(1, printf('%.*c', 16000000, 'a'))"));
    settings.RequestTimeoutMs = 60000;
    startServer();
    logInAsClerk();
    const auto read = submit(request(RequestCommand::Query, QStringLiteral("select length(V) as n from XL")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Status, 1) << qPrintable(read->Message);
    EXPECT_TRUE(read->ResultXml.contains(QStringLiteral("16000000"))) << qPrintable(read->ResultXml.left(300));
    const auto written =
        submit(request(RequestCommand::Query, QStringLiteral("update notes set Tag=printf('%.*c', 900000, 'b') where ID=2")));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Status, 1) << qPrintable(written->Message);
    EXPECT_EQ(scalar(QStringLiteral("select length(Tag) from notes where ID=2")), QStringLiteral("900000"));
}

// The engine's printf spends time in proportion to its widths and
// precisions, in one call: a restricted user's are bounded, the results are
// the engine's own.
TEST_P(SqliteStuckCallTest, ARestrictedPrintfIsTheEnginesWithinABoundedWidth)
{
    // The widths are refused by their bound, not by the clock: time enough
    // for the administrator's two million characters on a loaded machine.
    settings.RequestTimeoutMs = 30000;
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    const struct {
        bool restricted;
        const char *sql;
        const char *result; // in the reply's rows; null: refused
    } cases[] = {
        {true, "select printf('%5d|%-3s|%.2f|%%|%c', 42, 'ab', 3.14159, '中文') as v", "   42|ab |3.14|%|中"},
        {true, "select format('%*d|%.*c', 4, 7, 3, 'x') as v", "   7|xxx"},
        {true, "select length(printf('%.*c', 16000000, 'a')) as v", nullptr},
        {true, "select length(printf('%600000d%600000d', 1, 2)) as v", nullptr},
        {false, "select length(printf('%.*c', 2000000, 'a')) as v", "2000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const auto reply = sendFrom(request(RequestCommand::Query, QString::fromUtf8(c.sql)),
                                    c.restricted ? clerk : administrator, c.restricted ? "127.0.32.1" : "127.0.0.1",
                                    30000);
        ASSERT_TRUE(reply);
        if (!c.result) {
            EXPECT_EQ(reply->Status, 0);
            EXPECT_TRUE(reply->Message.contains(QStringLiteral("printf的宽度和精度合计太大"))) << qPrintable(reply->Message);
            continue;
        }
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_TRUE(reply->ResultXml.contains(QString::fromUtf8(c.result)))
            << qPrintable(reply->ResultXml.left(300));
    }
}

TEST_P(SqliteStuckCallTest, AQueryHoldsNoMoreOfSqlitesHeapThanItsUsersShare)
{
    // Room for what the query below holds (about 290 MB), not for 60 MB
    // besides; the budget's share of one user is 224 MiB.
    settings.SqliteMemoryBytes = 330000000;
    settings.RequestTimeoutMs = 20000;
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    // Twelve different constant values of 8 and 16 MB, made before the first
    // row and kept to the end, then seconds of counting.
    QStringList held;
    for (int k = 0; k < 12; ++k)
        held << QStringLiteral("substr(hex(zeroblob(%1)),ID,1)").arg(8000000 + k);
    const QString hog =
        QStringLiteral("select %1 as h, (with recursive c(i) as (select 1 union all select i+1 from c "
                       "where i<300000000+notes.ID*0) select count(*) from c) as s from notes")
            .arg(held.join(QStringLiteral("||")));
    std::unique_ptr<CGetData> hostile;
    std::atomic<bool> answered{false};
    std::thread sender([&] {
        hostile = sendFrom(request(RequestCommand::Query, hog), clerk, "127.0.32.1", 120000);
        answered = true;
    });
    // The administrator asks once the query holds more than its share, or
    // once it is answered (the server runs in this process).
    const auto start = Clock::now();
    while (!answered.load() && sqlite3_memory_used() < 250000000 && ElapsedMs(start) < vesk::test::kPatienceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto asked = sendFrom(request(RequestCommand::Query, QStringLiteral("select length(randomblob(60000000)) as n")),
                                administrator, "127.0.0.1", 30000);
    sender.join();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Status, 1) << qPrintable(asked->Message);
    EXPECT_TRUE(asked->ResultXml.contains(QStringLiteral("60000000"))) << qPrintable(asked->ResultXml.left(200));
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->Status, 0);
    // Values of that length are more than a statement of its steps may hold
    // now, which refuses it first.
    EXPECT_TRUE(hostile->Message.contains(QStringLiteral("查询结果太大")) || hostile->Message.contains(QStringLiteral("值太长")))
        << qPrintable(hostile->Message);
}

// PostgreSQL's btrim() looks at no cancel either, and a backend ends only
// once its call returns.
class PostgresStuckCallTest : public StuckCallTest {};
INSTANTIATE_TEST_SUITE_P(Engines, PostgresStuckCallTest, ::testing::Values(Engine::Postgres),
                         [](const auto &info) { return ::vesk::test::EngineName(info).toStdString(); });

// A row lock in a restricted user's query would hold every row the query
// reads for as long as its call runs, and an array overlap (&&) answers no
// cancel: the lock is refused, and another user's save of any of those rows
// goes through.
TEST_P(PostgresStuckCallTest, ARestrictedQueryLocksNoRowsItDoesNotWrite)
{
    startServer();
    // 2.5 billion comparisons in one call (seconds), after every row of notes is locked.
    const QString locking = QStringLiteral(
        "with l as materialized (select ID from notes for update) "
        "select (select count(*) from l) as n, "
        "((select array_agg(g) from generate_series(1, 50000) g) && (select array_agg(-g) from generate_series(1, 50000) g)) as o");
    const Outcome out = writeWhile(request(RequestCommand::Query, locking));
    ASSERT_TRUE(out.write);
    EXPECT_EQ(out.write->Status, 1) << qPrintable(out.write->Message);
    EXPECT_LT(out.writeMs, 2000);
    EXPECT_EQ(scalar(QStringLiteral("select Body from notes where ID=2")), QStringLiteral("改"));
    ASSERT_TRUE(out.hostile);
    EXPECT_EQ(out.hostile->Status, 0);
    EXPECT_TRUE(out.hostile->Message.contains(QStringLiteral("查询不能锁定行"))) << qPrintable(out.hostile->Message);
}

// No restricted statement takes or waits for an advisory lock: the
// restricted login may call none of their functions, and a session's lock
// would outlive its request. The administrator's save goes through.
TEST_P(PostgresStuckCallTest, ARestrictedStatementTakesNoAdvisoryLock)
{
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(clerk, 0);
    ASSERT_NE(administrator, 0);
    const QString calls[] = {
        QStringLiteral("select pg_advisory_xact_lock(1986359147, 1) as l"),
        QStringLiteral("select pg_try_advisory_xact_lock(1986359147, 1) as l, Body from notes"),
        QStringLiteral("select pg_catalog.pg_try_advisory_lock(1986359147, 1) as l"),
        QStringLiteral("select \"pg_advisory_lock_shared\"(1986359147, 1) as l"),
        QStringLiteral("select pg_try_advisory_xact_lock_shared(1986359147, 1) as l"),
        QStringLiteral("select pg_advisory_unlock_all() as l"),
        QStringLiteral("update notes set Tag = pg_try_advisory_xact_lock(1986359147, 1)::text where ID=1"),
    };
    for (const QString &sql : calls) {
        const auto refused = sendFrom(request(RequestCommand::Query, sql), clerk, "127.0.32.1", 30000);
        ASSERT_TRUE(refused) << qPrintable(sql);
        EXPECT_EQ(refused->Status, 0) << qPrintable(sql);
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("权限")))
            << qPrintable(sql) << ": " << qPrintable(refused->Message);
    }
    const auto write = sendFrom(request(RequestCommand::Query, QStringLiteral("update notes set Body='改' where ID=2")),
                                administrator, "127.0.0.1", 30000);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->Status, 1) << qPrintable(write->Message);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where Tag is not null")), QStringLiteral("0"));
}

// A request that only read, though it took a transaction number, is given up
// at its time whatever the connection's earlier transactions wrote: the
// clerk's two inserts right before it on the same connection (one worker)
// count as nothing of the request's.
TEST_P(PostgresStuckCallTest, ARequestThatOnlyReadIsGivenUpAtItsTimeWhateverItsConnectionWroteBefore)
{
    settings.Workers = 1;
    startServer();
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    ASSERT_NE(clerk, 0);
    CXmlDoc batch;
    batch.AddSiblingElement(QStringLiteral("Contents"));
    batch.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("select txid_current() as t"));
    batch.SetChildAttribute(QStringLiteral("NAME"), QStringLiteral("number"));
    batch.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("select pg_sleep(5) as s"));
    batch.SetChildAttribute(QStringLiteral("NAME"), QStringLiteral("wait"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int id = 0; id < 2; ++id) {
            const auto inserted = sendFrom(
                request(RequestCommand::Query, QStringLiteral("insert into notes values(%1,'新',null)").arg(10 * round + id + 3)),
                clerk, "127.0.32.1", 30000);
            ASSERT_TRUE(inserted);
            ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
        }
        const auto read = sendFrom(request(RequestCommand::QueryBatch, batch.GetDocText()), clerk, "127.0.32.1", 60000);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Status, 0) << qPrintable(read->Message);
        EXPECT_TRUE(read->Message.contains(kTimeUp)) << qPrintable(read->Message);
    }
}

// The calls PostgreSQL looks at no cancel in (nor terminate, nor a DROP
// DATABASE waiting for it), worked out even while their statement is planned:
// a restricted user's are refused unless what they look for is a short
// constant, and nothing of them keeps running; with such a constant they run.
TEST_P(PostgresStuckCallTest, CallsThatAnswerNoCancelAreRefusedToARestrictedUser)
{
    startServer();
    logInAsClerk();
    const QString calls[] = {
        // Seconds of work in one call, while the statement is planned.
        QStringLiteral("select position(decode(repeat('00', 300000) || '01', 'hex') in "
                       "decode(repeat('00', 600000), 'hex')) as p"),
        QStringLiteral("select length(btrim(repeat('a', 300000), repeat('b', 8000) || 'a')) as n"),
        QStringLiteral("select length(translate(repeat('a', 300000), repeat('b', 8000) || 'a', 'x')) as n"),
        QStringLiteral("select repeat('a', 3000000) like '%' || repeat('a', 3000) || 'b%' as p"),
        QStringLiteral("select (select array_agg(g) from generate_series(1, 50000) g) @> "
                       "(select array_agg(g) from generate_series(1, 50000) g) as o"),
    };
    for (const QString &sql : calls) {
        const auto start = Clock::now();
        const auto refused = submit(request(RequestCommand::Query, sql));
        ASSERT_TRUE(refused) << qPrintable(sql);
        EXPECT_EQ(refused->Status, 0) << qPrintable(sql);
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("常量"))) << qPrintable(sql) << ": "
                                                                      << qPrintable(refused->Message);
        EXPECT_LT(ElapsedMs(start), 5000) << qPrintable(sql);
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                                    "state = 'active' and "
                                    "(query like 'select position%' or query like 'select length%' or "
                                    "query like 'select repeat%' or query like 'select (select array%')")),
              QStringLiteral("0"));
    const auto found = submit(request(
        RequestCommand::Query, QStringLiteral("select position('二' in Body) as p, replace(Body, '一', Body) as r from notes "
                                              "where Body like '%一%' and btrim(Body, ' ') <> ''")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Status, 1) << qPrintable(found->Message);
    EXPECT_TRUE(found->ResultXml.contains(QStringLiteral("<R>一</R>"))) << qPrintable(found->ResultXml);
}

// A request that only read is given up a moment after its time even while a
// call that answers no cancel keeps its worker (another takes its place).
TEST_P(PostgresStuckCallTest, AWordDataRequestThatOnlyReadIsGivenUpAtItsTimeInACallThatAnswersNoCancel)
{
    startServer();
    // An administrator's: a restricted user's call of that kind is refused.
    const qint32 administrator = logInFrom("127.0.32.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(administrator, 0);
    // 6 billion comparisons in one call: seconds even on a fast machine.
    const QString stuck = QStringLiteral("select char_length(btrim(repeat('a', 300000), repeat('b', 20000) || 'a')) as n");
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = QStringLiteral("<W><GRID FIELD=\"a\" CTRL=\"%1\"/><GRID FIELD=\"n\" CTRL=\"%2\"/></W>")
                         .arg(QStringLiteral("with x as (select 1 as a) select a from x").toHtmlEscaped(),
                              stuck.toHtmlEscaped());
    const auto start = Clock::now();
    const auto reply = sendFrom(word, administrator, "127.0.32.1", 120000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(kTimeUp)) << qPrintable(reply->Message);
    std::printf("answered after %lld ms\n", ElapsedMs(start));
}

TEST_P(PostgresStuckCallTest, CallsThatAnswerNoCancelAreAnsweredAtTheLimitTwoAtATime)
{
    startServer();
    // An administrator's calls: a restricted user's of that kind are refused.
    const qint32 administrator = logInFrom("127.0.33.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    ASSERT_NE(administrator, 0);
    // 750 million comparisons: some seconds in the backend.
    const QString trim = QStringLiteral("select length(btrim(repeat('a', 300000), repeat('b', 2500) || 'a')) as n");
    const QString running =
        QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                       "state = 'active' and query like 'select length(btrim%'");
    std::vector<std::unique_ptr<CGetData>> replies(3);
    std::vector<long long> took(3, 0);
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    const auto start = Clock::now();
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&, i] {
            replies[size_t(i)] = sendFrom(request(RequestCommand::Query, trim), administrator, "127.0.33.1", 120000);
            took[size_t(i)] = ElapsedMs(start);
            ++answered;
        });
    }
    // However the calls go, no more than two of the user's run at once.
    int most = 0;
    while (answered.load() < 3 && ElapsedMs(start) < vesk::test::kPatienceMs) {
        most = std::max(most, scalar(running).toInt());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread &t : senders)
        t.join();
    EXPECT_EQ(most, 2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(replies[size_t(i)]) << i;
        EXPECT_EQ(replies[size_t(i)]->Status, 0) << i;
        EXPECT_TRUE(replies[size_t(i)]->Message.contains(kTimeUp)) << i << ": " << qPrintable(replies[size_t(i)]->Message);
    }
    std::sort(took.begin(), took.end());
    std::printf("answered after %lld, %lld and %lld ms\n", took[0], took[1], took[2]);
    // Two at their limit (and the grace after it); the third only once one of
    // theirs had returned, and at its own limit after that. Its start follows
    // the first answer, less the time that answer took to travel, whichever of
    // the two returned second.
    EXPECT_LT(took[1], 5000);
    EXPECT_GT(took[2] - took[0], settings.RequestTimeoutMs - 100);
}

// Three calls that answer no cancel, given up at their time, while another
// user asks again and again for what takes no time: the cancels of the calls
// and the ends of their sessions hold up no other request.
TEST_P(PostgresStuckCallTest, GivenUpCallsDoNotSlowAnotherUsersRequests)
{
    settings.RequestsPerUser = 3;
    startServer();
    const qint32 administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
    const qint32 clerk = logInFrom("127.0.32.1", vesk::test::kClerk, ClerkDigest());
    ASSERT_NE(administrator, 0);
    ASSERT_NE(clerk, 0);
    // Billions of comparisons in one call each: seconds in the backend.
    const QString stuck = QStringLiteral("select length(btrim(repeat('a', 300000), repeat('b', 8000) || 'a')) as n");
    std::vector<std::thread> senders;
    std::atomic<int> stopped{0};
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&] {
            const auto reply = sendFrom(request(RequestCommand::Query, stuck), administrator, "127.0.0.1", 120000);
            if (reply && reply->Status == 0 && reply->Message.contains(kTimeUp))
                ++stopped;
        });
    }
    // Once the three are given up (their limit and a grace after it).
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::vector<long long> took;
    const auto start = Clock::now();
    while (ElapsedMs(start) < 4000) {
        const auto asked = Clock::now();
        const auto reply = sendFrom(request(RequestCommand::Query, QStringLiteral("select 1 as a")), clerk,
                                    "127.0.32.1", 60000);
        took.push_back(ElapsedMs(asked));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    }
    for (std::thread &t : senders)
        t.join();
    EXPECT_EQ(stopped.load(), 3);
    std::sort(took.begin(), took.end());
    std::printf("%zu requests meanwhile: median %lld ms, longest %lld ms\n", took.size(), took[took.size() / 2],
                took.back());
    // A loaded machine's bound, where each took seconds.
    EXPECT_LT(took.back(), 1500);
}

} // namespace
