// Opening a 100,000-row query and reading every field as text through
// CADORecordset, beside plain libsqlite3 and libpq loops over the same rows.
// Each pair runs twice: on a warm heap (memory freed by the previous pass stays
// with the process, the goal's measure) and on fresh memory (the heap is given
// back to the system before every pass, so the rows land on pages touched for
// the first time). The PostgreSQL pairs run when VESK_TEST_PG names a cluster.
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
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
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 100000;
const char *const kQuery = "select ID, Name, Amount, Created, Note from bench";

QString g_sqliteFile;
QString g_sqliteString;
QString g_postgresString; // init string
QByteArray g_postgresConnInfo;
std::map<std::string, size_t> g_heldBytes;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Before a pass on fresh memory, the heap goes back to the system.
void startPass(benchmark::State &state)
{
    if (state.range(0) == 0)
        return;
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void readThroughRecordset(benchmark::State &state, const QString &connectionString, const char *label)
{
    CADOConnection connection;
    if (!connection.Open(connectionString)) {
        state.SkipWithError(qPrintable(connection.GetLastErrorText()));
        return;
    }
    for (auto _ : state) {
        startPass(state);
        const size_t before = heapInUse();
        CADORecordset rs(connection);
        if (!rs.OpenQuery(QString::fromLatin1(kQuery))) {
            state.SkipWithError(qPrintable(rs.GetLastErrorText()));
            return;
        }
        g_heldBytes[label] = heapInUse() - before;
        const int fields = rs.GetFieldCount();
        qsizetype chars = 0;
        QString text;
        for (; !rs.IsEof(); rs.MoveNext()) {
            for (int i = 0; i < fields; ++i) {
                rs.GetFieldString(i, text);
                chars += text.size();
            }
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Recordset_Sqlite(benchmark::State &state)
{
    readThroughRecordset(state, g_sqliteString, "sqlite recordset");
}

void BM_PlainLoop_Sqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(g_sqliteFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        startPass(state);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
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
    g_heldBytes["sqlite plain"] = 0;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Recordset_Postgres(benchmark::State &state)
{
    if (g_postgresString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    readThroughRecordset(state, g_postgresString, "postgres recordset");
}

void BM_PlainLoop_Postgres(benchmark::State &state)
{
    if (g_postgresString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    PGconn *conn = PQconnectdb(g_postgresConnInfo.constData());
    for (auto _ : state) {
        startPass(state);
        const size_t before = heapInUse();
        PGresult *res = PQexec(conn, kQuery);
        g_heldBytes["postgres plain"] = heapInUse() - before;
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
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Argument 0: warm heap; 1: fresh memory.
BENCHMARK(BM_Recordset_Sqlite)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_Sqlite)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recordset_Postgres)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_Postgres)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);

bool fill(const QString &connectionString, const QString &create, const QString &insert)
{
    CADOConnection c;
    if (!c.Open(connectionString) || !c.Execute(create) || !c.Execute(insert)) {
        std::fprintf(stderr, "bench_recordset: %s\n", qUtf8Printable(c.GetLastErrorText()));
        return false;
    }
    return true;
}

// Collects the time per pass of each benchmark for the ratios.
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

void printRatio(const RatioReporter &reporter, const char *engine, const std::string &ours, const std::string &plain)
{
    const auto a = reporter.times.find(ours), b = reporter.times.find(plain);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
        std::printf("%s: not measured\n", engine);
        return;
    }
    std::printf("%s: CADORecordset %.1f ms, plain loop %.1f ms, ratio %.2f\n", engine, a->second, b->second,
                a->second / b->second);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Freed memory stays with the process unless a pass gives it back itself.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    QTemporaryDir folder;
    g_sqliteFile = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(g_sqliteFile);
    platform::db::Error error;
    if (!platform::db::createSqliteDatabase(g_sqliteFile, &error)
        || !fill(g_sqliteString, QStringLiteral("create table bench(ID int, Name Text(50), Amount Double, Created DateTime, Note Memo)"),
                 QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                "insert into bench select i, '名字 ' || i, i * 1.25, "
                                "datetime('2020-01-01', '+' || (i % 100000) || ' minutes'), 'note of row ' || i from n")
                     .arg(kRows)))
        return 1;

    const QString pg = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VESK_TEST_PG"));
    QString database;
    CADOConnection admin;
    if (!pg.isEmpty()) {
        database = QStringLiteral("vesk_bench_%1").arg(QCoreApplication::applicationPid());
        if (!admin.Open(platform::db::postgresInitString(pg, QStringLiteral("postgres")))) {
            // scripts/test stops its cluster before the benchmarks' short pass.
            std::fprintf(stderr, "bench_recordset: no PostgreSQL at VESK_TEST_PG, its pairs are skipped\n");
            database.clear();
        } else if (!admin.Execute(QStringLiteral("create database ") + database)) {
            std::fprintf(stderr, "bench_recordset: %s\n", qUtf8Printable(admin.GetLastErrorText()));
            return 1;
        }
    }
    if (!database.isEmpty()) {
        g_postgresString = platform::db::postgresInitString(pg, database);
        g_postgresConnInfo = (pg + QStringLiteral(" dbname=") + database).toUtf8();
        if (!fill(g_postgresString,
                  QStringLiteral("create table bench(ID int, Name varchar(50), Amount double precision, Created timestamp, Note text)"),
                  QStringLiteral("insert into bench select i, '名字 ' || i, i * 1.25, "
                                 "timestamp '2020-01-01' + (i % 100000) * interval '1 minute', 'note of row ' || i "
                                 "from generate_series(1, %1) as i")
                      .arg(kRows)))
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%d rows of 5 columns, every field read as text:\n", kRows);
    printRatio(reporter, "SQLite, warm heap", "BM_Recordset_Sqlite/fresh:0", "BM_PlainLoop_Sqlite/fresh:0");
    printRatio(reporter, "PostgreSQL, warm heap", "BM_Recordset_Postgres/fresh:0", "BM_PlainLoop_Postgres/fresh:0");
    printRatio(reporter, "SQLite, fresh memory", "BM_Recordset_Sqlite/fresh:1", "BM_PlainLoop_Sqlite/fresh:1");
    printRatio(reporter, "PostgreSQL, fresh memory", "BM_Recordset_Postgres/fresh:1", "BM_PlainLoop_Postgres/fresh:1");
    for (const auto &[label, bytes] : g_heldBytes)
        std::printf("heap held by %s while reading: %.1f MB\n", label.c_str(), double(bytes) / 1048576.0);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the run: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);

    if (!database.isEmpty())
        admin.Execute(QStringLiteral("drop database if exists ") + database + QStringLiteral(" with (force)"));
    return 0;
}
