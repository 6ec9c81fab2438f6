#include "data/strip_sql_prefix.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

QStringList statements(QString script)
{
    QStringList out;
    for (int guard = 0; guard < 100 && !script.isEmpty(); ++guard) {
        const QString s = StripSqlPrefix(script);
        if (!s.isEmpty())
            out << s;
    }
    EXPECT_TRUE(script.isEmpty()) << "script not used up: " << qPrintable(script);
    return out;
}

struct Case {
    const char *script;
    QStringList expected;
};

// Each script alone, and again after a statement in front of it.
template <std::size_t N>
void expectStatements(const Case (&cases)[N])
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(statements(QString::fromUtf8(c.script)), c.expected);
        QStringList after{QStringLiteral("select 0")};
        after += c.expected;
        EXPECT_EQ(statements(QStringLiteral("select 0\r\ngo\r\n") + QString::fromUtf8(c.script)), after);
    }
}

TEST(StripSqlPrefixTest, SplitsScriptsIntoStatements)
{
    const Case cases[] = {
        {"select 1\r\ngo\r\nselect 2", {"select 1", "select 2"}},
        {"select 1\r\nGo\r\nselect 2", {"select 1", "select 2"}},
        {"select 1\r\n  gO  \r\nselect 2", {"select 1", "select 2"}},
        {"select 1\ngo\nselect 2\ngo\n", {"select 1", "select 2"}},
        {"go\r\ngo\r\nselect 1", {"select 1"}},
        {"-- only a comment\r\n--another one\r\n", {}},
        {"   \r\n  ", {}},
        {"select  a,\r\n   b\tfrom\r\n t", {"select a, b from t"}},
        {"select goal from go_table", {"select goal from go_table"}},
    };
    expectStatements(cases);
}

// A comment drops the rest of its line wherever it starts, and never ends a
// statement whose next words go on with it; between two whole statements it
// still separates them.
TEST(StripSqlPrefixTest, CommentsDropTheirLineAndSeparateOnlyWholeStatements)
{
    const Case cases[] = {
        {"update t set x=1 -- 只改第二行\r\nwhere id=2", {"update t set x=1 where id=2"}},
        {"update t set x=1\r\n-- 只改第二行\r\nwhere id=2", {"update t set x=1 where id=2"}},
        {"update t set x=1--只改第二行\r\nwhere id=2", {"update t set x=1 where id=2"}},
        {"select a, -- first line ends here\r\nb from t", {"select a, b from t"}},
        {"insert into t values(1)\r\n-- note\r\ninsert into t values(2)",
         {"insert into t values(1)", "insert into t values(2)"}},
        {"insert into t values(1); -- note\r\nupdate t set x=2", {"insert into t values(1);", "update t set x=2"}},
        {"delete from t where id=1 -- gone\r\nselect count(*) from t", {"delete from t where id=1", "select count(*) from t"}},
        // Statements that ask for the words after the comment keep them.
        {"insert into t(a)\r\n-- from u\r\nselect a from u", {"insert into t(a) select a from u"}},
        {"create view v as -- every row\r\nselect * from t", {"create view v as select * from t"}},
        {"select a from t where x = -- the first\r\n(select min(x) from t)", {"select a from t where x = (select min(x) from t)"}},
        // No comment inside quotes or a block comment.
        {"select 'a--b'--c\r\nfrom t", {"select 'a--b' from t"}},
        {"select a /* -- not one */ from t", {"select a /* -- not one */ from t"}},
        {"select 1 /*--- the end ---*/\r\ngo\r\nselect 2", {"select 1 /*--- the end ---*/", "select 2"}},
    };
    expectStatements(cases);
}

TEST(StripSqlPrefixTest, QuotedTextStaysAsWritten)
{
    const Case cases[] = {
        {"insert into t values('a  b')", {"insert into t values('a  b')"}},
        {"insert into t values('line1\r\ngo\r\nline2')", {"insert into t values('line1\r\ngo\r\nline2')"}},
        {"insert into t values('--  not a comment')\r\ngo\r\nselect 1", {"insert into t values('--  not a comment')", "select 1"}},
        {"select 'it''s   here' as x", {"select 'it''s   here' as x"}},
        {"select \"my  col\" from [my  table]", {"select \"my  col\" from [my  table]"}},
        {"select 'a'   ,   'b  c'", {"select 'a' , 'b  c'"}},
        {"select 'open  quote\r\ngo", {"select 'open  quote\r\ngo"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(statements(QString::fromUtf8(c.script)), c.expected);
    }
}

TEST(StripSqlPrefixTest, ConsumesOneStatementAtATime)
{
    QString script = QStringLiteral("  \r\ndelete from a\r\ngo\r\ndelete from b");
    EXPECT_EQ(StripSqlPrefix(script), QStringLiteral("delete from a"));
    EXPECT_EQ(script, QStringLiteral("\r\ndelete from b"));
    EXPECT_EQ(StripSqlPrefix(script), QStringLiteral("delete from b"));
    EXPECT_TRUE(script.isEmpty());
    EXPECT_TRUE(StripSqlPrefix(script).isEmpty());
}

} // namespace
