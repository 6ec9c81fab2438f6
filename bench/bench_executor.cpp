// Command 2 answered as a rows document by the local executor, beside plain
// libsqlite3 and libpq loops that read the same rows as text (the plain loops
// of the recordset benchmark), for 10,000 and 100,000 rows of 5 columns. The
// executor's time covers the whole request: the mutex, opening the query, the
// rows document, the date and the flow-flag list. Freed memory stays with the
// process between passes (warm heap), and each repetition starts with an
// untimed pass. The PostgreSQL pairs run when VESK_TEST_PG names a cluster.
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "database_bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;

QString g_sqliteFile;
QString g_sqliteString;
QString g_postgresString;
QByteArray g_postgresConnInfo;

QByteArray queryOf(int64_t rows)
{
    return QByteArray("select ID, Name, Amount, Created, Note from bench where ID<=") + QByteArray::number(rows);
}

void runExecutor(benchmark::State &state, const QString &connectionString)
{
    CDataService service;
    if (!service.m_MainConnection.Open(connectionString)) {
        state.SkipWithError(qPrintable(service.m_MainConnection.GetLastErrorText()));
        return;
    }
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QString::fromLatin1(queryOf(state.range(0)));
    // One pass before the clock runs: the first one pays for memory touched
    // for the first time, in the executor more than in the plain loops.
    service.ExecuteLocalRequest(request);
    for (auto _ : state) {
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        if (reply->Status != 1) {
            state.SkipWithError(qPrintable(reply->Message));
            return;
        }
        benchmark::DoNotOptimize(reply->ResultXml.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Executor_Sqlite(benchmark::State &state)
{
    runExecutor(state, g_sqliteString);
}

void BM_PlainLoop_Sqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(g_sqliteFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = queryOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::bench::ReadAllPlainSqlite(db, sql.constData()));
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Executor_Postgres(benchmark::State &state)
{
    if (g_postgresString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    runExecutor(state, g_postgresString);
}

void BM_PlainLoop_Postgres(benchmark::State &state)
{
    if (g_postgresString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    PGconn *conn = PQconnectdb(g_postgresConnInfo.constData());
    const QByteArray sql = queryOf(state.range(0));
    for (auto _ : state) {
        PGresult *res = PQexec(conn, sql.constData());
        benchmark::DoNotOptimize(vesk::bench::ReadAllPlainPostgres(res));
        PQclear(res);
    }
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Five repetitions each; the ratios take the best of them.
#define VESK_ROWS_BENCHMARK(function) \
    BENCHMARK(function)->Arg(10000)->Arg(kRows)->ArgName("rows")->Repetitions(5)->Unit(benchmark::kMillisecond)
VESK_ROWS_BENCHMARK(BM_Executor_Sqlite);
VESK_ROWS_BENCHMARK(BM_PlainLoop_Sqlite);
VESK_ROWS_BENCHMARK(BM_Executor_Postgres);
VESK_ROWS_BENCHMARK(BM_PlainLoop_Postgres);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    using namespace vesk::bench;
    const char *const program = "bench_executor";
    QTemporaryDir folder;
    g_sqliteFile = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(g_sqliteFile);
    // A system database: the executor reads the design tables on every request.
    PostgresBenchDatabase postgres(program);
    if (!FillSystemBenchDatabases(program, g_sqliteFile, postgres, kRows))
        return 1;
    if (postgres.available()) {
        g_postgresString = postgres.initString();
        g_postgresConnInfo = postgres.connInfo();
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\ncommand 2 as a rows document against a plain loop reading the same rows as text (best of 5, goal: 3):\n");
    for (const std::string rows : {"10000", "100000"}) {
        const std::string suffix = "/rows:" + rows + "/repeats:5";
        reporter.PrintRatio("SQLite, " + rows + " rows", "rows document", "BM_Executor_Sqlite" + suffix, "plain loop",
                            "BM_PlainLoop_Sqlite" + suffix);
        reporter.PrintRatio("PostgreSQL, " + rows + " rows", "rows document", "BM_Executor_Postgres" + suffix,
                            "plain loop", "BM_PlainLoop_Postgres" + suffix);
    }
    return 0;
}
