// Command 2 answered as a rows document by the local executor, beside plain
// libsqlite3 and libpq loops that read the same rows as text, for 10,000 and
// 100,000 rows of 5 columns. The executor's time covers the whole request: the
// mutex, opening the query, the rows document, the date and the flow-flag list.
// Freed memory stays with the process between passes (warm heap). The
// PostgreSQL pairs run when VESK_TEST_PG names a cluster.
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_connection.h"
#include "data/data_service.h"
#include "data/new_database.h"
#include "platform/db/driver.h"
#include "platform/db/init_string.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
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
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        const int fields = sqlite3_column_count(st);
        qsizetype chars = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < fields; ++i) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                chars += QString::fromUtf8(p, sqlite3_column_bytes(st, i)).size();
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(chars);
    }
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
        const int rows = PQntuples(res), fields = PQnfields(res);
        qsizetype chars = 0;
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < fields; ++i)
                chars += QString::fromUtf8(PQgetvalue(res, r, i), PQgetlength(res, r, i)).size();
        }
        PQclear(res);
        benchmark::DoNotOptimize(chars);
    }
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Executor_Sqlite)->Arg(10000)->Arg(kRows)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_Sqlite)->Arg(10000)->Arg(kRows)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Executor_Postgres)->Arg(10000)->Arg(kRows)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_Postgres)->Arg(10000)->Arg(kRows)->ArgName("rows")->Unit(benchmark::kMillisecond);

// A system database with the bench table filled.
bool fill(const QString &connectionString, const QString &create, const QString &insert)
{
    CADOConnection c;
    if (!c.Open(connectionString) || !CreateSystemTables(c) || !c.Execute(create) || !c.Execute(insert)) {
        std::fprintf(stderr, "bench_executor: %s\n", qUtf8Printable(c.GetLastErrorText()));
        return false;
    }
    return true;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printRatio(const RatioReporter &reporter, const char *label, const std::string &ours, const std::string &plain)
{
    const auto a = reporter.times.find(ours), b = reporter.times.find(plain);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
        std::printf("%s: not measured\n", label);
        return;
    }
    std::printf("%s: rows document %.1f ms, plain loop %.1f ms, ratio %.2f (goal 3)\n", label, a->second, b->second,
                a->second / b->second);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    QTemporaryDir folder;
    g_sqliteFile = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(g_sqliteFile);
    platform::db::Error error;
    if (!platform::db::createSqliteDatabase(g_sqliteFile, &error)
        || !fill(g_sqliteString,
                 QStringLiteral("create table bench(ID int, Name Text(50), Amount Double, Created DateTime, Note Memo)"),
                 QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                "insert into bench select i, '名字 ' || i, i * 1.25, "
                                "datetime('2020-01-01', '+' || (i % 100000) || ' minutes'), 'note <' || i || '> & more' from n")
                     .arg(kRows)))
        return 1;

    const QString pg = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VESK_TEST_PG"));
    QString database;
    CADOConnection admin;
    if (!pg.isEmpty()) {
        database = QStringLiteral("vesk_bench_executor_%1").arg(QCoreApplication::applicationPid());
        if (!admin.Open(platform::db::postgresInitString(pg, QStringLiteral("postgres")))) {
            std::fprintf(stderr, "bench_executor: no PostgreSQL at VESK_TEST_PG, its pairs are skipped\n");
            database.clear();
        } else if (!admin.Execute(QStringLiteral("create database ") + database)) {
            std::fprintf(stderr, "bench_executor: %s\n", qUtf8Printable(admin.GetLastErrorText()));
            return 1;
        }
    }
    if (!database.isEmpty()) {
        g_postgresString = platform::db::postgresInitString(pg, database);
        g_postgresConnInfo = (pg + QStringLiteral(" dbname=") + database).toUtf8();
        if (!fill(g_postgresString,
                  QStringLiteral("create table bench(ID int, Name varchar(50), Amount double precision, Created timestamp, "
                                 "Note text)"),
                  QStringLiteral("insert into bench select i, '名字 ' || i, i * 1.25, "
                                 "timestamp '2020-01-01' + (i % 100000) * interval '1 minute', 'note <' || i || '> & more' "
                                 "from generate_series(1, %1) as i")
                      .arg(kRows)))
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\ncommand 2 as a rows document against a plain loop reading the same rows as text:\n");
    for (const char *rows : {"10000", "100000"}) {
        const std::string suffix = std::string("/rows:") + rows;
        printRatio(reporter, (std::string("SQLite, ") + rows + " rows").c_str(), "BM_Executor_Sqlite" + suffix,
                   "BM_PlainLoop_Sqlite" + suffix);
        printRatio(reporter, (std::string("PostgreSQL, ") + rows + " rows").c_str(), "BM_Executor_Postgres" + suffix,
                   "BM_PlainLoop_Postgres" + suffix);
    }
    if (!database.isEmpty())
        admin.Execute(QStringLiteral("drop database if exists ") + database + QStringLiteral(" with (force)"));
    return 0;
}
