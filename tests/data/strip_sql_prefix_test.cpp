/*
 * Tests StripSqlPrefix, which takes the first statement off a script in place and returns it with
 * line comments dropped and whitespace outside quotes folded to single spaces. statements() calls
 * it until the script is used up, keeping only non-empty results. Most tables run each case alone
 * and again behind a leading statement and go line, so a split at the very start and one after a
 * separator are both covered. The cases cover go lines ending statements, comments ending one only
 * when the following words start a new statement or a ';' came first, and quoted text, block
 * comments and dollar-quoted bodies kept byte for byte.
 */
#include "data/strip_sql_prefix.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

QStringList statements(QString script)
{
    QStringList out;
    // 100 calls bound the loop in case a call stops consuming the script. The expectation below
    // then reports whatever text is left.
    for (int guard = 0; guard < 100 && !script.isEmpty(); ++guard) {
        const QString s = StripSqlPrefix(script);
        // Empty results come from separators, blank lines or comment-only text, and are not
        // statements.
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
        // With 'select 0' and a go line in front, the case must split exactly as it does at the
        // start of a script.
        EXPECT_EQ(statements(QStringLiteral("select 0\r\ngo\r\n") + QString::fromUtf8(c.script)), after);
    }
}

TEST(StripSqlPrefixTest, SplitsScriptsIntoStatements)
{
    // Only a line holding go alone separates statements, in any letter case and with surrounding
    // spaces; repeated go lines give no empty statement. Runs of spaces, tabs and breaks fold to
    // one space, so 'select  a,\r\n   b' becomes 'select a, b'. 'goal' and 'go_table' merely
    // contain go.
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

// Every word that begins a statement of either engine follows a comment as a
// statement of its own; a statement that ends with ";" always ends at the comment.
TEST(StripSqlPrefixTest, CommentsSeparateStatementsOfEveryKind)
{
    // Each of these 29 words is placed after three kinds of statement, with a comment line between
    // them, and every time the result must be exactly two statements.
    const char *const next[] = {
        "set datestyle to ISO", "attach 'b.db' as b", "detach b", "reindex t", "savepoint a", "release a",
        "end", "explain select 1", "values (1)", "show datestyle", "copy t to stdout", "lock table t",
        "analyze t", "vacuum", "checkpoint", "discard all", "reset datestyle", "listen c", "notify c",
        "prepare p as select 1", "execute p", "deallocate p", "start transaction", "abort", "table t",
        "comment on table t is 'x'", "refresh materialized view v", "cluster t", "truncate t",
    };
    for (const char *word : next) {
        for (const char *before : {"update t set x=1 where id=2", "update t set x=1 where id=2;", "insert into t values(1)"}) {
            const QString first = QString::fromUtf8(before);
            const QString second = QString::fromUtf8(word);
            SCOPED_TRACE(qPrintable(first + QStringLiteral(" / ") + second));
            EXPECT_EQ(statements(first + QStringLiteral("\r\n-- 下一步\r\n") + second), (QStringList{first, second}));
        }
    }
    // After ";" nothing goes on with the statement, whatever the next word is.
    const Case ended[] = {
        {"update t set x=1;\r\n-- 下一步\r\nwhere id=2", {"update t set x=1;", "where id=2"}},
        {"select 1;--下一步\r\nfrom t", {"select 1;", "from t"}},
    };
    // Words such as where or from, which would otherwise carry a statement on, start a new
    // statement once a ';' has come.
    expectStatements(ended);
}

// A comment inside a statement whose next words it still needs never cuts it:
// inside a body, before an upsert's DO, between a statement and the clause its
// form asks for.
TEST(StripSqlPrefixTest, CommentsNeverCutABodyOrAClauseItWaitsFor)
{
    // Trigger bodies and BEGIN ATOMIC bodies lose their comments and are folded, while
    // dollar-quoted bodies stay exactly as written, comments and breaks included. In the last case
    // $1 and $a are not dollar quotes, so the comment there does split.
    const Case cases[] = {
        {"create trigger tr after insert on t begin\r\n-- 记一笔\r\nupdate u set n=n+1;\r\n-- 再一笔\r\n"
         "insert into log values(new.id);\r\nend;\r\n-- next\r\nselect 1",
         {"create trigger tr after insert on t begin update u set n=n+1; insert into log values(new.id); end;",
          "select 1"}},
        {"create trigger tr after insert on t for each row\r\n-- body\r\nbegin select case when new.x>0\r\n-- positive\r\n"
         "then 1 else 0\r\n-- or not\r\nend; end",
         {"create trigger tr after insert on t for each row begin select case when new.x>0 then 1 else 0 end; end"}},
        {"insert into t(id,x) values(1,2) on conflict(id)\r\n-- 已有则改\r\ndo update set x=excluded.x",
         {"insert into t(id,x) values(1,2) on conflict(id) do update set x=excluded.x"}},
        {"insert into t(id,x) values(1,2) on conflict(id) do update\r\n-- the new value\r\nset x=excluded.x",
         {"insert into t(id,x) values(1,2) on conflict(id) do update set x=excluded.x"}},
        {"create function f() returns int as $$\r\nbegin\r\n-- 注释\r\nupdate t set x=0;\r\n  return 1;\r\nend\r\n$$ "
         "language plpgsql",
         {"create function f() returns int as $$\r\nbegin\r\n-- 注释\r\nupdate t set x=0;\r\n  return 1;\r\nend\r\n$$ "
          "language plpgsql"}},
        {"do $body$ begin\r\n-- go\r\nperform 1; end $body$", {"do $body$ begin\r\n-- go\r\nperform 1; end $body$"}},
        {"create function f() returns int language sql begin atomic\r\n-- one\r\nselect 1;\r\nend",
         {"create function f() returns int language sql begin atomic select 1; end"}},
        {"update t\r\n-- which\r\nset x=1", {"update t set x=1"}},
        {"insert into t(a)\r\n-- rows\r\nvalues (1)", {"insert into t(a) values (1)"}},
        {"with n as (select 1 as a)\r\n-- use it\r\nselect a from n", {"with n as (select 1 as a) select a from n"}},
        {"create sequence s\r\n-- from five\r\nstart with 5", {"create sequence s start with 5"}},
        {"create trigger tr before update on t for each row\r\n-- call\r\nexecute function f()",
         {"create trigger tr before update on t for each row execute function f()"}},
        {"alter table t alter column x\r\n-- default\r\nset default 0", {"alter table t alter column x set default 0"}},
        {"explain\r\n-- the plan of\r\nselect 1", {"explain select 1"}},
        {"select $1, $a from t\r\n-- not a body\r\nselect 2", {"select $1, $a from t", "select 2"}},
    };
    expectStatements(cases);
}

TEST(StripSqlPrefixTest, QuotedTextStaysAsWritten)
{
    // Whitespace inside '...', "..." and [...] is kept, a doubled '' stays inside its literal, and
    // an unclosed quote takes the rest of the script, go line included.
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
    // The cut ends right after the go word, so the line break that follows it stays in the script
    // and is skipped by the next call.
    EXPECT_EQ(script, QStringLiteral("\r\ndelete from b"));
    EXPECT_EQ(StripSqlPrefix(script), QStringLiteral("delete from b"));
    EXPECT_TRUE(script.isEmpty());
    EXPECT_TRUE(StripSqlPrefix(script).isEmpty());
}

} // namespace
