#include "platform/db/statement_screen.h"
#include "platform/request_deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using platform::db::restrictedStatementRefusal;

// What a session without the design right may send as one statement, on each
// engine; the engine itself then checks the tables it touches.
TEST(StatementScreenTest, OneDataStatementAtATime)
{
    const struct {
        const char *sql;
        bool sqlite; // allowed on SQLite
        bool postgres;
    } cases[] = {
        {"select * from goods", true, true},
        {"  -- a comment; with a semicolon\n select 1;  ", true, true},
        {"/* one; */ (select 1) union (select 2)", true, true},
        {"with t as (select 1) select * from t", true, true},
        {"insert into goods(Name) values('a;b')", true, true},
        {"update goods set Name='it''s; drop table x' where ID=1", true, true},
        {"delete from goods where ID=?", true, true},
        {"replace into goods values(1)", true, false},
        {"values (1)", true, true},
        {"select 1; select 2", false, false},
        {"select 1; -- nothing after\n ;", true, true},
        {"select 'a'';drop table x' ; drop table y", false, false},
        {"select $$;$$ as x", false, true},
        {"drop table goods", false, false},
        {"create table x(a int)", false, false},
        {"alter table goods add c int", false, false},
        {"attach database 'x.db' as x", false, false},
        {"vacuum into '/tmp/x.db'", false, false},
        {"pragma writable_schema=1", false, false},
        {"begin", false, false},
        {"commit", false, false},
        {"rollback", false, false},
        {"savepoint s", false, false},
        {"set role postgres", false, false},
        {"reset role", false, false},
        {"do $$begin perform 1; end$$", false, false},
        {"call p()", false, false},
        {"copy goods to '/tmp/x'", false, false},
        // What a statement reaches is the engine's to decide (the restricted
        // login's privileges): the screen reads no function's name.
        {"select set_config('role','postgres',true)", true, true},
        {"select query_to_xml('delete from goods', true, true, '')", true, true},
        {"select pg_advisory_xact_lock(1986359147, 1)", true, true},
        {"select * into newtable from goods", true, true},
        {"select U&\"\\0073et_config\"('role','x',true)", true, false},
        {"with l as (select ID from goods for update) update goods set Name='x' where ID=1", true, false},
        {"select * from goods for no key update", true, false},
        {"select * from goods FOR SHARE skip locked", true, false},
        {"select * from goods for key share", true, false},
        {"select substring(Name from 1 for 2) as share, 'for update' from goods", true, true},
        {"insert into goods select * from other", true, true},
        {"select 'set_config' as word, E'it\\'s' from goods", true, true},
        {"(((select 1)))", true, true},
        {"(delete from goods)", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(restrictedStatementRefusal(sql, false).isEmpty(), c.sqlite)
            << qPrintable(restrictedStatementRefusal(sql, false));
        EXPECT_EQ(restrictedStatementRefusal(sql, true).isEmpty(), c.postgres)
            << qPrintable(restrictedStatementRefusal(sql, true));
    }
}

TEST(StatementScreenTest, QueriesOnlyWhereARequestOnlyReads)
{
    const struct {
        const char *sql;
        bool allowed;
    } cases[] = {
        {"select Phone from goods", true},
        {"with t as (select 1) select * from t", true},
        {"update goods set Name='x'", false},
        {"with d as (delete from goods returning *) select * from d", false},
        {"insert into goods values(1)", false},
        {"select * from goods for update", false},
        {"select 'update' as word from goods", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        for (const bool postgres : {false, true})
            EXPECT_EQ(restrictedStatementRefusal(QString::fromUtf8(c.sql), postgres, true).isEmpty(), c.allowed);
    }
}

// On PostgreSQL the calls whose work grows with two values at once look at no
// cancel: a restricted statement gives them the value they look for as a
// short constant (100 characters at most), and calls no XPath.
TEST(StatementScreenTest, CallsPostgresCannotStopTakeAShortConstant)
{
    const QString longText = QStringLiteral("'%1'").arg(QString(101, u'x'));
    const QString fits = QStringLiteral("'%1'").arg(QString(100, u'x'));
    const struct {
        QString sql;
        bool allowed;
    } cases[] = {
        {QStringLiteral("select * from goods where Name like '%笔%'"), true},
        {QStringLiteral("select * from goods where Name not ilike 'a%' escape '\\' and ID>1"), true},
        {QStringLiteral("select * from goods where Name like '%' || 'a' || '%'"), true},
        {QStringLiteral("select * from goods where Name like ('a%')"), true},
        {QStringLiteral("select * from goods where Name like Code"), false},
        {QStringLiteral("select * from goods where Name like '%' || Code || '%'"), false},
        {QStringLiteral("select * from goods where Name like any(array['a%'])"), false},
        {QStringLiteral("select * from goods where Name ~~ 'a%'"), true},
        {QStringLiteral("select * from goods where Name~~*Code"), false},
        {QStringLiteral("select * from goods where Name !~~ repeat('a', 5)"), false},
        {QStringLiteral("select * from goods where Name like ") + fits, true},
        {QStringLiteral("select * from goods where Name like ") + longText, false},
        {QStringLiteral("select position('a' in Name), strpos(Name, 'b'), replace(Name, ' ', Code) from goods"), true},
        {QStringLiteral("select position(Code in Name) from goods"), false},
        {QStringLiteral("select position(decode(repeat('00', 6000000), 'hex') in decode(repeat('00', 6000000), 'hex'))"),
         false},
        {QStringLiteral("select pg_catalog.strpos(Name, Code) from goods"), false},
        {QStringLiteral("select \"strpos\"(Name, Code) from goods"), false},
        {QStringLiteral("select replace(Name, Code, '') from goods"), false},
        {QStringLiteral("select split_part(Name, ',', ID), string_to_array(Name, ',', '') from goods"), true},
        {QStringLiteral("select split_part(Name, Code, 1) from goods"), false},
        {QStringLiteral("select string_to_array(Name, ',', Code) from goods"), false},
        {QStringLiteral("select trim(Name), trim(both 'x' from Name), trim(leading from Name), btrim(Name, ' ') from goods"),
         true},
        {QStringLiteral("select trim(both Code from Name) from goods"), false},
        {QStringLiteral("select ltrim(repeat('a', 300000), repeat('b', 2000) || 'a')"), false},
        {QStringLiteral("select rtrim(Name, ") + longText + QStringLiteral(") from goods"), false},
        {QStringLiteral("select translate(Name, 'abc', 'xyz') from goods"), true},
        {QStringLiteral("select translate(Name, 'abc', Code) from goods"), false},
        {QStringLiteral("select * from goods where Tags @> '{a,b}'::text[] and Tags && array['c']"), true},
        {QStringLiteral("select * from goods where '{a}'::text[] <@ Tags"), true},
        {QStringLiteral("select * from goods where Tags @> Others"), false},
        {QStringLiteral("select * from goods where Tags<@Others"), false},
        {QStringLiteral("select (select array_agg(g) from generate_series(1, 50000) g) && (select array_agg(-g) from "
                        "generate_series(1, 50000) g)"),
         false},
        {QStringLiteral("select arraycontains(Tags, Others) from goods"), false},
        {QStringLiteral("select * from goods where Doc ?| array['a','b'] and Doc ? 'c' and Doc ?& '{d}'"), true},
        {QStringLiteral("select * from goods where Doc ?| Keys"), false},
        {QStringLiteral("select * from goods where Doc?&Keys"), false},
        {QStringLiteral("select xpath('//a', Doc) from goods"), false},
        {QStringLiteral("select * from goods where xmlexists('//a' passing by ref Doc)"), false},
        {QStringLiteral("select * from goods where Name operator(pg_catalog.~~) Code"), false},
        {QStringLiteral("select 'like x' as w, \"like\" from goods where ID = 1 or ID >= 2"), true},
        // Parentheses however deep are read without recursion.
        {QStringLiteral("select * from goods where Name like ") + QString(200000, u'(') + QStringLiteral("'a%'")
             + QString(200000, u')'),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.sql.left(120)));
        const QString refusal = restrictedStatementRefusal(c.sql, true);
        EXPECT_EQ(refusal.isEmpty(), c.allowed) << qPrintable(refusal);
        // SQLite's own LIKE, instr(), replace() and trim() look at the request's time.
        if (!c.sql.contains(QLatin1String("::")) && !c.sql.contains(QLatin1String("@>")))
            EXPECT_TRUE(restrictedStatementRefusal(c.sql, false).isEmpty()) << qPrintable(restrictedStatementRefusal(c.sql, false));
    }
}

// The screen reads a statement as its engine does. On PostgreSQL only $n is a
// parameter: "?", ":" and "@" are characters of operators and slices, and the
// name after them is a call like any other, bounded as any other; a cast
// ("::type") still ends a constant. On SQLite ?, :name, @name and $name are
// parameters.
TEST(StatementScreenTest, OnlyWhatTheEngineTakesForAParameterIsOne)
{
    const struct {
        const char *sql;
        bool postgres; // allowed on PostgreSQL
    } cases[] = {
        {"select @btrim(Name, Code) from goods", false},
        {"select @@btrim(Name, Code) from goods", false},
        {"select to_tsvector(Name) @@ to_tsquery(btrim(Name, Code)) from goods", false},
        {"select (array[1,2])[1:btrim(Name, Code)::int] from goods", false},
        {"select (array[1,2])[:strpos(Name, Code)] from goods", false},
        {"select Tags[1:2], @ID, Doc ? 'k' from goods where ID = $1", true},
        {"select position('a'::text in Name), replace(Name, 'x'::varchar, '') from goods", true},
        {"select * from goods where '{a}'::text[] <@ Tags", true},
        {"select * from goods where Name like 'a%'::text", true},
        {"select * from goods where Name like Code::text", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString refusal = restrictedStatementRefusal(QString::fromUtf8(c.sql), true);
        EXPECT_EQ(refusal.isEmpty(), c.postgres) << qPrintable(refusal);
    }
    // SQLite's parameters.
    for (const char *sql : {"select * from goods where ID = :id and Name = @name and Code = $code and Tag = ?1"})
        EXPECT_TRUE(restrictedStatementRefusal(QString::fromUtf8(sql), false).isEmpty()) << sql;
}

// Calls nested however deep are screened in one pass over the text: each
// call's arguments are known from that pass, not found again for every level
// around it (a deep text would otherwise hold its request's thread for
// minutes).
TEST(StatementScreenTest, DeeplyNestedCallsAreScreenedInOnePass)
{
    const int depth = 200000;
    const QString allowed = QStringLiteral("select ") + QStringLiteral("strpos(").repeated(depth) + QStringLiteral("Name")
                            + QStringLiteral(", 'a')").repeated(depth) + QStringLiteral(" from goods");
    const QString refused = QStringLiteral("select ") + QStringLiteral("replace(").repeated(depth) + QStringLiteral("Name")
                            + QStringLiteral(", Code, 'a')").repeated(depth) + QStringLiteral(" from goods");
    const struct {
        QString sql;
        bool allowed;
    } cases[] = {{allowed, true}, {refused, false}};
    for (const auto &c : cases) {
        auto answer = std::make_shared<std::promise<QString>>();
        std::future<QString> screened = answer->get_future();
        // Left running should it never end, so that the test ends at its bound.
        std::thread([answer, sql = c.sql] { answer->set_value(restrictedStatementRefusal(sql, true)); }).detach();
        ASSERT_EQ(screened.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.allowed;
        EXPECT_EQ(screened.get().isEmpty(), c.allowed);
    }
}

// The screen looks at its request's time as it reads: a long text sent when
// the time is up is refused, on both engines.
TEST(StatementScreenTest, TheScreenStopsAtTheRequestsTime)
{
    const QString sql = QStringLiteral("select 1") + QStringLiteral(" + 1").repeated(100000) + QStringLiteral(" as n");
    EXPECT_TRUE(restrictedStatementRefusal(sql, true).isEmpty());
    EXPECT_TRUE(restrictedStatementRefusal(sql, false).isEmpty());
    const platform::RequestDeadlineScope request(1);
    const auto start = std::chrono::steady_clock::now();
    while (!platform::requestTimeIsUp() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(platform::requestTimeIsUp());
    EXPECT_FALSE(restrictedStatementRefusal(sql, true).isEmpty());
    EXPECT_FALSE(restrictedStatementRefusal(sql, false).isEmpty());
}

} // namespace

namespace {

// Transaction control anywhere in a text, as each engine splits and reads
// it; a body's BEGIN … END, a word in a literal or a comment, a PREPARE of a
// statement are none.
TEST(StatementScreenTest, TransactionControlIsFoundAsTheEngineReadsIt)
{
    const struct {
        const char *sql;
        bool sqlite;
        bool postgres;
    } cases[] = {
        {"begin", true, true},
        {"  BEGIN TRANSACTION", true, true},
        {"-- first\ncommit", true, true},
        {"insert into t values(1); commit; insert into t values(2)", true, true},
        {"update t set x=1;end;", true, true},
        {"savepoint s", true, true},
        {"release savepoint s", true, true},
        {"rollback to s", true, true},
        {"start transaction", false, true},
        {"abort", false, true},
        {"prepare transaction 'x'", false, true},
        {"commit prepared 'x'", true, true},
        {"select 'begin; commit'", false, false},
        {"/* commit; */ select 1", false, false},
        {"create trigger tr after insert on t begin insert into u values(1); end", false, false},
        {"create function f() returns int language plpgsql as $$ begin return 1; end $$", false, false},
        {"prepare p as select 1", false, false},
        {"select * from t where ending = 1", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(platform::db::controlsTransaction(sql, false), c.sqlite) << c.sql;
        EXPECT_EQ(platform::db::controlsTransaction(sql, true), c.postgres) << c.sql;
    }
}

} // namespace
