#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/debug_message_sink.h"
#include "data/last_database_error.h"
#include "data/new_database.h"
#include "database_fixture.h"
#include "platform/codepage.h"
#include "platform/db/connection.h"
#include "platform/db/init_string.h"
#include "platform/request_deadline.h"
#include "support/event_wait.h"
#include "support/test_env.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

using vesk::test::DatabaseTest;

class AdoConnectionTest : public DatabaseTest {
protected:
    int64_t count(const QString &table)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) as n from ") + table)) << qPrintable(rs.GetLastErrorText());
        int64_t n = -1;
        EXPECT_TRUE(rs.GetFieldLong(QStringLiteral("n"), n));
        return n;
    }
};
VESK_DATABASE_TEST_SUITE(AdoConnectionTest);

TEST_P(AdoConnectionTest, ExecutesScriptsStatementByStatement)
{
    exec(QStringLiteral("create table t(id int, name varchar(20))\r\ngo\r\n"
                        "insert into t values(1,'a')\r\ngo\r\ninsert into t values(2,'b')\r\ngo\r\ninsert into t values(3,'c')"));
    exec(QStringLiteral("update t set name='x' where id>=2"));
    EXPECT_EQ(db.GetRecordsAffected(), 2);
    EXPECT_EQ(count(QStringLiteral("t")), 3);

    // Nothing to run is success: comments only, blanks only, an empty text.
    for (const char *script : {"-- nothing\r\n-- at all", "    ", ""})
        EXPECT_TRUE(db.Execute(QString::fromUtf8(script))) << script;

    // The first failure stops the script; what ran before it stays.
    EXPECT_FALSE(db.Execute(QStringLiteral("insert into t values(4,'d')\r\ngo\r\ninsert into nosuch values(1)\r\n"
                                           "go\r\ninsert into t values(5,'e')")));
    EXPECT_EQ(count(QStringLiteral("t")), 4);
    const QString error = db.GetLastErrorText();
    EXPECT_TRUE(error.startsWith(QStringLiteral("CADORecordset Error\n\tCode = 80040e37\n\tCode meaning = IDispatch error #3127\n\tSource = ")))
        << qPrintable(error);
    EXPECT_TRUE(error.endsWith(QStringLiteral("\n\tSQL=insert into nosuch values(1)"))) << qPrintable(error);
    EXPECT_EQ(db.GetLastErrorCode(), 0x80040E37u);
    EXPECT_EQ(LastDatabaseError(), error);
}

// A comment inside a statement, at the end of a line or on a line of its own, is
// dropped and the statement runs whole; between whole statements it separates
// them. The same for a script run and for a recordset's statements.
TEST_P(AdoConnectionTest, CommentsNeverCutAStatementShort)
{
    exec(QStringLiteral("create table t(id int, x int)"));
    const char *scripts[] = {
        "update t set x=1 -- 只改第二行\r\nwhere id=2",
        "update t set x=1\r\n-- 只改第二行\r\nwhere id=2",
        "update t set x=1--只改第二行\r\nwhere id=2",
    };
    const auto changed = [this] {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select id from t where x=1 order by id"))) << qPrintable(rs.GetLastErrorText());
        QStringList ids;
        for (; !rs.IsEof(); rs.MoveNext())
            ids << rs.GetFieldText(QStringLiteral("id"), 0, 0);
        return ids;
    };
    for (const char *script : scripts) {
        SCOPED_TRACE(script);
        exec(QStringLiteral("delete from t\r\ngo\r\ninsert into t values(1,0)\r\n-- the rows\r\n"
                            "insert into t values(2,0)\r\n-- to change\r\ninsert into t values(3,0)"));
        ASSERT_EQ(count(QStringLiteral("t")), 3);
        VESK_DB_ASSERT(db, Execute(QString::fromUtf8(script)));
        EXPECT_EQ(db.GetRecordsAffected(), 1);
        EXPECT_EQ(changed(), QStringList{QStringLiteral("2")});

        exec(QStringLiteral("update t set x=0"));
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QString::fromUtf8(script) + QStringLiteral("\r\n-- then\r\nselect count(*) as n from t")))
            << qPrintable(rs.GetLastErrorText());
        EXPECT_EQ(changed(), QStringList{QStringLiteral("2")});
    }
}

// A comment keeps two statements apart whatever the next one's first word, and
// never cuts a trigger's or a function's body or an upsert in two: the engine
// runs each as it was written.
TEST_P(AdoConnectionTest, CommentsKeepStatementsApartAndBodiesWhole)
{
    exec(QStringLiteral("create table t(id int primary key, x int)\r\ngo\r\ninsert into t values(1,0)\r\ngo\r\n"
                        "insert into t values(2,0)"));
    const auto xs = [this] {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select x from t order by id"))) << qPrintable(rs.GetLastErrorText());
        QStringList values;
        for (; !rs.IsEof(); rs.MoveNext())
            values << rs.GetFieldText(QStringLiteral("x"), 0, 0);
        return values.join(QLatin1Char(','));
    };
    const struct {
        const char *sqlite;
        const char *postgres;
        const char *x; // the values afterwards
    } scripts[] = {
        // Statements whose first words the splitter did not know.
        {"update t set x=1 where id=2\r\n-- 下一步\r\nvalues(1)", "update t set x=1 where id=2\r\n-- 下一步\r\nvalues(1)", "0,1"},
        {"update t set x=2 where id=1\r\n-- 下一步\r\nanalyze\r\n-- 再\r\nreindex t",
         "update t set x=2 where id=1\r\n-- 下一步\r\nset datestyle to ISO", "2,1"},
        {"update t set x=3 where id=2\r\n-- 下一步\r\nreindex t", "update t set x=3 where id=2\r\n-- 下一步\r\nshow datestyle",
         "2,3"},
        // An upsert with a comment before its DO.
        {"insert into t(id,x) values(1,7) on conflict(id)\r\n-- 已有则改\r\ndo update set x=excluded.x",
         "insert into t(id,x) values(1,7) on conflict(id)\r\n-- 已有则改\r\ndo update set x=excluded.x", "7,3"},
        // Bodies with comments inside: a trigger's, a function's.
        {"create trigger tr after insert on t begin\r\n-- 记一笔\r\nupdate t set x=x+1 where id=1;\r\nend",
         "create function f() returns trigger as $$\r\nbegin\r\n-- 记一笔\r\nupdate t set x=x+1 where id=1;\r\n"
         "return new;\r\nend\r\n$$ language plpgsql\r\ngo\r\n"
         "create trigger tr after insert on t for each row\r\n-- 调用\r\nexecute function f()",
         "7,3"},
        {"insert into t values(3,0)", "insert into t values(3,0)", "8,3,0"},
        {"select 1", "create function g() returns int language sql begin atomic\r\n-- 一条\r\nselect 5;\r\nend",
         "8,3,0"},
    };
    for (const auto &script : scripts) {
        const QString text = pick(script.sqlite, script.postgres);
        SCOPED_TRACE(qPrintable(text));
        VESK_DB_ASSERT(db, Execute(text));
        EXPECT_EQ(xs(), QString::fromUtf8(script.x));
    }
}

TEST_P(AdoConnectionTest, TransactionsCommitAndRollBack)
{
    exec(QStringLiteral("create table t(id int)"));
    VESK_DB_ASSERT(db, BeginTrans());
    exec(QStringLiteral("insert into t values(1)"));
    VESK_DB_ASSERT(db, RollbackTrans());
    EXPECT_EQ(count(QStringLiteral("t")), 0);

    // A failing statement inside a transaction undoes only itself, so the
    // commit keeps the rest (PostgreSQL would otherwise drop it all at commit).
    VESK_DB_ASSERT(db, BeginTrans());
    exec(QStringLiteral("insert into t values(1)"));
    EXPECT_FALSE(db.Execute(QStringLiteral("insert into nosuch values(1)")));
    exec(QStringLiteral("insert into t values(2)"));
    VESK_DB_ASSERT(db, CommitTrans());
    EXPECT_EQ(count(QStringLiteral("t")), 2);

    // Nested levels roll back on their own.
    VESK_DB_ASSERT(db, BeginTrans());
    exec(QStringLiteral("insert into t values(3)"));
    VESK_DB_ASSERT(db, BeginTrans());
    exec(QStringLiteral("insert into t values(4)"));
    VESK_DB_ASSERT(db, RollbackTrans());
    VESK_DB_ASSERT(db, CommitTrans());
    EXPECT_EQ(count(QStringLiteral("t")), 3);
    EXPECT_FALSE(db.CommitTrans());
}

// A request's commit says whether it stored something: rows changed by a
// statement the transaction kept, whether the statement's tag told so or not.
// On PostgreSQL a transaction that only read stored nothing (SQLite's BEGIN
// IMMEDIATE takes the write lock, and its commit counts as a write).
TEST_P(AdoConnectionTest, ACommitSaysWhetherItStoredSomething)
{
    exec(QStringLiteral("create table t(id int)\r\ngo\r\ninsert into t values(1)"));
    struct Case {
        const char *name;
        std::vector<QString> steps; // "begin", "commit", "rollback" or a statement
        bool stored;
    };
    std::vector<Case> cases = {
        {"an insert", {"begin", "insert into t values(2)", "commit"}, true},
        {"an insert rolled back", {"begin", "insert into t values(2)", "rollback"}, false},
        {"an insert kept past an inner level rolled back",
         {"begin", "insert into t values(2)", "begin", "insert into t values(3)", "rollback", "commit"},
         true},
        {"an insert after an inner level rolled back",
         {"begin", "begin", "select count(*) from t", "rollback", "insert into t values(2)", "commit"},
         true},
        {"a delete", {"begin", "delete from t where id=1", "commit"}, true},
        // Alone, whatever the statement's tag says ("SELECT 1").
        {"a table made from a query alone", {"create table made as select * from t"}, true},
    };
    if (onPostgres()) {
        cases.push_back({"a materialized view made alone", {"create materialized view shown as select * from t"}, true});
        cases.push_back({"a table made by select into alone", {"select * into selected from t"}, true});
        cases.push_back({"a read", {"begin", "select count(*) from t", "commit"}, false});
        cases.push_back({"an update of no row", {"begin", "update t set id=id where id<0", "commit"}, false});
        cases.push_back({"a function made",
                         {"begin", "create function put_one() returns int language sql as "
                                   "$$ insert into t values(9) returning 1 $$", "commit"},
                         true});
        cases.push_back({"a write a select does", {"begin", "select put_one() as n", "commit"}, true});
        // EXPLAIN ANALYZE runs what it explains.
        cases.push_back({"an insert explained alone", {"explain analyze insert into t values(2)"}, true});
        cases.push_back({"a read explained alone", {"explain analyze select count(*) from t"}, false});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::RequestDeadlineScope request(600000);
        for (const QString &step : c.steps) {
            if (step == QStringLiteral("begin"))
                VESK_DB_ASSERT(db, BeginTrans());
            else if (step == QStringLiteral("commit"))
                VESK_DB_ASSERT(db, CommitTrans());
            else if (step == QStringLiteral("rollback"))
                VESK_DB_ASSERT(db, RollbackTrans());
            else
                exec(step);
        }
        EXPECT_EQ(platform::requestCommitted(), c.stored);
    }
}

// A batch of reads said to write nothing is still asked whether it stored: a
// function said to change nothing (immutable) is run by PostgreSQL while it
// plans the read, even under a false condition, and what it stored stands.
TEST_P(AdoConnectionTest, ABatchOfReadsThatStoredIsAWrite)
{
    if (!onPostgres())
        GTEST_SKIP() << "a function run while a read is planned is PostgreSQL's";
    exec(QStringLiteral("create function made_object() returns int language plpgsql immutable as "
                        "$$ begin perform lo_create(0); return 1; end $$"));
    exec(QStringLiteral("create view shown as select made_object() as x"));
    exec(QStringLiteral("create table t(id int)"));
    const struct {
        const char *table;
        bool stored;
    } cases[] = {{"t", false}, {"shown", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const platform::RequestDeadlineScope request(600000);
        std::vector<platform::db::BatchQuery> batch(2);
        batch[0].sql = QStringLiteral("select * from %1 where 1=2").arg(QLatin1String(c.table));
        batch[1].sql = QStringLiteral("select count(*) from t");
        for (platform::db::BatchQuery &q : batch)
            q.writesNothing = true;
        db.GetConnection()->executeBatch(batch);
        ASSERT_TRUE(batch[0].ok && batch[1].ok) << qPrintable(batch[0].error.description);
        EXPECT_EQ(platform::requestCommitted(), c.stored);
    }
    EXPECT_EQ(count(QStringLiteral("pg_largeobject_metadata")), 1);
}

// A read that takes a transaction number is no write, whatever the
// connection's earlier transactions wrote: PostgreSQL's counts of changed
// rows hold those of a session's earlier transactions until it hands them to
// its statistics. Each time the writes come right before the read, in the
// same second, and the read's request is told nothing was stored; a write
// after them is.
TEST_P(AdoConnectionTest, AReadIsNoWriteWhateverTheConnectionWroteBeforeIt)
{
    exec(QStringLiteral("create table t(id int)"));
    std::vector<std::vector<QString>> writes = {
        {"begin", "insert into t values(1)", "commit", "begin", "insert into t values(2)", "commit"},
        {"insert into t values(3)", "insert into t values(4)"},
        {"delete from t where id=1", "update t set id=5 where id=2"},
        {"begin", "insert into t values(6)", "rollback"},
        {"drop table if exists made", "create table made as select * from t"},
    };
    if (onPostgres())
        writes.push_back({"explain analyze insert into t values(8)"});
    // SQLite's transactions take the write lock at their BEGIN, and one that
    // only read is called stored (the safe way): its read stands alone.
    std::vector<std::vector<QString>> reads = {{"select txid_current() as x"}};
    if (onPostgres()) {
        reads.push_back({"begin", "select txid_current() as x", "commit"});
        reads.push_back({"begin", "select count(*) from t", "select txid_current() as x", "commit"});
    }
    const auto run = [&](const std::vector<QString> &steps) {
        for (const QString &step : steps) {
            if (step == QStringLiteral("begin"))
                VESK_DB_ASSERT(db, BeginTrans());
            else if (step == QStringLiteral("commit"))
                VESK_DB_ASSERT(db, CommitTrans());
            else if (step == QStringLiteral("rollback"))
                VESK_DB_ASSERT(db, RollbackTrans());
            else if (!onPostgres() && step.contains(QLatin1String("txid_current")))
                exec(QStringLiteral("select 1 as x"));
            else
                exec(step);
        }
    };
    for (size_t w = 0; w < writes.size(); ++w) {
        for (size_t r = 0; r < reads.size(); ++r) {
            SCOPED_TRACE(testing::Message() << "writes " << w << ", read " << r);
            {
                const platform::RequestDeadlineScope request(600000);
                run(writes[w]);
            }
            {
                const platform::RequestDeadlineScope request(600000);
                run(reads[r]);
                EXPECT_FALSE(platform::requestCommitted());
            }
            const platform::RequestDeadlineScope request(600000);
            run({"begin", "select txid_current() as x", "insert into t values(7)", "commit"});
            EXPECT_TRUE(platform::requestCommitted());
        }
    }
}

// A write outside a transaction is committed by the engine inside its own
// commit, which may take long: it waits (SQLite without write-ahead logging
// for a reader to let go of the file; PostgreSQL for a lock a deferred
// trigger takes) or works (a checkpoint). All that time the request's commit
// is marked as under way, so that the server never gives up a request, and
// tells it "stopped", while its write is being stored.
TEST_P(AdoConnectionTest, AWritesOwnCommitIsMarkedAsUnderWayWhileItRuns)
{
    exec(QStringLiteral("create table t(id int)"));
    std::function<void()> release;
    sqlite3 *reader = nullptr;
    CADOConnection holder;
    if (onPostgres()) {
        exec(QStringLiteral("create function wait_for_holder() returns trigger language plpgsql as "
                            "$$ begin perform pg_advisory_lock(4242); perform pg_advisory_unlock(4242); return null; end $$"
                            "\r\ngo\r\ncreate constraint trigger held after insert on t deferrable initially deferred "
                            "for each row execute function wait_for_holder()"));
        VESK_DB_ASSERT(holder, Open(connectionString()));
        VESK_DB_ASSERT(holder, Execute(QStringLiteral("select pg_advisory_lock(4242)")));
        release = [&holder] { EXPECT_TRUE(holder.Execute(QStringLiteral("select pg_advisory_unlock(4242)"))); };
    } else {
        platform::db::ConnectionParams params;
        platform::db::Error error;
        ASSERT_TRUE(platform::db::connectionParams(connectionString(), QString(), QString(), &params, &error));
        ASSERT_EQ(sqlite3_open(params.sqlitePath.toUtf8().constData(), &reader), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "pragma journal_mode=delete; begin; select count(*) from t;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(reader);
        release = [reader] { EXPECT_EQ(sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr), SQLITE_OK); };
    }
    std::shared_ptr<platform::RequestDeadlineScope::Commits> commits;
    std::atomic<bool> begun{false};
    std::atomic<bool> done{false};
    bool stored = false;
    std::thread writer([&] {
        const platform::RequestDeadlineScope request(600000);
        commits = request.commits();
        begun = true;
        stored = db.Execute(QStringLiteral("insert into t values(1)"));
        done = true;
    });
    ASSERT_TRUE(vesk::test::waitUntil([&] { return begun.load(); }));
    // Until it is let go the commit waits (SQLite's for at most 10 s).
    EXPECT_TRUE(vesk::test::waitUntil([&] { return commits->committing.load() || done.load(); }, 9000));
    EXPECT_TRUE(commits->committing.load()) << "the commit was never marked as under way";
    release();
    writer.join();
    EXPECT_TRUE(stored) << qPrintable(db.GetLastErrorText());
    EXPECT_FALSE(commits->committing.load());
    EXPECT_TRUE(commits->committed.load());
    EXPECT_EQ(count(QStringLiteral("t")), 1);
    if (reader)
        sqlite3_close(reader);
}

// Transactions of two connections to one database queue, as SQLite's write
// lock queues them: one begun while another is open goes on only once that
// one has ended, and then reads what it stored (a number counted from the
// rows, taken in both, is never the same twice).
TEST_P(AdoConnectionTest, TransactionsOfTwoConnectionsQueue)
{
    exec(QStringLiteral("create table t(id int)"));
    VESK_DB_ASSERT(db, BeginTrans());
    exec(QStringLiteral("insert into t values(1)"));
    std::atomic<bool> done{false};
    int64_t seen = -1;
    QString failure;
    std::thread other([&] {
        CADOConnection second;
        CADORecordset rs(second);
        if (!second.Open(connectionString()) || !second.BeginTrans()
            || !rs.OpenQuery(QStringLiteral("select count(*) as n from t")) || !rs.GetFieldLong(QStringLiteral("n"), seen)
            || !second.Execute(QStringLiteral("insert into t values(%1)").arg(seen + 1)) || !second.CommitTrans())
            failure = second.GetLastErrorText();
        done = true;
    });
    // However slow the machine, the other transaction cannot have gone on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the second transaction went on inside the first";
    VESK_DB_EXPECT(db, CommitTrans());
    other.join();
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
    EXPECT_EQ(seen, 1) << "it counted the rows before the first transaction committed";
    EXPECT_EQ(count(QStringLiteral("t")), 2);
}

// The application server interrupts a request's statements from another
// thread once its time is up, while the request, seeing the same time, rolls
// its transaction back: the rollback ends the transaction whatever interrupt
// meets it, so that nothing of it is left for the connection's next user.
TEST_P(AdoConnectionTest, ARollbackEndsTheTransactionWhateverInterruptsMeetIt)
{
    exec(QStringLiteral("create table t(id int)"));
    platform::db::Connection &connection = *db.GetConnection();
    // Interrupts without pause, held only while the test reads what the
    // connection holds (a read would hardly ever finish between them).
    std::atomic<bool> stop{false};
    std::atomic<bool> holdWanted{false};
    std::atomic<bool> holding{false};
    std::thread interrupter([&] {
        while (!stop.load()) {
            if (holdWanted.load()) {
                holding = true;
                while (holdWanted.load() && !stop.load())
                    std::this_thread::yield();
                holding = false;
                continue;
            }
            connection.interrupt();
            // A PostgreSQL cancel costs the server a process of its own.
            if (onPostgres())
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const auto joined = [&](std::thread *t) {
        stop = true;
        t->join();
    };
    std::unique_ptr<std::thread, decltype(joined)> joiner(&interrupter, joined);
    int rounds = 0;
    int begun = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        ++rounds;
        platform::db::Error error;
        if (!connection.beginTrans(nullptr, &error)) {
            // An interrupted BEGIN begins nothing; anything else is a transaction left open.
            ASSERT_TRUE(error.description.contains(QLatin1String("interrupt"))
                        || error.description.contains(QLatin1String("cancel")))
                << "round " << rounds << ": " << qPrintable(error.description);
            continue;
        }
        ++begun;
        int64_t affected = 0;
        connection.execute(QStringLiteral("insert into t values(1)"), &affected, &error);
        connection.rollbackTrans(&error);
        holdWanted = true;
        while (!holding.load())
            std::this_thread::yield();
        // A PostgreSQL cancel sent just before may still reach the server.
        platform::db::RowSet rows;
        bool produced = false;
        bool read = false;
        for (int attempt = 0; attempt < 3 && !read; ++attempt)
            read = connection.execute(QStringLiteral("select count(*) from t"), {}, &rows, &produced, nullptr, &error);
        ASSERT_TRUE(read) << "round " << rounds << ": " << qPrintable(error.description);
        ASSERT_EQ(rows.value(0, 0).integer(), 0) << "round " << rounds;
        holdWanted = false;
    }
    joined(joiner.release());
    EXPECT_GT(begun, 10);
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    std::printf("%d rounds, %d transactions begun\n", rounds, begun);
}

// A session ended from outside (the application server gives a request up
// while its thread works in memory between two statements) lets go of its
// transaction and its write lock then, not when its thread comes back: another
// connection's write goes through at once. Its own later statements fail and
// store nothing, and once its thread has rolled back the connection opens again.
TEST_P(AdoConnectionTest, ASessionEndedFromOutsideLetsGoOfItsTransactionAtOnce)
{
    exec(QStringLiteral("create table t(id int)"));
    platform::db::Connection &connection = *db.GetConnection();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        VESK_DB_ASSERT(db, BeginTrans());
        exec(QStringLiteral("insert into t values(%1)").arg(10 * round + 1));
        std::thread([&connection] { connection.terminate(); }).join();
        CADOConnection second;
        ASSERT_TRUE(second.Open(connectionString())) << qPrintable(second.GetLastErrorText());
        EXPECT_TRUE(second.Execute(QStringLiteral("insert into t values(%1)").arg(10 * round + 2)))
            << qPrintable(second.GetLastErrorText());
        // The text's own BEGIN and COMMIT find no transaction of the ended
        // session's to go on in.
        EXPECT_FALSE(db.Execute(QStringLiteral("insert into t values(%1)").arg(10 * round + 3)));
        EXPECT_FALSE(db.Execute(QStringLiteral("begin;\r\ninsert into t values(%1);\r\ncommit").arg(10 * round + 4)));
        db.RollbackTrans();
        CADORecordset rs(db);
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select id from t order by id"))) << qPrintable(rs.GetLastErrorText());
        QStringList ids;
        for (; !rs.IsEof(); rs.MoveNext()) {
            QString id;
            EXPECT_TRUE(rs.GetFieldString(QStringLiteral("id"), id));
            ids << id;
        }
        EXPECT_EQ(ids.join(u','), round == 0 ? QStringLiteral("2") : QStringLiteral("2,12"));
    }
}

TEST_P(AdoConnectionTest, OpenKeepsTheStringAndReportsFailures)
{
    // An empty string re-opens with the stored one.
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    VESK_DB_ASSERT(db, Open(QString()));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetConnectionString(), connectionString());

    QStringList debugLines;
    SetDebugMessageSink([&](const QString &line) { debugLines << line; });
    const QString bad = onPostgres()
                            ? vesk::test::postgresConnectionString(QStringLiteral("no_such_database")) + QStringLiteral(";Password=secret")
                            : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/no/such/folder/x.db;Jet OLEDB:Database Password=secret");
    CADOConnection other;
    EXPECT_FALSE(other.Open(bad));
    SetDebugMessageSink(nullptr);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.GetConnectionString(), bad);
    EXPECT_FALSE(other.GetLastErrorText().isEmpty());
    EXPECT_EQ(LastDatabaseError(), other.GetLastErrorText());
    // The debug line names the connection, with its password masked.
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines[0].startsWith(QStringLiteral("连接失败:"))) << qPrintable(debugLines[0]);
    EXPECT_FALSE(debugLines[0].contains(QStringLiteral("secret"))) << qPrintable(debugLines[0]);
    EXPECT_TRUE(debugLines[0].contains(QStringLiteral("Password=******"))) << qPrintable(debugLines[0]);

    EXPECT_FALSE(other.Execute(QStringLiteral("select 1")));
    EXPECT_FALSE(CADOConnection().Open(QStringLiteral("Provider=Nobody.Knows;Data Source=x")));
}

TEST_P(AdoConnectionTest, OpensFromTheConnectionFile)
{
    vesk::test::ProgramFolderScope folder;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray header = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";
    CADOConnection c;
    VESK_DB_ASSERT(c, OpenFromUdl(write(QStringLiteral("Data.dlk"), header + platform::toCodePage936(connectionString()))));
    EXPECT_TRUE(c.IsOpen());
    EXPECT_EQ(c.GetConnectionString(), connectionString());

    // Missing file, missing third line, empty third line: false, and nothing reported.
    SetLastDatabaseError(QString());
    CADOConnection d;
    EXPECT_FALSE(d.OpenFromUdl(folder.file(QStringLiteral("missing.dlk"))));
    EXPECT_FALSE(d.OpenFromUdl(write(QStringLiteral("two.dlk"), header)));
    EXPECT_FALSE(d.OpenFromUdl(write(QStringLiteral("empty.dlk"), header + "\r\n")));
    EXPECT_TRUE(d.GetLastErrorText().isEmpty());
    EXPECT_TRUE(LastDatabaseError().isEmpty());
}

TEST_P(AdoConnectionTest, ThreadsShareOneConnectionSafely)
{
    exec(QStringLiteral("create table t(id int, who varchar(10))"));

    // Each thread's last error is its own.
    std::atomic<bool> mixedUp{false};
    auto failLoop = [&](const QString &table) {
        CADORecordset rs(db);
        for (int i = 0; i < 50; ++i) {
            rs.OpenQuery(QStringLiteral("select * from ") + table);
            if (!LastDatabaseError().endsWith(QStringLiteral("SQL=select * from ") + table))
                mixedUp = true;
        }
    };
    std::thread a(failLoop, QStringLiteral("missing_a"));
    std::thread b(failLoop, QStringLiteral("missing_b"));
    a.join();
    b.join();
    EXPECT_FALSE(mixedUp);

    // Writers on two threads never interleave on the engine connection, and a
    // transaction keeps out the other thread's statements until it ends.
    VESK_DB_ASSERT(db, BeginTrans());
    exec(QStringLiteral("insert into t values(1,'main')"));
    std::atomic<bool> workerDone{false};
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i)
            db.Execute(QStringLiteral("insert into t values(%1,'worker')").arg(100 + i));
        workerDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(workerDone); // waiting for the transaction
    VESK_DB_ASSERT(db, RollbackTrans());
    writer.join();
    EXPECT_EQ(count(QStringLiteral("t")), 20);
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select count(*) as n from t where who='main'")));
    int64_t n = -1;
    EXPECT_TRUE(rs.GetFieldLong(QStringLiteral("n"), n));
    EXPECT_EQ(n, 0);
}

TEST_P(AdoConnectionTest, ListsTablesAsTheSchemaRowset)
{
    exec(QStringLiteral("create table First_Table(id int)\r\ngo\r\ncreate view second_view as select id from First_Table"));
    CADORecordset rs;
    VESK_DB_ASSERT(db, OpenSchemaTables(rs));
    QStringList seen;
    for (; !rs.IsEof(); rs.MoveNext()) {
        QString name, type;
        EXPECT_TRUE(rs.GetFieldString(QStringLiteral("TABLE_NAME"), name));
        EXPECT_TRUE(rs.GetFieldString(QStringLiteral("TABLE_TYPE"), type));
        seen << name.toLower() + QLatin1Char(':') + type;
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("first_table:TABLE"))) << qPrintable(seen.join(u','));
    EXPECT_TRUE(seen.contains(QStringLiteral("second_view:VIEW"))) << qPrintable(seen.join(u','));
}

// A masked string keeps nothing of the password the connection string's reader
// would take: doubled quotes, an unclosed quote and blanks before the value.
TEST(MaskConnectionPassword, HidesTheWholeValueAsTheReaderTakesIt)
{
    const struct {
        const char *text;
        const char *masked;
    } cases[] = {
        {"Provider=SQLOLEDB;Password=secret;User ID=sa", "Provider=SQLOLEDB;Password=******;User ID=sa"},
        {"Password=\"ab\"\"cd\";User ID=sa", "Password=******;User ID=sa"},
        {"Password='ab''cd';x=1", "Password=******;x=1"},
        {"Password=\"ab;cd", "Password=******"},
        {"Password=   \"    \";x=1", "Password=******;x=1"},
        {"Jet OLEDB:Database Password = s3;x=1", "Jet OLEDB:Database Password =******;x=1"},
        {"Password=\u3000\"ab;cd\";x=1", "Password=******;x=1"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(MaskConnectionPassword(text), QString::fromUtf8(c.masked)) << c.text;
    }
}

} // namespace

namespace {

// Independent queries sent together (one round trip on PostgreSQL) each keep
// their own rows and error; a failing one leaves the others alone, inside a
// transaction too.
TEST_P(AdoConnectionTest, QueriesOfABatchAnswerAndFailAlone)
{
    exec(QStringLiteral("create table t(id int, name varchar(20))\r\ngo\r\ninsert into t values(1,'a')\r\ngo\r\n"
                        "insert into t values(2,'b')"));
    platform::db::Connection &connection = *db.GetConnection();
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) {
            VESK_DB_ASSERT(db, BeginTrans());
        }
        std::vector<platform::db::BatchQuery> batch(4);
        batch[0].sql = QStringLiteral("select name from t where id=2");
        batch[1].sql = QStringLiteral("select id from nosuch");
        batch[2].sql = QStringLiteral("select count(*) from t");
        batch[3].sql = QStringLiteral("select 1; select 2"); // two statements go on their own
        connection.executeBatch(batch);
        ASSERT_TRUE(batch[0].ok) << qPrintable(batch[0].error.description);
        EXPECT_TRUE(batch[0].produced);
        ASSERT_EQ(batch[0].rows.rowCount(), 1);
        EXPECT_EQ(batch[0].rows.value(0, 0).text(), QStringLiteral("b"));
        EXPECT_FALSE(batch[1].ok);
        EXPECT_FALSE(batch[1].error.description.isEmpty());
        ASSERT_TRUE(batch[2].ok) << qPrintable(batch[2].error.description);
        EXPECT_EQ(batch[2].rows.value(0, 0).integer(), 2);
        EXPECT_TRUE(batch[3].ok) << qPrintable(batch[3].error.description);
        if (inTransaction) {
            // The failure did not end the transaction.
            exec(QStringLiteral("insert into t values(3,'c')"));
            VESK_DB_ASSERT(db, CommitTrans());
        }
    }
    EXPECT_EQ(count(QStringLiteral("t")), 3);
}

// Statements the connection keeps prepared and the read transaction of a batch
// hold no lock once they have answered: another program on the file can take
// it for itself at once, with no wait.
TEST_P(AdoConnectionTest, AnsweredStatementsAndBatchesLeaveTheFileUnlocked)
{
    if (onPostgres())
        GTEST_SKIP() << "a file lock is SQLite's";
    exec(QStringLiteral("create table t(id int)\r\ngo\r\ninsert into t values(1)\r\ngo\r\ninsert into t values(2)"));
    platform::db::Connection &connection = *db.GetConnection();
    for (int round = 0; round < 3; ++round) {
        std::vector<platform::db::BatchQuery> batch(3);
        batch[0].sql = QStringLiteral("select id from t order by id");
        batch[1].sql = QStringLiteral("select id from nosuch");
        batch[2].sql = QStringLiteral("select count(*) from t");
        connection.executeBatch(batch);
        ASSERT_TRUE(batch[0].ok && batch[2].ok) << qPrintable(batch[0].error.description);
        EXPECT_EQ(batch[2].rows.value(0, 0).integer(), 2 + round);
        // A recordset still open on a statement the connection keeps.
        CADORecordset rs(db);
        VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select id from t")));

        platform::db::ConnectionParams params;
        platform::db::Error error;
        ASSERT_TRUE(platform::db::connectionParams(connectionString(), QString(), QString(), &params, &error));
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(params.sqlitePath.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        const int rc = sqlite3_exec(other, "begin exclusive; insert into t values(9); commit", nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
    }
    EXPECT_EQ(count(QStringLiteral("t")), 5);
}

// A table's key and self-numbered columns are asked once and asked again when
// the table changes, through this connection or another.
TEST_P(AdoConnectionTest, KeysAndNumberedColumnsFollowTableChanges)
{
    exec(pick("create table k(a INTEGER PRIMARY KEY, b int)", "create table k(a serial primary key, b int)"));
    platform::db::Connection &connection = *db.GetConnection();
    platform::db::Error error;
    QStringList key, numbered;
    ASSERT_TRUE(connection.primaryKey(QStringLiteral("k"), &key, &error)) << qPrintable(error.description);
    EXPECT_EQ(key, QStringList({"a"}));
    ASSERT_TRUE(connection.generatedColumns(QStringLiteral("k"), {"a", "b"}, &numbered, &error));
    EXPECT_EQ(numbered, QStringList({"a"}));

    exec(pick("drop table k\r\ngo\r\ncreate table k(a int, b int, c int, primary key(b, c))",
              "drop table k\r\ngo\r\ncreate table k(a int, b int, c int, primary key(b, c))"));
    ASSERT_TRUE(connection.primaryKey(QStringLiteral("k"), &key, &error)) << qPrintable(error.description);
    EXPECT_EQ(key, QStringList({"b", "c"}));
    ASSERT_TRUE(connection.generatedColumns(QStringLiteral("k"), {"a", "b", "c"}, &numbered, &error));
    EXPECT_TRUE(numbered.isEmpty());

    // Another connection adds a numbered column: a result naming it asks again.
    CADOConnection other;
    VESK_DB_ASSERT(other, Open(connectionString()));
    VESK_DB_ASSERT(other, Execute(pick("alter table k add column d int", "alter table k add column d serial")));
    ASSERT_TRUE(connection.generatedColumns(QStringLiteral("k"), {"a", "b", "c", "d"}, &numbered, &error));
    EXPECT_EQ(numbered, onPostgres() ? QStringList({"d"}) : QStringList());
}

} // namespace
