// Opening a query and reading every field as text through CADORecordset, beside
// raw libsqlite3 and libpq loops over the same rows: 100,000 rows on SQLite, and
// 100,000 and 1,000,000 rows on PostgreSQL (when VESK_TEST_PG names a cluster;
// 200,000 in a short pass). The sides run in turns. Each pair runs on fresh
// memory (the heap is given back to the system before every pass, so the rows
// land on pages touched for the first time, as a recordset opened after others
// freed theirs does: the headline) and on a warm heap (freed memory stays with
// the process). Goal: at most 1.5 times the raw loop at every size; the
// recordset holding PostgreSQL's rows in at most 1.2 times libpq's memory.
// Besides, on PostgreSQL, the recordset read as the application server reads
// it (inside a request's memory scope, rows one at a time as they come) beside
// the same recordset over libpq's whole result: goal at most 1.3 times.
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "database_bench.h"
#include "interleaved.h"
#include "platform/request_memory.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr int kRows = 100000;
const char *const kQuery = "select ID, Name, Amount, Created, Note from bench";

QString g_sqliteFile;
QString g_sqliteString;
QString g_postgresString; // init string
QByteArray g_postgresConnInfo;
std::map<std::string, size_t> g_heldBytes; // by side, the heap its result held

struct Pass {
    bool postgres = false;
    bool fresh = false;
    int rows = 0;
    std::string id;
    // Inside a request's memory scope, as the application server reads: on
    // PostgreSQL the rows then come one at a time.
    bool measured = false;
};

QByteArray QueryOf(int rows)
{
    return QByteArray(kQuery) + " where ID<=" + QByteArray::number(rows);
}

void ReadThroughRecordset(benchmark::State &state, const Pass &pass)
{
    CADOConnection connection;
    if (!connection.Open(pass.postgres ? g_postgresString : g_sqliteString)) {
        state.SkipWithError(qPrintable(connection.GetLastErrorText()));
        return;
    }
    const QString query = QString::fromLatin1(QueryOf(pass.rows));
    std::optional<platform::RequestMemoryScope> scope;
    if (pass.measured)
        scope.emplace([](int64_t) { return true; }, QString(), QString());
    for (auto _ : state) {
        if (pass.fresh)
            vesk::bench::GiveHeapBack(state);
        const size_t before = vesk::bench::HeapInUse();
        CADORecordset rs(connection);
        if (!rs.OpenQuery(query)) {
            state.SkipWithError(qPrintable(rs.GetLastErrorText()));
            return;
        }
        g_heldBytes[pass.id] = vesk::bench::HeapInUse() - before;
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
    state.SetItemsProcessed(state.iterations() * pass.rows);
}

void ReadPlain(benchmark::State &state, const Pass &pass)
{
    vesk::bench::RunPlainLoop(state, g_sqliteFile, pass.postgres ? g_postgresConnInfo : QByteArray(), QueryOf(pass.rows),
                              pass.fresh, &g_heldBytes[pass.id]);
    state.SetItemsProcessed(state.iterations() * pass.rows);
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication app(argc, argv);
    // Freed memory stays with the process unless a pass gives it back itself.
    vesk::bench::KeepFreedMemory();
    const int bigRows = bench.shortPass() ? 2 * kRows : 10 * kRows;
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
        if (!FillDatabase("bench_recordset", g_postgresString, BenchTableCreate(true), BenchTableInsert(true, bigRows)))
            return 1;
    }

    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    const auto side = [](bool postgres, bool fresh, int rows, bool ours) {
        const std::string id = std::string(ours ? "BM_Recordset_" : "BM_PlainLoop_") + (postgres ? "Postgres" : "Sqlite")
                               + (fresh ? "_Fresh_" : "_Warm_") + std::to_string(rows);
        const char *text = ours ? "CADORecordset" : postgres ? "raw libpq loop" : "raw libsqlite3 loop";
        const Pass pass{postgres, fresh, rows, id};
        return Side{id, text, [pass, ours](benchmark::State &state) { ours ? ReadThroughRecordset(state, pass) : ReadPlain(state, pass); }};
    };
    const auto add = [&](const std::string &label, bool postgres, bool fresh, int rows) {
        bench.Add({.label = label,
                   .ours = side(postgres, fresh, rows, true),
                   .peer = side(postgres, fresh, rows, false),
                   .goal = Goal{.limit = 1.5},
                   .configure = ms});
    };
    add("SQLite, 100,000 rows, fresh memory", false, true, kRows);
    add("SQLite, 100,000 rows, warm heap", false, false, kRows);
    // The application server's reading (rows one at a time, measured as they
    // come) beside the whole result libpq holds.
    const auto addMeasured = [&](const std::string &label, bool fresh, int rows) {
        const std::string id = std::string("BM_Recordset_Postgres_") + (fresh ? "Fresh_" : "Warm_") + std::to_string(rows);
        const Pass measured{true, fresh, rows, id + "_Measured", true};
        const Pass whole{true, fresh, rows, id + "_Whole", false};
        bench.Add({.label = label,
                   .ours = Side{measured.id, "CADORecordset, rows as they come",
                                [measured](benchmark::State &state) { ReadThroughRecordset(state, measured); }},
                   .peer = Side{whole.id, "CADORecordset, libpq's whole result",
                                [whole](benchmark::State &state) { ReadThroughRecordset(state, whole); }},
                   .goal = Goal{.limit = 1.3},
                   .configure = ms});
    };
    if (postgres.available()) {
        addMeasured("PostgreSQL, 1,000 rows, in a request's memory", false, 1000);
        addMeasured("PostgreSQL, 100,000 rows, in a request's memory, fresh memory", true, kRows);
        addMeasured("PostgreSQL, 100,000 rows, in a request's memory, warm heap", false, kRows);
        add("PostgreSQL, 100,000 rows, fresh memory", true, true, kRows);
        add("PostgreSQL, 100,000 rows, warm heap", true, false, kRows);
        add("PostgreSQL, " + QLocale::c().toString(bigRows).toStdString() + " rows, fresh memory", true, true, bigRows);
        add("PostgreSQL, " + QLocale::c().toString(bigRows).toStdString() + " rows, warm heap", true, false, bigRows);
    } else {
        std::printf("VESK_TEST_PG names no cluster: the PostgreSQL pairs are not measured\n");
    }
    const int result = bench.Run();

    std::printf("\nrows of 5 columns, every field read as text\n");
    const std::string memory = "_Fresh_" + std::to_string(bigRows);
    const auto ours = g_heldBytes.find("BM_Recordset_Postgres" + memory), plain = g_heldBytes.find("BM_PlainLoop_Postgres" + memory);
    if (ours != g_heldBytes.end() && plain != g_heldBytes.end() && plain->second > 0)
        std::printf("PostgreSQL, %d rows, memory: CADORecordset %.1f MB, libpq's result %.1f MB, ratio %.2f (goal <= 1.2)\n",
                    bigRows, double(ours->second) / 1048576.0, double(plain->second) / 1048576.0,
                    double(ours->second) / double(plain->second));
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the run: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return result;
}
