// The engines enforce what a session without the design right may do, on a
// session of its own: an authorizer on SQLite (on a connection without the
// store of the digests), a login of a clerk's privileges on PostgreSQL.
#include "data/ado_recordset.h"
#include "data/new_database.h"
#include "data/session_access.h"
#include "database_fixture.h"
#include "platform/db/access_policy.h"
#include "platform/db/ado_types.h"

#include <QDir>
#include <QFile>

#include <chrono>

namespace {

using platform::db::StatementAccess;
using platform::db::StatementAccessScope;
using vesk::test::DatabaseTest;

// Each test runs on a database that has the system tables, a goods table holding one row, and
// session access turned on.
class SessionAccessTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Stops when the base fixture skipped the engine or already failed, so nothing is built on
        // a missing connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The restricted cases address UserList, model, UserOption, TheTrigger and Auto, so the
        // system tables must exist first.
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        exec(QStringLiteral("create table goods(ID int, Name varchar(40))\r\ngo\r\ninsert into goods values(1,'a')"));
        QString error;
        // Session access is turned on last; every statement above ran with the connection's own
        // rights.
        ASSERT_TRUE(EnableSessionAccess(db, true, &error)) << qPrintable(error);
    }

    // Runs one text through a recordset, as requests run theirs.
    bool run(const QString &sql)
    {
        CADORecordset rs(db);
        const bool ok = rs.OpenQuery(sql);
        // The error is cleared on success, so a message left by an earlier refusal never shows in
        // a later assertion.
        lastError = ok ? QString() : rs.GetLastErrorText();
        return ok;
    }

    QString lastError;
};
VESK_DATABASE_TEST_SUITE(SessionAccessTest);

TEST_P(SessionAccessTest, RestrictedStatementsTouchBusinessDataOnly)
{
    // Allowed cases read or write goods, or read only UserName and GroupLevel of UserList and
    // NodeName of model. Refused cases read TheOption (by name, by * or in a condition), write any
    // system table, change the schema, or chain a second statement after the first.
    const struct {
        const char *sql;
        bool allowed;
    } cases[] = {
        {"select * from goods", true},
        {"insert into goods values(2,'b')", true},
        {"update goods set Name='c' where ID=2", true},
        {"delete from goods where ID=2", true},
        {"select UserName, GroupLevel from UserList", true},
        {"select NodeName from model", true},
        {"select UserName, TheOption from UserList", false},
        {"select * from UserList", false},
        {"select count(*) from UserList where TheOption like 'a%'", false},
        {"update UserList set GroupLevel='00'", false},
        {"insert into UserList(UserName,GroupLevel,TheOption) values('x','00','y')", false},
        {"delete from model", false},
        {"update UserOption set MayDesign=1", false},
        {"insert into TheTrigger(ID) values(1)", false},
        {"update Auto set StartTime=null", false},
        {"drop table goods", false},
        {"create table other(a int)", false},
        {"select 1; delete from goods", false},
    };
    // Texts the connection already ran with its own rights are judged again for a restricted caller.
    EXPECT_TRUE(run(QStringLiteral("select UserName, TheOption from UserList"))) << qPrintable(lastError);
    // This unrestricted run of a text refused below shows the refusal comes from the scope, not
    // from the text.
    EXPECT_TRUE(run(QStringLiteral("select * from UserList"))) << qPrintable(lastError);
    {
        // The restriction lasts only until this block ends, when the scope object is destroyed.
        const StatementAccessScope restricted(StatementAccess::Restricted);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(run(QString::fromUtf8(c.sql)), c.allowed) << qPrintable(lastError);
            if (!c.allowed) {
                // Every refusal must name a missing right (the word for permission), so it cannot
                // be mistaken for a plain SQL error.
                EXPECT_TRUE(lastError.contains(QStringLiteral("权限"))) << qPrintable(lastError);
            }
        }
    }
    // The same connection outside the scope: the connection's own rights.
    EXPECT_TRUE(run(QStringLiteral("select UserName, TheOption from UserList"))) << qPrintable(lastError);
    // A write that is refused inside the scope succeeds here, so leaving the scope gives back the
    // connection's full rights.
    EXPECT_TRUE(run(QStringLiteral("update UserList set GroupLevel='00'"))) << qPrintable(lastError);
}

TEST_P(SessionAccessTest, EngineSpecificWaysOutAreClosed)
{
    // The scope covers the whole test, including the final read of goods.
    const StatementAccessScope restricted(StatementAccess::Restricted);
    if (onPostgres()) {
        // These are PostgreSQL routes out of the restricted login: changing the role through
        // set_config or reset, running a write inside query_to_xml or an anonymous do block, and
        // creating a temporary table with select into.
        for (const char *sql : {"select set_config('role', current_setting('role'), true)",
                                "select query_to_xml('update userlist set grouplevel=''00''', true, true, '')",
                                "reset role", "do $$begin update userlist set grouplevel='00'; end$$",
                                "select * into temp t from goods"}) {
            SCOPED_TRACE(sql);
            EXPECT_FALSE(run(QString::fromUtf8(sql)));
        }
    } else {
        // A file in the temp folder that attach and vacuum into would have to open or create.
        const QString elsewhere = QDir::temp().filePath(QStringLiteral("vesk-attach-test.db"));
        for (const QString &sql : {QStringLiteral("attach database '%1' as other").arg(elsewhere),
                                   QStringLiteral("vacuum into '%1'").arg(elsewhere),
                                   QStringLiteral("pragma journal_mode=delete"),
                                   QStringLiteral("select load_extension('x')")}) {
            SCOPED_TRACE(qPrintable(sql));
            EXPECT_FALSE(run(sql));
        }
        // The file's absence shows attach and vacuum into were stopped before they touched the
        // disk.
        EXPECT_FALSE(QFile::exists(elsewhere));
        // Describing a table is reading.
        EXPECT_TRUE(run(QStringLiteral("select name from pragma_table_info('goods')"))) << qPrintable(lastError);
    }
    // After all the refusals the restricted session still serves an allowed read.
    EXPECT_TRUE(run(QStringLiteral("select * from goods"))) << qPrintable(lastError);
}

// A transaction begun for a restricted caller runs on the restricted session
// whole: the executor's own statements in it run there too (on SQLite without
// the authorizer, on PostgreSQL with no more than the restricted login's
// privileges) and see what it wrote; the server's records kept with it
// (Bookkeeping) are committed with it and rolled back with it. A restricted
// statement inside a transaction of the connection's own is refused.
TEST_P(SessionAccessTest, ARestrictedTransactionRunsOnTheRestrictedSessionWhole)
{
    // Returns the first column of the first row as text, or "?" when the query fails or leaves no
    // open recordset, so a failure shows up in the compared value.
    const auto count = [&](const char *sql) {
        CADORecordset rs(db);
        return rs.OpenQuery(QString::fromUtf8(sql)) && rs.IsOpen() ? rs.GetFieldTextAt(0, 6, 1) : QStringLiteral("?");
    };
    {
        const StatementAccessScope restricted(StatementAccess::Restricted);
        // Because it begins inside the restricted scope, the whole transaction runs on the
        // restricted session.
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_TRUE(run(QStringLiteral("insert into goods values(3,'c')"))) << qPrintable(lastError);
        EXPECT_FALSE(run(QStringLiteral("update model set FlowFlag='x'")));
        {
            // A Full scope nested inside the restricted transaction must see the uncommitted row
            // 3, which proves it runs on the same session.
            const StatementAccessScope own(StatementAccess::Full);
            EXPECT_EQ(count("select count(*) from goods where ID=3"), QStringLiteral("1"));
            // Only SQLite lets the executor write model here; on PostgreSQL the restricted login's
            // privileges still apply, so the insert fails.
            EXPECT_EQ(run(QStringLiteral("insert into model(ID,NodeName) values(9,'rule')")), !onPostgres())
                << qPrintable(lastError);
        }
        {
            // Bookkeeping writes to model succeed within the transaction and are checked after the
            // commit (ID 10) and after the rollback (ID 11).
            const StatementAccessScope records(StatementAccess::Bookkeeping);
            EXPECT_TRUE(run(QStringLiteral("insert into model(ID,NodeName) values(10,'record')"))) << qPrintable(lastError);
        }
        // A nested level rolled back.
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_TRUE(run(QStringLiteral("update goods set Name='d' where ID=3"))) << qPrintable(lastError);
        // The inner rollback undoes only the rename, so row 3 keeps the name 'c' after the outer
        // commit.
        ASSERT_TRUE(db.RollbackTrans());
        // After the nested rollback the session is still restricted: a system-table write and a
        // TheOption read are both refused.
        EXPECT_FALSE(run(QStringLiteral("delete from model")));
        EXPECT_FALSE(run(QStringLiteral("select TheOption from UserList")));
        ASSERT_TRUE(db.CommitTrans());
    }
    EXPECT_EQ(count("select Name from goods where ID=3"), QStringLiteral("c"));
    EXPECT_EQ(count("select count(*) from model where ID=10"), QStringLiteral("1"));
    // Row 9 exists only on the engine where the executor's insert succeeded.
    EXPECT_EQ(count("select count(*) from model where ID=9"), onPostgres() ? QStringLiteral("0") : QStringLiteral("1"));
    {
        const StatementAccessScope restricted(StatementAccess::Restricted);
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_TRUE(run(QStringLiteral("insert into goods values(4,'e')"))) << qPrintable(lastError);
        {
            const StatementAccessScope records(StatementAccess::Bookkeeping);
            EXPECT_TRUE(run(QStringLiteral("insert into model(ID,NodeName) values(11,'record')"))) << qPrintable(lastError);
        }
        // Rolling back the outer level discards both the business row 4 and the bookkeeping row
        // 11.
        ASSERT_TRUE(db.RollbackTrans());
    }
    EXPECT_EQ(count("select count(*) from goods where ID=4"), QStringLiteral("0"));
    EXPECT_EQ(count("select count(*) from model where ID=11"), QStringLiteral("0"));
    // This transaction belongs to the connection's own rights, so even a plain read of goods is
    // refused once the scope turns restricted inside it.
    ASSERT_TRUE(db.BeginTrans());
    {
        const StatementAccessScope restricted(StatementAccess::Restricted);
        EXPECT_FALSE(run(QStringLiteral("select * from goods")));
        EXPECT_TRUE(lastError.contains(QStringLiteral("权限"))) << qPrintable(lastError);
    }
    ASSERT_TRUE(db.RollbackTrans());
}

TEST_P(SessionAccessTest, DoubleQuotedWordsAreNamesNeverStrings)
{
    // The quoted word must be read as a column. No such column exists, so the statement fails;
    // read as a string, the condition would be true and delete the row.
    EXPECT_FALSE(run(QStringLiteral("delete from goods where \"nosuchcolumn\"='nosuchcolumn'")));
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) as N from goods")));
    // The single row of goods is still there, confirming the delete did nothing.
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("N"), 6, 1), QStringLiteral("1"));
}

TEST_P(SessionAccessTest, ALongStatementEndsAtTheTimeOut)
{
    platform::db::Error error;
    // The error text must later contain this same 300, and each run must end in under 5 seconds.
    ASSERT_TRUE(db.GetConnection()->setStatementTimeout(300, &error)) << qPrintable(error.description);
    // A statement that never finishes on its engine: an unbounded recursive count on SQLite, a
    // 30-second sleep on PostgreSQL.
    const QString endless = pick("with recursive n(i) as (select 1 union all select i+1 from n) select count(*) from n",
                                 "select pg_sleep(30)");
    // Both modes are tried because a restricted statement runs on a session of its own, and the
    // timeout must hold there too.
    for (const StatementAccess access : {StatementAccess::Full, StatementAccess::Restricted}) {
        const StatementAccessScope scope(access);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(run(endless));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(lastError.contains(QStringLiteral("300"))) << qPrintable(lastError);
    }
    // The connection goes on serving.
    EXPECT_TRUE(run(QStringLiteral("select * from goods"))) << qPrintable(lastError);
}

} // namespace
