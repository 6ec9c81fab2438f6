// The application server under load: client threads send a mix of requests through
// the client's request layer (SubmitRequest) in network mode to one server on
// 127.0.0.1, beside the same mix in local mode, where the same threads run it
// in-process through the local executor. The mix, per thread: queries of 1,000
// rows, inserts (a one-row import) and small writes (an update of the thread's
// counter), in turn. Every run checks that no reply was lost, duplicated or
// garbled (each query carries its own tag into its rows), that every insert is
// in the table once and that every counter saw each of its updates.
//
// Full figure (scripts/bench): 64 threads of 200 requests. A short pass
// (--benchmark_min_time below 0.5, as scripts/test runs it, or
// VESK_BENCH_SERVER_SHORT=1) runs 8 threads of 24 requests. The server runs once
// as it ships (replies of 1025 bytes or more LZARI-compressed) and once with plain
// replies, which shows what the compression costs.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/system_schema.h"
#include "database_bench.h"
#include "platform/message_box_recorder.h"
#include "platform/program_folder.h"
#include "server/application_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int g_threads = 64;
int g_requests = 200;
constexpr int kQueryRows = 1000;

QString g_sqliteString;
QString g_postgresString;

struct Figures {
    double requestsPerSecond = 0;
    double p99Ms = 0;
};
// Best run of each benchmark, by name, for the closing table.
std::map<std::string, Figures> g_best;

enum class Kind { Query, Insert, SmallWrite };

Kind kindOf(int step)
{
    return Kind(step % 3);
}

qint64 tagOf(int worker, int step)
{
    return qint64(worker) * 100000 + step;
}

CSendData requestFor(int worker, int step)
{
    CSendData r;
    switch (kindOf(step)) {
    case Kind::Query:
        r.Command = RequestCommand::Query;
        r.SqlText = QStringLiteral("select %1 as Tag, ID, Name, Amount, Created, Note from bench where ID<=%2 order by ID")
                        .arg(tagOf(worker, step))
                        .arg(kQueryRows);
        break;
    case Kind::Insert:
        r.Command = RequestCommand::ImportRows;
        r.TableName = QStringLiteral("entries");
        r.XmlData = QStringLiteral("<DATA><FIELD><COL>Worker</COL><COL>Step</COL></FIELD>"
                                   "<ROW><Worker>%1</Worker><Step>%2</Step></ROW></DATA>")
                        .arg(worker)
                        .arg(step);
        break;
    case Kind::SmallWrite:
        r.Command = RequestCommand::Query;
        r.SqlText = QStringLiteral("update counters set Hits=Hits+1 where Worker=%1").arg(worker);
        break;
    }
    return r;
}

// What is wrong with the reply to this request; empty when nothing.
QString checkReply(int worker, int step, int result, const CGetData &reply)
{
    if (!result)
        return QStringLiteral("no reply");
    if (reply.Status != 1)
        return QStringLiteral("status %1: %2").arg(reply.Status).arg(reply.Message);
    if (kindOf(step) != Kind::Query)
        return QString();
    const QString tag = QStringLiteral("<TAG>%1</TAG>").arg(tagOf(worker, step));
    if (reply.Number4 != kQueryRows || reply.ResultXml.count(tag) != kQueryRows
        || reply.ResultXml.count(QStringLiteral("<TAG>")) != kQueryRows)
        return QStringLiteral("query %1: not its own %2 rows").arg(tagOf(worker, step)).arg(kQueryRows);
    return QString();
}

bool resetTables(const QString &connectionString, QString &error)
{
    CADOConnection c;
    QString script = QStringLiteral("drop table if exists entries\r\ngo\r\ndrop table if exists counters\r\ngo\r\n"
                                    "create table entries(Worker int, Step int)\r\ngo\r\n"
                                    "create table counters(Worker int, Hits int)");
    for (int w = 0; w < g_threads; ++w)
        script += QStringLiteral("\r\ngo\r\ninsert into counters values(%1, 0)").arg(w);
    if (!c.Open(connectionString) || !c.Execute(script)) {
        error = c.GetLastErrorText();
        return false;
    }
    return true;
}

// Every insert once, every counter at its number of updates.
QString checkTables(const QString &connectionString)
{
    CADOConnection c;
    CADORecordset rs(c);
    if (!c.Open(connectionString))
        return c.GetLastErrorText();
    int inserts = 0, writes = 0;
    for (int s = 0; s < g_requests; ++s) {
        inserts += kindOf(s) == Kind::Insert;
        writes += kindOf(s) == Kind::SmallWrite;
    }
    if (!rs.OpenQuery(QStringLiteral("select count(*) as N, count(distinct Worker*100000+Step) as D from entries")))
        return rs.GetLastErrorText();
    const int expected = inserts * g_threads;
    if (rs.GetFieldText(QStringLiteral("N"), 6, 1).toInt() != expected
        || rs.GetFieldText(QStringLiteral("D"), 6, 1).toInt() != expected)
        return QStringLiteral("entries: %1 rows, %2 distinct, %3 expected")
            .arg(rs.GetFieldText(QStringLiteral("N"), 6, 1), rs.GetFieldText(QStringLiteral("D"), 6, 1))
            .arg(expected);
    if (!rs.OpenQuery(QStringLiteral("select count(*) as N from counters where Hits<>%1").arg(writes)))
        return rs.GetLastErrorText();
    if (rs.GetFieldText(QStringLiteral("N"), 6, 1) != QLatin1String("0"))
        return QStringLiteral("%1 counters missed updates").arg(rs.GetFieldText(QStringLiteral("N"), 6, 1));
    return QString();
}

// Runs the mix on every thread at once; the slowest thread's end is the run's end.
bool runMix(benchmark::State &state, const QString &connectionString, std::vector<double> &latenciesMs)
{
    std::atomic<bool> go{false};
    std::vector<std::vector<double>> perThread(static_cast<std::size_t>(g_threads));
    std::vector<QString> problems(static_cast<std::size_t>(g_threads));
    std::vector<std::thread> threads;
    for (int w = 0; w < g_threads; ++w) {
        threads.emplace_back([&, w] {
            while (!go.load())
                std::this_thread::yield();
            for (int s = 0; s < g_requests; ++s) {
                CSendData request = requestFor(w, s);
                CGetData reply;
                const auto start = Clock::now();
                const int result = SubmitRequest(reply, request);
                perThread[std::size_t(w)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                const QString problem = checkReply(w, s, result, reply);
                if (!problem.isEmpty() && problems[std::size_t(w)].isEmpty())
                    problems[std::size_t(w)] = problem;
            }
        });
    }
    const auto start = Clock::now();
    go.store(true);
    for (std::thread &t : threads)
        t.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    for (int w = 0; w < g_threads; ++w) {
        if (!problems[std::size_t(w)].isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("thread %1: %2").arg(w).arg(problems[std::size_t(w)])));
            return false;
        }
        latenciesMs.insert(latenciesMs.end(), perThread[std::size_t(w)].begin(), perThread[std::size_t(w)].end());
    }
    const QString tables = checkTables(connectionString);
    if (!tables.isEmpty()) {
        state.SkipWithError(qPrintable(tables));
        return false;
    }
    return true;
}

void report(benchmark::State &state, const std::string &label, std::vector<double> &latenciesMs, double seconds)
{
    if (latenciesMs.empty() || seconds <= 0)
        return;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double p99 = latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
    const double rate = double(latenciesMs.size()) / seconds;
    state.counters["requests/s"] = rate;
    state.counters["p99_ms"] = p99;
    Figures &best = g_best[label];
    if (rate > best.requestsPerSecond)
        best = Figures{rate, p99};
}

enum class Mode { Local, Server, ServerPlainReplies };

void runBenchmark(benchmark::State &state, const std::string &label, const QString &connectionString, Mode mode)
{
    if (connectionString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<ApplicationServer> server;
    auto local = std::make_shared<CDataService>();
    if (mode != Mode::Local) {
        ApplicationServer::Settings settings;
        settings.CompressReplies = mode == Mode::Server;
        settings.ConnectionString = connectionString;
        settings.ListenAddress = QStringLiteral("127.0.0.1");
        settings.Limits.MaxConnections = std::max(128, g_threads * 2);
        server = std::make_unique<ApplicationServer>(settings);
        if (!server->Start()) {
            state.SkipWithError(qPrintable(server->errorText()));
            return;
        }
        SetNetworkMode(1);
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server->port()});
        SetCurrentServerAddress(QString());
        CSendData login;
        login.Command = RequestCommand::Login;
        login.FileName = QStringLiteral("管理员");
        login.KeyValue = DefaultPasswordDigest();
        CGetData reply;
        if (!SubmitRequest(reply, login) || reply.Status != 1) {
            state.SkipWithError("login failed");
            return;
        }
        SetLoginState(LoginState{reply.Number1, login.FileName, QStringLiteral("00"), QString(), login.KeyValue});
    } else {
        if (!local->m_MainConnection.Open(connectionString)) {
            state.SkipWithError(qPrintable(local->m_MainConnection.GetLastErrorText()));
            return;
        }
        SetNetworkMode(0);
        SetLocalExecutor(local);
        SetLoginState(LoginState{0, QStringLiteral("管理员"), QStringLiteral("00"), QString(), QString()});
    }

    for (auto _ : state) {
        QString error;
        if (!resetTables(connectionString, error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        std::vector<double> latencies;
        const auto start = Clock::now();
        if (!runMix(state, connectionString, latencies))
            break;
        report(state, label, latencies, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * g_threads * g_requests);
    SetLocalExecutor(nullptr);
    SetNetworkMode(0);
    SetLoginState(LoginState{});
    if (server)
        server->Stop();
}

void BM_Mix_Server_Sqlite(benchmark::State &state)
{
    runBenchmark(state, "server SQLite", g_sqliteString, Mode::Server);
}
void BM_Mix_ServerPlainReplies_Sqlite(benchmark::State &state)
{
    runBenchmark(state, "server SQLite, plain replies", g_sqliteString, Mode::ServerPlainReplies);
}
void BM_Mix_Local_Sqlite(benchmark::State &state)
{
    runBenchmark(state, "local SQLite", g_sqliteString, Mode::Local);
}
void BM_Mix_Server_Postgres(benchmark::State &state)
{
    runBenchmark(state, "server PostgreSQL", g_postgresString, Mode::Server);
}
void BM_Mix_ServerPlainReplies_Postgres(benchmark::State &state)
{
    runBenchmark(state, "server PostgreSQL, plain replies", g_postgresString, Mode::ServerPlainReplies);
}
void BM_Mix_Local_Postgres(benchmark::State &state)
{
    runBenchmark(state, "local PostgreSQL", g_postgresString, Mode::Local);
}

bool shortPass(int argc, char **argv)
{
    if (qEnvironmentVariable("VESK_BENCH_SERVER_SHORT") == QLatin1String("1"))
        return true;
    for (int i = 1; i < argc; ++i) {
        const char *prefix = "--benchmark_min_time=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return std::atof(argv[i] + std::strlen(prefix)) < 0.5;
    }
    return false;
}

void printRatio(const std::string &server, const std::string &local)
{
    const auto a = g_best.find(server), b = g_best.find(local);
    if (a == g_best.end() || b == g_best.end() || b->second.requestsPerSecond <= 0) {
        std::printf("%s: not measured\n", server.c_str());
        return;
    }
    std::printf("%s: %.0f requests/s, p99 %.1f ms; %s: %.0f requests/s, p99 %.1f ms; throughput ratio %.2f\n",
                server.c_str(), a->second.requestsPerSecond, a->second.p99Ms, local.c_str(),
                b->second.requestsPerSecond, b->second.p99Ms, a->second.requestsPerSecond / b->second.requestsPerSecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace vesk::bench;
    const char *const program = "bench_server";
    if (shortPass(argc, argv)) {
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

    const std::pair<const char *, void (*)(benchmark::State &)> benchmarks[] = {
        {"BM_Mix_Server_Sqlite", BM_Mix_Server_Sqlite},
        {"BM_Mix_ServerPlainReplies_Sqlite", BM_Mix_ServerPlainReplies_Sqlite},
        {"BM_Mix_Local_Sqlite", BM_Mix_Local_Sqlite},
        {"BM_Mix_Server_Postgres", BM_Mix_Server_Postgres},
        {"BM_Mix_ServerPlainReplies_Postgres", BM_Mix_ServerPlainReplies_Postgres},
        {"BM_Mix_Local_Postgres", BM_Mix_Local_Postgres},
    };
    for (const auto &[name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%d client threads x %d mixed requests (queries of %d rows, inserts, small writes):\n",
                g_threads, g_requests, kQueryRows);
    for (const std::string engine : {"SQLite", "PostgreSQL"}) {
        printRatio("server " + engine, "local " + engine);
        printRatio("server " + engine + ", plain replies", "local " + engine);
    }
    return 0;
}
