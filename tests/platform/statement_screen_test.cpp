#include "platform/db/statement_screen.h"

#include <gtest/gtest.h>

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
        {"select set_config('role','postgres',true)", true, false},
        {"select \"SET_CONFIG\"('role','postgres',true)", true, false},
        {"select pg_catalog.set_config('role','postgres',true)", true, false},
        {"select query_to_xml('delete from goods', true, true, '')", true, false},
        {"select * from ts_stat('select 1')", true, false},
        {"select dblink_exec('x')", true, false},
        {"select U&\"\\0073et_config\"('role','x',true)", true, false},
        {"select * into newtable from goods", true, false},
        {"with l as (select ID from goods for update) update goods set Name='x' where ID=1", true, false},
        {"select * from goods for no key update", true, false},
        {"select * from goods FOR SHARE skip locked", true, false},
        {"select * from goods for key share", true, false},
        {"select substring(Name from 1 for 2) as share, 'for update' from goods", true, true},
        {"select name into temp t from goods", true, false},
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

} // namespace
