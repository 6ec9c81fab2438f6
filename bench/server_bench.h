#pragma once

// What the parts of the server benchmark (bench_server.cpp) share: its size,
// its databases and ports, logging in, starting and stopping a server, and
// each part's benchmarks and closing lines.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/send_data.h"
#include "server/application_server.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace server_bench {

using Clock = std::chrono::steady_clock;

// Client threads and requests of each (the full figure; a short pass takes fewer).
extern int g_threads;
extern int g_requests;
constexpr int kQueryRows = 1000;

extern QString g_sqliteString;
extern QString g_postgresString;

// The engines every scenario runs on: its name in the figures ("SQLite",
// "PostgreSQL") and its connection string (empty without PostgreSQL).
enum class BenchEngine { Sqlite, Postgres };
std::string EngineName(BenchEngine engine);
const QString &ConnectionString(BenchEngine engine);

// A scenario run on one engine, as a benchmark's body.
template <void (*Run)(benchmark::State &, BenchEngine), BenchEngine engine>
void OnEngine(benchmark::State &state)
{
    Run(state, engine);
}

// Takes --port=N or --port=FIRST-LAST out of the arguments; false when it is
// malformed. The ports are then taken in turn (any free port without it).
bool TakePortOption(int &argc, char **argv);
quint16 NextPort();

// Milliseconds since `start`.
double MsSince(Clock::time_point start);
double percentile99(std::vector<double> values);

// False, with the benchmark skipped, when the engine's database is not there.
bool HasDatabase(benchmark::State &state, BenchEngine engine);

// A server on 127.0.0.1 (at the next port) with the settings given, started and,
// with `logIn`, the request layer logged in there as the administrator; null,
// with the benchmark skipped, when either fails.
std::unique_ptr<ApplicationServer> StartServer(benchmark::State &state, ApplicationServer::Settings settings,
                                               bool logIn = true);
// Back to local mode without a login, and the server stopped.
void StopServer(ApplicationServer &server);

// Points the request layer at a server on 127.0.0.1 and logs in there as the
// administrator; the session's token, 0 when the login failed.
qint32 logInAdministrator(quint16 port);
// Logs in through the request layer (network mode set already); no token on failure.
LoginState logInAs(const QString &user, const QString &passwordDigest);

// A statement that runs about `seconds` on the engine.
QString slowStatement(const QString &connectionString, double seconds);

// A query of the bench table padded to `paddingChars` characters, under `token`.
CSendData LargeQuery(qint32 token, qsizetype paddingChars);

// The mix (server_bench_mix.cpp): the tables it writes made anew, and one
// request of it sent, its latency added and the first problem with a reply kept.
bool resetTables(const QString &connectionString, QString &error);
void SendMixStep(int worker, int step, std::vector<double> &latenciesMs, QString &problem);

// The mix through a server (replies compressed as it ships, or plain), and in
// process on a pool like the server's.
void RunMixThroughServer(benchmark::State &state, BenchEngine engine);
void RunMixPlainReplies(benchmark::State &state, BenchEngine engine);
void RunMixInProcess(benchmark::State &state, BenchEngine engine);
void PrintMixFigures();

// The server's limits (server_bench_limits.cpp).
void RunSlowStatement(benchmark::State &state, BenchEngine engine);
void BM_LargeFrames_ServerProcess(benchmark::State &state);
void PrintLimitFigures();

// One user's share (server_bench_share.cpp).
void RunFlood(benchmark::State &state, BenchEngine engine);
void RunStrangers(benchmark::State &state, BenchEngine engine);
void PrintShareFigures();

} // namespace server_bench
