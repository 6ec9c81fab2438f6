// The application server under load: client threads send a mix of requests through
// the client's request layer (SubmitRequest) in network mode to one server on
// 127.0.0.1, beside the same mix in local mode, where the same threads run it
// in-process on a pool of executors like the server's (as many workers, one
// connection each), so that the two differ by the wire. The two run in turns;
// goal: the server's throughput at least 0.5 times the in-process mix with its
// replies compressed (as it ships). The mix, per thread: queries of 1,000
// rows, inserts (a one-row import) and small writes (an update of the thread's
// counter), in turn. Every run checks that no reply was lost, duplicated or
// garbled (each query carries its own tag into its rows), that every insert is
// in the table once and that every counter saw each of its updates.
//
// Two more figures of the server's limits. "slow statement": the p99 latency of
// a normal client's queries while another client's statement runs 20 s, beside
// the same queries without it (goal: at most 2x). "large frames": the peak
// memory of a vesk-server process while 100 logged-in clients each send an
// 8 MiB request at once, beside its memory budget of 64 MiB (goal: below the
// budget plus 100 MB); requests past the budget are refused with a reply.
//
// Two figures of one user's share. "one user's flood": the p99 latency of 16
// users running the mix, each as a user of its own, while one more user sends
// 8 requests of 4 slow batch items at once, beside the same mix without them
// (goal: at most 2x). "trickling strangers": the longest a login and a query
// take while 128 connections from 4 addresses, without a login, each trickle
// a large frame at 5 kB/s and start again when cut off (goal: within 1 s).
//
// Full figure (scripts/bench): 64 threads of 200 requests. A short pass
// (--benchmark_min_time below 0.5, as scripts/test runs it, or
// VESK_BENCH_SERVER_SHORT=1) runs 8 threads of 24 requests. The server runs once
// as it ships (replies of 1025 bytes or more LZARI-compressed) and once with plain
// replies, which shows what the compression costs. --port=PORT or
// --port=FIRST-LAST makes the servers listen on those ports, taken in turn
// (by default each takes any free port).
//
// The parts: server_bench_support.cpp (ports, logging in, starting and stopping
// a server), server_bench_mix.cpp (the mix), server_bench_limits.cpp (the slow
// statement, the large frames) and server_bench_share.cpp (the flood, the
// trickling strangers).
#include "data/system_schema.h"
#include "database_bench.h"
#include "interleaved.h"
#include "platform/program_folder.h"
#include "server_bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

int main(int argc, char **argv)
{
    if (!server_bench::TakePortOption(argc, argv)) {
        std::fprintf(stderr, "bench_server: --port=PORT or --port=FIRST-LAST\n");
        return 2;
    }
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication app(argc, argv);
    using namespace vesk::bench;
    using namespace server_bench;
    const char *const program = "bench_server";
    if (qEnvironmentVariable("VESK_BENCH_SERVER_SHORT") == QLatin1String("1") || IsShortPass(argc, argv)) {
        g_threads = 8;
        g_requests = 24;
    }
    QTemporaryDir folder;
    platform::setProgramFolder(folder.path());
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    g_sqliteString = FileConnectionString(file);
    PostgresBenchDatabase postgres(program);
    if (!FillSystemBenchDatabases(program, file, postgres, kQueryRows * 2))
        return 1;
    if (postgres.available())
        g_postgresString = postgres.initString();

    // The mix in turns: the server, then the same requests in process on the same
    // pool of executors. Throughput is the requests over the slowest thread's time.
    const auto oneMix = [](benchmark::internal::Benchmark *b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    constexpr BenchEngine kSqlite = BenchEngine::Sqlite, kPostgres = BenchEngine::Postgres;
    for (const bool pg : {false, true}) {
        const std::string engine = pg ? "Postgres" : "Sqlite", name = pg ? "PostgreSQL" : "SQLite";
        const Body inProcess = pg ? OnEngine<RunMixInProcess, kPostgres> : OnEngine<RunMixInProcess, kSqlite>;
        bench.Add({.label = name + ": the mix through the server (compressed replies) / in process on the same pool",
                   .ours = {"BM_Mix_Server_" + engine, "server",
                            pg ? OnEngine<RunMixThroughServer, kPostgres> : OnEngine<RunMixThroughServer, kSqlite>},
                   .peer = {"BM_Mix_Local_" + engine, "in process", inProcess},
                   .goal = Goal{.kind = Goal::AtLeast, .limit = 0.5, .throughput = true},
                   .configure = oneMix,
                   .cpuRatio = false});
        bench.Add({.label = name + ": the mix through the server (plain replies) / in process on the same pool",
                   .ours = {"BM_Mix_ServerPlainReplies_" + engine, "server, plain replies",
                            pg ? OnEngine<RunMixPlainReplies, kPostgres> : OnEngine<RunMixPlainReplies, kSqlite>},
                   .peer = {"BM_Mix_Local_" + engine + "_2", "in process", inProcess},
                   .configure = oneMix,
                   .cpuRatio = false});
    }
    const std::pair<const char *, void (*)(benchmark::State &)> benchmarks[] = {
        {"BM_SlowStatement_Sqlite", OnEngine<RunSlowStatement, kSqlite>},
        {"BM_SlowStatement_Postgres", OnEngine<RunSlowStatement, kPostgres>},
        {"BM_LargeFrames_ServerProcess", BM_LargeFrames_ServerProcess},
        {"BM_OneUsersFlood_Sqlite", OnEngine<RunFlood, kSqlite>},
        {"BM_OneUsersFlood_Postgres", OnEngine<RunFlood, kPostgres>},
        {"BM_TricklingStrangers_Sqlite", OnEngine<RunStrangers, kSqlite>},
        {"BM_TricklingStrangers_Postgres", OnEngine<RunStrangers, kPostgres>},
    };
    for (const auto &[name, function] : benchmarks)
        bench.AddSingle(name, function, oneMix);

    const int result = bench.Run();

    PrintMixFigures();
    PrintLimitFigures();
    PrintShareFigures();
    return result;
}
