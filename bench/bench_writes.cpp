// Command 3 through the local executor against plain engine statements:
// single-row inserts on an SQLite file and (when VESK_TEST_PG names a cluster) a
// PostgreSQL database, the sides in turns. The executor's inserts carry one
// after-insert trigger and one SQL calculation, so each request also reads the
// rule tables, runs the trigger, the calculation's query and its update of the
// new row, the flow-flag list and the date stamp. The peer is the same three
// statements (insert, trigger, calculation's update) in one transaction with
// prepared statements; the plain insert alone (autocommit) is shown too. Every
// insert commits, so on SQLite each pays for its own sync to disk, and its
// processor time is printed beside the wall time. Goal: at most 3 times the
// same statements on PostgreSQL, 1.5 times on SQLite.
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "database_bench.h"
#include "interleaved.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

QString g_sqliteFile;
QString g_sqliteString;
QString g_postgresString;
QByteArray g_postgresConnInfo;

QString tablesOf(bool postgres)
{
    return postgres ? QStringLiteral("create table w_exec(ID serial primary key, Name varchar(40), Qty int, Doubled int)"
                                     "\r\ngo\r\ncreate table w_plain(ID serial primary key, Name varchar(40), Qty int, Doubled int)"
                                     "\r\ngo\r\ncreate table w_stats(N int)\r\ngo\r\ninsert into w_stats values(0)")
                    : QStringLiteral("create table w_exec(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name Text(40), Qty int, Doubled int)"
                                     "\r\ngo\r\ncreate table w_plain(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name Text(40), Qty int, Doubled int)"
                                     "\r\ngo\r\ncreate table w_stats(N int)\r\ngo\r\ninsert into w_stats values(0)");
}

// The trigger and the calculation of control "benchForm" on node 1.
QString rulesOf()
{
    return QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(1,'benchForm',5,"
                          "'update w_stats set N=N+1')\r\ngo\r\n"
                          "insert into SQLCal(ID,CtrlName,Name,STime,Command,Shift,Result) values(1,'benchForm','d',6,"
                          "'select ?Qty*2 as D','Doubled=D','benchForm')");
}

void runExecutor(benchmark::State &state, const QString &connectionString)
{
    CDataService service;
    if (!service.m_MainConnection.Open(connectionString)) {
        state.SkipWithError(qPrintable(service.m_MainConnection.GetLastErrorText()));
        return;
    }
    CSendData request;
    request.Command = RequestCommand::InsertRow;
    request.TableName = QStringLiteral("w_exec");
    request.KeyField = QStringLiteral("ID");
    request.Number1 = 1;
    request.FileName = QStringLiteral("benchForm");
    static int i = 0; // rows stay distinct across turns
    for (auto _ : state) {
        ++i;
        request.XmlData = QStringLiteral("<Contents><ITEM KEY=\"Name\">row %1</ITEM><ITEM KEY=\"Qty\">%2</ITEM></Contents>")
                              .arg(i)
                              .arg(i % 100);
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        if (reply->Status != 1) {
            state.SkipWithError(qPrintable(reply->Message));
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

bool sqliteStep(sqlite3 *db, sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "bench_writes: %s\n", sqlite3_errmsg(db));
    return rc == SQLITE_DONE;
}

// withRules: the trigger's and the calculation's statements too, in one transaction.
void runPlainSqlite(benchmark::State &state, bool withRules)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(g_sqliteFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *insert = nullptr, *trigger = nullptr, *calc = nullptr, *begin = nullptr, *commit = nullptr;
    sqlite3_prepare_v2(db, "insert into w_plain(Name, Qty) values(?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "update w_stats set N=N+1", -1, &trigger, nullptr);
    sqlite3_prepare_v2(db, "update w_plain set Doubled=?*2 where ID=?", -1, &calc, nullptr);
    sqlite3_prepare_v2(db, "begin", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "commit", -1, &commit, nullptr);
    int i = 0;
    for (auto _ : state) {
        ++i;
        const QByteArray name = QByteArray("row ") + QByteArray::number(i);
        if (withRules && !sqliteStep(db, begin))
            break;
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, i % 100);
        if (!sqliteStep(db, insert))
            break;
        if (withRules) {
            sqlite3_bind_int(calc, 1, i % 100);
            sqlite3_bind_int64(calc, 2, sqlite3_last_insert_rowid(db));
            if (!sqliteStep(db, trigger) || !sqliteStep(db, calc) || !sqliteStep(db, commit))
                break;
        }
    }
    for (sqlite3_stmt *st : {insert, trigger, calc, begin, commit})
        sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

bool pgOk(PGconn *conn, PGresult *res)
{
    const ExecStatusType status = PQresultStatus(res);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "bench_writes: %s\n", PQerrorMessage(conn));
    return ok;
}

void runPlainPostgres(benchmark::State &state, bool withRules)
{
    if (g_postgresString.isEmpty()) {
        state.SkipWithError(vesk::bench::kNoPostgres);
        return;
    }
    PGconn *conn = PQconnectdb(g_postgresConnInfo.constData());
    PQclear(PQprepare(conn, "ins", "insert into w_plain(Name, Qty) values($1, $2::int) returning ID", 2, nullptr));
    PQclear(PQprepare(conn, "trg", "update w_stats set N=N+1", 0, nullptr));
    PQclear(PQprepare(conn, "calc", "update w_plain set Doubled=$1::int*2 where ID=$2::int", 2, nullptr));
    int i = 0;
    for (auto _ : state) {
        ++i;
        const QByteArray name = QByteArray("row ") + QByteArray::number(i);
        const QByteArray qty = QByteArray::number(i % 100);
        if (withRules)
            PQclear(PQexec(conn, "begin"));
        const char *insertValues[] = {name.constData(), qty.constData()};
        PGresult *res = PQexecPrepared(conn, "ins", 2, insertValues, nullptr, nullptr, 0);
        if (!pgOk(conn, res)) {
            PQclear(res);
            break;
        }
        const QByteArray id = PQgetvalue(res, 0, 0);
        PQclear(res);
        if (withRules) {
            PQclear(PQexecPrepared(conn, "trg", 0, nullptr, nullptr, nullptr, 0));
            const char *calcValues[] = {qty.constData(), id.constData()};
            PQclear(PQexecPrepared(conn, "calc", 2, calcValues, nullptr, nullptr, 0));
            PQclear(PQexec(conn, "commit"));
        }
    }
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication app(argc, argv);
    using namespace vesk::bench;
    const char *const program = "bench_writes";
    QTemporaryDir folder;
    g_sqliteFile = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(g_sqliteFile);
    if (!CreateSqliteFile(program, g_sqliteFile) || !FillDatabase(program, g_sqliteString, tablesOf(false), rulesOf(), true))
        return 1;
    PostgresBenchDatabase postgres(program);
    if (postgres.failed())
        return 1;
    if (postgres.available()) {
        g_postgresString = postgres.initString();
        g_postgresConnInfo = postgres.connInfo();
        if (!FillDatabase(program, g_postgresString, tablesOf(true), rulesOf(), true))
            return 1;
    } else {
        std::printf("VESK_TEST_PG names no cluster: the PostgreSQL pairs are not measured\n");
    }

    // Time per insert; each turn runs as many inserts as fill the minimum time.
    const auto perInsert = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMicrosecond)->UseRealTime(); };
    for (const bool pg : {false, true}) {
        if (pg && !postgres.available())
            continue;
        const std::string engine = pg ? "Postgres" : "Sqlite";
        const QString connection = pg ? g_postgresString : g_sqliteString;
        const Side ours{"BM_Command3_" + engine, "command 3 with trigger and calculation",
                        [connection](benchmark::State &state) { runExecutor(state, connection); }};
        // The wall time of SQLite's inserts is mostly the sync to disk: the processor
        // time of this thread is printed beside it.
        bench.Add({.label = std::string(pg ? "PostgreSQL" : "SQLite")
                            + ": command 3 / the same statements sent directly in one transaction",
                   .ours = ours,
                   .peer = {"BM_PlainWithRules_" + engine, "insert, trigger, update, prepared",
                            [pg](benchmark::State &state) { pg ? runPlainPostgres(state, true) : runPlainSqlite(state, true); }},
                   .goal = Goal{.limit = pg ? 3.0 : 1.5},
                   .configure = perInsert});
        Side again = ours;
        again.id += "_2";
        bench.Add({.label = std::string(pg ? "PostgreSQL" : "SQLite") + ": command 3 / the plain insert alone (autocommit)",
                   .ours = again,
                   .peer = {"BM_PlainInsert_" + engine, "insert alone, prepared",
                            [pg](benchmark::State &state) { pg ? runPlainPostgres(state, false) : runPlainSqlite(state, false); }},
                   .configure = perInsert});
    }
    return bench.Run();
}
