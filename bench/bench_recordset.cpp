// Opening a 100,000-row query and reading every field as text through
// CADORecordset, beside plain libsqlite3 and libpq loops over the same rows.
// Each pair runs twice: on a warm heap (memory freed by the previous pass stays
// with the process, the goal's measure) and on fresh memory (the heap is given
// back to the system before every pass, so the rows land on pages touched for
// the first time). The PostgreSQL pairs run when VESK_TEST_PG names a cluster.
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "database_bench.h"

#include <QCoreApplication>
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
        benchmark::DoNotOptimize(vesk::bench::ReadAllPlainSqlite(db, kQuery));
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
        benchmark::DoNotOptimize(vesk::bench::ReadAllPlainPostgres(res));
        PQclear(res);
    }
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Argument 0: warm heap; 1: fresh memory.
BENCHMARK(BM_Recordset_Sqlite)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_Sqlite)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recordset_Postgres)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_Postgres)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);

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
    using namespace vesk::bench;
    if (!CreateSqliteFile("bench_recordset", g_sqliteFile)
        || !FillDatabase("bench_recordset", g_sqliteString, BenchTableCreate(false), BenchTableInsert(false, kRows)))
        return 1;
    PostgresBenchDatabase postgres("bench_recordset");
    if (postgres.failed())
        return 1;
    if (postgres.available()) {
        g_postgresString = postgres.initString();
        g_postgresConnInfo = postgres.connInfo();
        if (!FillDatabase("bench_recordset", g_postgresString, BenchTableCreate(true), BenchTableInsert(true, kRows)))
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%d rows of 5 columns, every field read as text:\n", kRows);
    const auto ratio = [&](const char *label, const char *ours, const char *plain) {
        reporter.PrintRatio(label, "CADORecordset", ours, "plain loop", plain);
    };
    ratio("SQLite, warm heap", "BM_Recordset_Sqlite/fresh:0", "BM_PlainLoop_Sqlite/fresh:0");
    ratio("PostgreSQL, warm heap", "BM_Recordset_Postgres/fresh:0", "BM_PlainLoop_Postgres/fresh:0");
    ratio("SQLite, fresh memory", "BM_Recordset_Sqlite/fresh:1", "BM_PlainLoop_Sqlite/fresh:1");
    ratio("PostgreSQL, fresh memory", "BM_Recordset_Postgres/fresh:1", "BM_PlainLoop_Postgres/fresh:1");
    const auto ours = g_heldBytes.find("postgres recordset"), plain = g_heldBytes.find("postgres plain");
    if (ours != g_heldBytes.end() && plain != g_heldBytes.end() && plain->second > 0)
        std::printf("PostgreSQL, memory: CADORecordset %.1f MB, libpq's result %.1f MB, ratio %.2f\n",
                    double(ours->second) / 1048576.0, double(plain->second) / 1048576.0,
                    double(ours->second) / double(plain->second));
    for (const auto &[label, bytes] : g_heldBytes)
        std::printf("heap held by %s while reading: %.1f MB\n", label.c_str(), double(bytes) / 1048576.0);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the run: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
