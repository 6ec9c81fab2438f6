// Command 2 answered as a rows document by the local executor, beside raw
// libsqlite3 and libpq loops that read the same rows as text, for 10,000 and
// 100,000 rows of 5 columns, the sides in turns. The executor's time covers the
// whole request: the mutex, opening the query, the rows document, the date and
// the flow-flag list. Measured on a warm heap (freed memory stays with the
// process) and, at 100,000 rows, on fresh memory (the heap given back before
// every pass). Goal: at most 2 times the raw loop. The PostgreSQL pairs run when
// VESK_TEST_PG names a cluster.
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

struct Pass {
    bool postgres = false;
    bool fresh = false;
    int rows = 0;
};

void RunExecutor(benchmark::State &state, const Pass &pass)
{
    CDataService service;
    if (!service.m_MainConnection.Open(pass.postgres ? g_postgresString : g_sqliteString)) {
        state.SkipWithError(qPrintable(service.m_MainConnection.GetLastErrorText()));
        return;
    }
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QString::fromLatin1(queryOf(pass.rows));
    for (auto _ : state) {
        if (pass.fresh)
            vesk::bench::GiveHeapBack(state);
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        if (reply->Status != 1) {
            state.SkipWithError(qPrintable(reply->Message));
            return;
        }
        benchmark::DoNotOptimize(reply->ResultXml.size());
    }
    state.SetItemsProcessed(state.iterations() * pass.rows);
}

void RunPlain(benchmark::State &state, const Pass &pass)
{
    vesk::bench::RunPlainLoop(state, g_sqliteFile, pass.postgres ? g_postgresConnInfo : QByteArray(), queryOf(pass.rows),
                              pass.fresh);
    state.SetItemsProcessed(state.iterations() * pass.rows);
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication app(argc, argv);
    vesk::bench::KeepFreedMemory();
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
    } else {
        std::printf("VESK_TEST_PG names no cluster: the PostgreSQL pairs are not measured\n");
    }

    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    const auto add = [&](bool pg, bool fresh, int rows) {
        const Pass pass{pg, fresh, rows};
        const std::string engine = pg ? "Postgres" : "Sqlite";
        const std::string suffix = engine + (fresh ? "_Fresh_" : "_Warm_") + std::to_string(rows);
        bench.Add({.label = std::string(pg ? "PostgreSQL" : "SQLite") + ", " + (rows == kRows ? "100,000" : "10,000")
                            + " rows, " + (fresh ? "fresh memory" : "warm heap"),
                   .ours = {"BM_Executor_" + suffix, "command 2 as a rows document",
                            [pass](benchmark::State &state) { RunExecutor(state, pass); }},
                   .peer = {"BM_PlainLoop_" + suffix, pg ? "raw libpq loop" : "raw libsqlite3 loop",
                            [pass](benchmark::State &state) { RunPlain(state, pass); }},
                   .goal = Goal{.limit = 2},
                   .configure = ms});
    };
    for (const bool pg : {false, true}) {
        if (pg && !postgres.available())
            continue;
        add(pg, false, 10000);
        add(pg, false, kRows);
        add(pg, true, kRows);
    }
    return bench.Run();
}
