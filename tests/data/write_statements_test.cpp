// Statements of writes that stop at their first failure: held and sent with the
// next statement, run without savepoints, and the read that a commit brings along.
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/last_database_error.h"
#include "database_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/statement_failure.h"

#include <functional>

namespace {

using vesk::test::DatabaseTest;

class WriteStatementsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table t(id int primary key)\r\ngo\r\ncreate table u(n int)"));
    }
    QString scalar(const QString &sql)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() && !rs.IsEof() ? rs.GetFieldTextAt(0, 6, 1) : QString();
    }
    platform::db::Connection &connection() { return *db.GetConnection(); }
};
VESK_DATABASE_TEST_SUITE(WriteStatementsTest);

// A held statement runs before the next one; its failure is told with its own
// SQL by the next statement (or at once where nothing is held), and nothing of
// the write survives the rollback.
TEST_P(WriteStatementsTest, AHeldStatementsFailureEndsTheWriteWithItsOwnWords)
{
    VESK_DB_ASSERT(db, BeginTrans());
    VESK_DB_ASSERT(db, ExecuteLater(QStringLiteral("insert into t values(1)")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), "1");

    const bool held = db.ExecuteLater(QStringLiteral("insert into t values(1)"));
    EXPECT_EQ(held, onPostgres()); // PostgreSQL holds it; SQLite runs it at once
    if (held) {
        EXPECT_FALSE(db.Execute(QStringLiteral("insert into u values(1)")));
    }
    const QString failure = LastDatabaseError();
    EXPECT_TRUE(failure.endsWith(QStringLiteral("\n\tSQL=insert into t values(1)"))) << qPrintable(failure);
    if (onPostgres()) {
        // Every later statement and the commit fail with the same words.
        EXPECT_FALSE(db.Execute(QStringLiteral("insert into u values(2)")));
        EXPECT_EQ(LastDatabaseError(), failure);
        EXPECT_FALSE(db.CommitTrans());
        EXPECT_EQ(LastDatabaseError(), failure);
    }
    VESK_DB_ASSERT(db, RollbackTrans());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), "0");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from u")), "0");

    // Held statements that succeed travel with the commit.
    VESK_DB_ASSERT(db, BeginTrans());
    VESK_DB_ASSERT(db, ExecuteLater(QStringLiteral("insert into t values(2)\r\ngo\r\ninsert into u values(2)")));
    VESK_DB_ASSERT(db, CommitTrans());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")) + scalar(QStringLiteral("select count(*) from u")),
              "11");

    // Outside a transaction a statement runs at once.
    EXPECT_FALSE(db.ExecuteLater(QStringLiteral("insert into t values(2)")));
    VESK_DB_ASSERT(db, ExecuteLater(QStringLiteral("insert into t values(3)")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), "2");
}

// Held statements go before a nested level begins or ends: one that fails
// then fails that step, and a rollback to a level begun before a failure
// lets the transaction go on.
TEST_P(WriteStatementsTest, NestedLevelsSeeHeldStatementsAndRollBackFailuresBegunInside)
{
    VESK_DB_ASSERT(db, BeginTrans());
    VESK_DB_ASSERT(db, ExecuteLater(QStringLiteral("insert into t values(1)")));
    VESK_DB_ASSERT(db, BeginTrans());
    {
        const platform::db::FailureEndsTransaction ends;
        VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into u values(1)")));
        EXPECT_FALSE(db.Execute(QStringLiteral("insert into t values(1)")));
        // PostgreSQL's transaction failed with it; SQLite undid the statement alone.
        EXPECT_EQ(db.Execute(QStringLiteral("insert into u values(2)")), !onPostgres());
    }
    VESK_DB_ASSERT(db, RollbackTrans());
    VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into u values(3)")));
    VESK_DB_ASSERT(db, CommitTrans());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), "1");
    EXPECT_EQ(scalar(QStringLiteral("select sum(n) from u")), "3");

    // A held failure fails the beginning of a nested level.
    VESK_DB_ASSERT(db, BeginTrans());
    if (db.ExecuteLater(QStringLiteral("insert into t values(1)"))) {
        EXPECT_FALSE(db.BeginTrans());
        EXPECT_TRUE(LastDatabaseError().endsWith(QStringLiteral("SQL=insert into t values(1)")))
            << qPrintable(LastDatabaseError());
    }
    VESK_DB_ASSERT(db, RollbackTrans());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), "1");
}

// Inside a FailureEndsTransaction scope a batch stops at its failure on
// PostgreSQL; the queries before it keep their rows.
TEST_P(WriteStatementsTest, ABatchWhoseFailureEndsTheTransactionStopsThere)
{
    exec(QStringLiteral("insert into t values(5)"));
    VESK_DB_ASSERT(db, BeginTrans());
    std::vector<platform::db::BatchQuery> batch(3);
    batch[0].sql = QStringLiteral("select id from t");
    batch[1].sql = QStringLiteral("select n from nosuch");
    batch[2].sql = QStringLiteral("select count(*) from u");
    {
        const platform::db::FailureEndsTransaction ends;
        connection().executeBatch(batch);
    }
    ASSERT_TRUE(batch[0].ok) << qPrintable(batch[0].error.description);
    ASSERT_EQ(batch[0].rows.rowCount(), 1);
    EXPECT_EQ(batch[0].rows.value(0, 0).integer(), 5);
    EXPECT_FALSE(batch[1].ok);
    EXPECT_EQ(batch[2].ok, !onPostgres());
    if (onPostgres()) {
        EXPECT_EQ(batch[2].error.description, batch[1].error.description);
    }
    VESK_DB_ASSERT(db, RollbackTrans());
    VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into u values(1)")));
}

// A query of a batch whose failure is its own leads it, also where the others'
// failures end the transaction: failing, it undoes only itself and the others
// still run; succeeding, it keeps its rows like the rest.
TEST_P(WriteStatementsTest, ALeadingQueryWhoseFailureIsItsOwnLeavesTheBatchGoing)
{
    exec(QStringLiteral("insert into t values(5)"));
    VESK_DB_ASSERT(db, BeginTrans());
    for (const char *leading : {"select n from nosuch", "select count(*) from t"}) {
        std::vector<platform::db::BatchQuery> batch(3);
        batch[0].sql = QString::fromLatin1(leading);
        batch[0].ownFailure = true;
        batch[1].sql = QStringLiteral("select id from t");
        batch[2].sql = QStringLiteral("select count(*) from u");
        {
            const platform::db::FailureEndsTransaction ends;
            connection().executeBatch(batch);
        }
        const bool fails = QByteArray(leading).contains("nosuch");
        EXPECT_EQ(batch[0].ok, !fails) << leading;
        if (!fails) {
            ASSERT_EQ(batch[0].rows.rowCount(), 1);
            EXPECT_EQ(batch[0].rows.value(0, 0).integer(), 1);
        }
        for (size_t i = 1; i < batch.size(); ++i)
            EXPECT_TRUE(batch[i].ok) << leading << ": " << qPrintable(batch[i].error.description);
        ASSERT_EQ(batch[1].rows.rowCount(), 1);
        EXPECT_EQ(batch[1].rows.value(0, 0).integer(), 5);
    }
    VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into u values(1)")));
    VESK_DB_ASSERT(db, CommitTrans());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from u")), "1");
}

// The read a transaction's end brings along answers the thread's next
// statement when it is that query, with what the commit left; any other
// statement in between makes it read again.
TEST_P(WriteStatementsTest, TheReadAfterACommitIsTakenOnlyByTheSameQueryNext)
{
    const QString count = QStringLiteral("select count(*) from t");
    connection().readAfterTransaction(count);
    for (const int id : {1, 2}) {
        VESK_DB_ASSERT(db, BeginTrans());
        VESK_DB_ASSERT(db, ExecuteLater(QStringLiteral("insert into t values(%1)").arg(id)));
        VESK_DB_ASSERT(db, CommitTrans());
        if (id == 2) {
            VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into t values(3)")));
        }
        EXPECT_EQ(scalar(count), QString::number(id == 1 ? 1 : 3));
    }
    if (onPostgres()) {
        // A commit that fails (a held statement failed) brings nothing along.
        VESK_DB_ASSERT(db, BeginTrans());
        VESK_DB_ASSERT(db, ExecuteLater(QStringLiteral("insert into t values(3)")));
        EXPECT_FALSE(db.CommitTrans());
        VESK_DB_ASSERT(db, RollbackTrans());
        EXPECT_EQ(scalar(count), "3");
    }
    connection().readAfterTransaction(QString());
    VESK_DB_ASSERT(db, BeginTrans());
    VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into t values(4)")));
    VESK_DB_ASSERT(db, CommitTrans());
    EXPECT_EQ(scalar(count), "4");
}

// A statement whose failure is ignored undoes only itself, whether the commit,
// a later statement or a rollback comes next; the rest of the write stands.
TEST_P(WriteStatementsTest, AStatementWhoseFailureIsIgnoredUndoesOnlyItself)
{
    const struct {
        const char *label;
        int value;        // goes into t; 1 is taken
        const char *next; // run after it, before the commit
        const char *end;
        const char *tRows, *uRows;
    } cases[] = {
        {"succeeds, then the commit", 2, nullptr, "commit", "2", "1"},
        {"fails, then the commit", 1, nullptr, "commit", "2", "2"},
        {"succeeds, then a statement that sees it", 3, "insert into u select count(*) from t", "commit", "3", "4"},
        {"fails, then a statement", 1, "insert into u select count(*) from t", "commit", "3", "6"},
        {"succeeds, then a rollback", 4, nullptr, "rollback", "3", "6"},
    };
    exec(QStringLiteral("insert into t values(1)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        VESK_DB_ASSERT(db, BeginTrans());
        VESK_DB_ASSERT(db, Execute(QStringLiteral("insert into u values(100)")));
        connection().executeIgnoringFailure(QStringLiteral("insert into t values(%1)").arg(pick("?1", "$1")),
                                            {platform::db::Value::fromInteger(c.value)});
        if (c.next) {
            VESK_DB_ASSERT(db, Execute(QString::fromUtf8(c.next)));
        }
        if (QByteArray(c.end) == "commit") {
            VESK_DB_ASSERT(db, CommitTrans());
        } else {
            VESK_DB_ASSERT(db, RollbackTrans());
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), QString::fromUtf8(c.tRows));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from u")), QString::fromUtf8(c.uRows));
    }
    // The statement after it counted it.
    EXPECT_EQ(scalar(QStringLiteral("select sum(n) from u where n < 100")), "6");
}

// Texts a connection sends again and again may be kept prepared. When another
// session changes a table under them, each way a statement runs (guarded in a
// transaction, in a batch in and outside one, as the read a commit brings
// along) answers from the table as it is now, and a write whose failure ends
// its transaction still goes through.
TEST_P(WriteStatementsTest, StatementsSentAgainFollowATableChangedElsewhere)
{
    exec(QStringLiteral("insert into u values(1)"));
    const QString all = QStringLiteral("select * from u");
    const auto batchOf = [&] {
        std::vector<platform::db::BatchQuery> batch(2);
        batch[0].sql = all;
        batch[1].sql = QStringLiteral("select count(*) from t");
        connection().executeBatch(batch);
        EXPECT_TRUE(batch[0].ok && batch[1].ok) << qPrintable(batch[0].error.description);
        return int(batch[0].rows.columns.size());
    };
    const auto opened = [&] {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(all)) << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() ? rs.GetFieldCount() : -1;
    };
    const auto inTransaction = [&](const std::function<int()> &read) {
        EXPECT_TRUE(db.BeginTrans()) << qPrintable(db.GetLastErrorText());
        const int columns = read();
        {
            const platform::db::FailureEndsTransaction ends;
            EXPECT_TRUE(db.Execute(QStringLiteral("insert into u(n) values(10)"))) << qPrintable(db.GetLastErrorText());
        }
        EXPECT_TRUE(db.CommitTrans()) << qPrintable(db.GetLastErrorText());
        return columns;
    };
    const struct {
        const char *way;
        std::function<int()> columns;
    } ways[] = {
        {"guarded", [&] { return inTransaction(opened); }},
        {"batch in a transaction", [&] { return inTransaction(batchOf); }},
        {"batch alone", batchOf},
        {"read after the commit",
         [&] {
             connection().readAfterTransaction(all);
             inTransaction([] { return 0; });
             const int columns = opened();
             connection().readAfterTransaction(QString());
             return columns;
         }},
    };
    int expected = 1;
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        EXPECT_EQ(w.columns(), expected);
        EXPECT_EQ(w.columns(), expected);
        execElsewhere(QStringLiteral("alter table u add column m%1 int default 7").arg(expected));
        ++expected;
        EXPECT_EQ(w.columns(), expected);
    }
    EXPECT_EQ(scalar(QStringLiteral("select sum(n) from u")), "91");
}

} // namespace
