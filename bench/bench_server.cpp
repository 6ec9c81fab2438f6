// The application server under load: client threads send a mix of requests through
// the client's request layer (SubmitRequest) in network mode to one server on
// 127.0.0.1, beside the same mix in local mode, where the same threads run it
// in-process on a pool of executors like the server's (as many workers, one
// connection each), so that the two differ by the wire. The two run in turns;
// goal: the server's throughput at least 0.7 times the in-process mix. The mix, per thread: queries of 1,000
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
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/data_service_pool.h"
#include "data/system_schema.h"
#include "database_bench.h"
#include "interleaved.h"
#include "platform/message_box_recorder.h"
#include "platform/program_folder.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "server/application_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The p99 latency of each run of the mix, by its label, for the closing lines.
std::map<std::string, std::vector<double>> g_p99Ms;

// The ports servers listen on: --port=N or --port=FIRST-LAST, taken in turn
// (0, any free port, without the option).
quint16 g_firstPort = 0, g_lastPort = 0, g_nextPort = 0;

quint16 NextPort()
{
    if (g_firstPort == 0)
        return 0;
    if (g_nextPort < g_firstPort || g_nextPort > g_lastPort)
        g_nextPort = g_firstPort;
    return g_nextPort++;
}

// Takes --port=... out of the arguments; false when it is malformed.
bool TakePortOption(int &argc, char **argv)
{
    const char *prefix = "--port=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0)
            continue;
        const QList<QByteArray> range = QByteArray(argv[i] + std::strlen(prefix)).split('-');
        bool firstOk = false, lastOk = false;
        const uint first = range.value(0).toUInt(&firstOk);
        const uint last = range.size() == 2 ? range.value(1).toUInt(&lastOk) : first;
        if (!firstOk || (range.size() == 2 && !lastOk) || range.size() > 2 || first == 0 || last < first || last > 65535)
            return false;
        g_firstPort = quint16(first);
        g_lastPort = quint16(last);
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    return true;
}

// The in-process peer: the same requests on the same pool of executors the
// server's workers lease from, so that the two differ by the wire alone.
class PooledExecutor : public LocalRequestExecutor {
public:
    bool Open(const QString &connectionString, QString *error)
    {
        const ApplicationServer::Settings server;
        CDataServicePool::Options options;
        options.Size = std::max(server.Workers, 1);
        options.StatementTimeoutMs = server.StatementTimeoutMs;
        return pool_.Open(connectionString, options, error);
    }
    std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) override
    {
        CDataServicePool::Lease service = pool_.Acquire();
        return service->ExecuteLocalRequest(request);
    }

private:
    CDataServicePool pool_;
};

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
    state.counters["requests/s"] = double(latenciesMs.size()) / seconds;
    state.counters["p99_ms"] = p99;
    g_p99Ms[label].push_back(p99);
}

// Points the request layer at a server on 127.0.0.1 and logs in there as the
// administrator; the session's token, 0 when the login failed.
qint32 logInAdministrator(quint16 port)
{
    SetNetworkMode(1);
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), port});
    SetCurrentServerAddress(QString());
    CSendData login;
    login.Command = RequestCommand::Login;
    login.FileName = QStringLiteral("管理员");
    login.KeyValue = DefaultPasswordDigest();
    CGetData reply;
    if (!SubmitRequest(reply, login) || reply.Status != 1)
        return 0;
    SetLoginState(LoginState{reply.Number1, login.FileName, QStringLiteral("00"), QString(), login.KeyValue});
    return reply.Number1;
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
    auto local = std::make_shared<PooledExecutor>();
    if (mode != Mode::Local) {
        ApplicationServer::Settings settings;
        settings.CompressReplies = mode == Mode::Server;
        settings.ConnectionString = connectionString;
        settings.ListenAddress = QStringLiteral("127.0.0.1");
        settings.Port = NextPort();
        settings.Limits.MaxConnections = std::max(128, g_threads * 2);
        settings.Limits.MaxConnectionsPerAddress = settings.Limits.MaxConnections; // every client is 127.0.0.1
        // Every thread sends as the one administrator's session: the mix measures
        // throughput, not one user's share.
        settings.RequestsPerUser = g_threads;
        server = std::make_unique<ApplicationServer>(settings);
        if (!server->Start()) {
            state.SkipWithError(qPrintable(server->errorText()));
            return;
        }
        if (!logInAdministrator(server->port())) {
            state.SkipWithError("login failed");
            return;
        }
    } else {
        QString error;
        if (!local->Open(connectionString, &error)) {
            state.SkipWithError(qPrintable(error));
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

// ---- a normal client beside a slow statement

// A statement that runs about `seconds` on the engine: PostgreSQL sleeps;
// SQLite counts rows of a recursive query, as many as it counts in that time.
QString slowStatement(const QString &connectionString, double seconds)
{
    if (platform::db::engineForInitString(connectionString) == platform::db::Engine::Postgres)
        return QStringLiteral("select pg_sleep(%1)").arg(seconds);
    CADOConnection c;
    CADORecordset rs(c);
    constexpr qint64 probe = 2000000;
    const QString counting = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n limit %1) "
                                            "select count(*) from n");
    const auto start = Clock::now();
    if (!c.Open(connectionString) || !rs.OpenQuery(counting.arg(probe)))
        return QString();
    const double perRow = std::chrono::duration<double>(Clock::now() - start).count() / double(probe);
    return counting.arg(qint64(seconds / std::max(perRow, 1e-9)));
}

double percentile99(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// The latencies of queries sent one after another for the given time.
std::vector<double> normalClient(double seconds, QString &problem)
{
    std::vector<double> latencies;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select ID, Name, Amount from bench where ID<=100 order by ID");
        CGetData reply;
        const auto start = Clock::now();
        if (!SubmitRequest(reply, request) || reply.Status != 1 || reply.Number4 != 100) {
            problem = QStringLiteral("normal query: %1").arg(reply.Message);
            return latencies;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return latencies;
}

std::map<std::string, std::pair<double, double>> g_slowStatement; // engine: p99 without, p99 with

void runSlowStatement(benchmark::State &state, const std::string &engine, const QString &connectionString)
{
    if (connectionString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    const double seconds = g_threads < 64 ? 2.0 : 20.0;
    platform::MessageBoxRecorder boxes;
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString;
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Port = NextPort();
    settings.StatementTimeoutMs = int(seconds * 3000);
    ApplicationServer server(settings);
    if (!server.Start()) {
        state.SkipWithError(qPrintable(server.errorText()));
        return;
    }
    if (!logInAdministrator(server.port())) {
        state.SkipWithError("login failed");
        return;
    }
    const QString slow = slowStatement(connectionString, seconds);
    for (auto _ : state) {
        const auto started = Clock::now();
        QString problem;
        const double alone = percentile99(normalClient(seconds / 2, problem));
        std::atomic<bool> running{true};
        CGetData slowReply;
        std::thread slowClient([&] {
            CSendData request;
            request.Command = RequestCommand::Query;
            request.SqlText = slow;
            SubmitRequest(slowReply, request);
            running.store(false);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<double> beside;
        while (running.load() && problem.isEmpty()) {
            const std::vector<double> some = normalClient(0.25, problem);
            beside.insert(beside.end(), some.begin(), some.end());
        }
        slowClient.join();
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        const double withSlow = percentile99(beside);
        state.counters["p99_alone_ms"] = alone;
        state.counters["p99_beside_slow_ms"] = withSlow;
        g_slowStatement[engine] = {alone, withSlow};
    }
    SetNetworkMode(0);
    SetLoginState(LoginState{});
    server.Stop();
}

void BM_SlowStatement_Sqlite(benchmark::State &state)
{
    runSlowStatement(state, "SQLite", g_sqliteString);
}
void BM_SlowStatement_Postgres(benchmark::State &state)
{
    runSlowStatement(state, "PostgreSQL", g_postgresString);
}

// ---- a vesk-server process while many clients send large frames

struct LargeFrames {
    long peakMiB = 0;
    long baseMiB = 0;
    qint64 budgetMiB = 0;
    int answered = 0;
    int refused = 0;
    int lost = 0;
};
LargeFrames g_largeFrames;

long processMemoryMiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong() / 1024;
    }
    return 0;
}

void BM_LargeFrames_ServerProcess(benchmark::State &state)
{
    const int clients = g_threads < 64 ? 10 : 100;
    const qsizetype frameBytes = g_threads < 64 ? (1 << 20) : (8 << 20);
    const qint64 budget = g_threads < 64 ? (8 << 20) : (64 << 20);
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("vesk.db"));
    QString error;
    if (!QFile::copy(QFileInfo(platform::programFolder() + QStringLiteral("/bench.db")).filePath(), database)) {
        state.SkipWithError("no database to copy");
        return;
    }
    QProcess server;
    server.setProgram(QStringLiteral(VESK_SERVER_PROGRAM));
    server.setArguments({QStringLiteral("--home"), home.path(), QStringLiteral("--connection"), FileConnectionString(database),
                         QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(NextPort()),
                         QStringLiteral("--memory-budget"), QString::number(budget), QStringLiteral("--max-frame"),
                         QString::number(16 << 20), QStringLiteral("--max-connections"), QString::number(clients + 16),
                         QStringLiteral("--max-per-address"), QString::number(clients + 16)});
    server.start();
    if (!server.waitForReadyRead(10000)) {
        state.SkipWithError("vesk-server did not start");
        return;
    }
    const QByteArray banner = server.readAllStandardOutput();
    const qsizetype colon = banner.indexOf("127.0.0.1:");
    const quint16 port = colon < 0 ? 0 : quint16(banner.mid(colon + 10).split(',').first().toUInt());
    const qint32 token = port == 0 ? 0 : logInAdministrator(port);
    if (token == 0) {
        state.SkipWithError("login failed");
        server.kill();
        server.waitForFinished();
        return;
    }
    CSendData large;
    large.Command = RequestCommand::Query;
    large.SqlText = QStringLiteral("select count(*) from bench");
    large.Token = token;
    large.Padding = QString(frameBytes / 2, u's');
    const FrameBody body{ObjectToBytes(&large), 0};
    for (auto _ : state) {
        const auto started = Clock::now();
        LargeFrames figures;
        figures.budgetMiB = budget >> 20;
        figures.baseMiB = processMemoryMiB(server.processId(), "VmRSS:");
        std::atomic<int> answered{0}, refused{0}, lost{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&] {
                ProtocolSocket socket;
                FrameHeader header;
                QByteArray replyBytes;
                if (!socket.Create() || !socket.Connect(QStringLiteral("127.0.0.1"), port) || !SendFrame(socket, body)
                    || !RecvFrame(socket, header, replyBytes)) {
                    lost.fetch_add(1);
                    return;
                }
                const auto reply = ObjectCast<CGetData>(UnpackFrameBody(replyBytes, header.Compressed));
                (reply && reply->Status == 1 ? answered : refused).fetch_add(1);
            });
        }
        for (std::thread &t : threads)
            t.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        figures.peakMiB = processMemoryMiB(server.processId(), "VmHWM:");
        figures.answered = answered.load();
        figures.refused = refused.load();
        figures.lost = lost.load();
        state.counters["peak_MiB"] = double(figures.peakMiB);
        state.counters["answered"] = figures.answered;
        state.counters["refused"] = figures.refused;
        g_largeFrames = figures;
    }
    SetNetworkMode(0);
    server.terminate();
    server.waitForFinished(10000);
}

// ---- one user's flood beside other users' normal mix

struct FloodFigures {
    double aloneMs = 0;
    double besideMs = 0;
    int floodDone = 0;     // answered with its rows
    int floodStopped = 0;  // answered with the request's time-out
    int floodFailed = 0;   // answered with another error
    int floodSent = 0;
    double floodSeconds = 0;
};
std::map<std::string, FloodFigures> g_flood; // by engine

// Users of their own, so that one user's bound on requests at once is the
// flooder's alone: "bench01".."benchNN" and "flood", all with the password "bench".
bool addBenchUsers(const QString &connectionString, int count)
{
    CADOConnection c;
    QString script = QStringLiteral("delete from UserList where UserName like 'bench%' or UserName='flood'");
    for (int i = 0; i <= count; ++i) {
        const QString name = i == count ? QStringLiteral("flood") : QStringLiteral("bench%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        script += QStringLiteral("\r\ngo\r\ninsert into UserList(UserName,GroupLevel,TheOption) values('%1','00','%2')")
                      .arg(name, Md5HexOfString(QStringLiteral("bench")));
    }
    return c.Open(connectionString) && c.Execute(script);
}

// Logs in through the request layer (network mode set already); no token on failure.
LoginState logInUser(const QString &user)
{
    CSendData login;
    login.Command = RequestCommand::Login;
    login.FileName = user;
    login.KeyValue = Md5HexOfString(QStringLiteral("bench"));
    CGetData reply;
    if (!SubmitRequest(reply, login) || reply.Status != 1)
        return LoginState{};
    return LoginState{reply.Number1, user, QStringLiteral("00"), QString(), login.KeyValue};
}

// Each client thread runs the mix as its own user for the given time; every
// latency, or none with the problem when a reply is wrong.
std::vector<double> mixOfUsers(const std::vector<LoginState> &users, double seconds, QString &problem)
{
    std::vector<std::vector<double>> perThread(users.size());
    std::vector<QString> problems(users.size());
    std::vector<std::thread> threads;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (std::size_t w = 0; w < users.size(); ++w) {
        threads.emplace_back([&, w] {
            const ThreadLoginScope scope(users[w]);
            for (int s = 0; Clock::now() < end; ++s) {
                CSendData request = requestFor(int(w), s);
                CGetData reply;
                const auto start = Clock::now();
                const int result = SubmitRequest(reply, request);
                perThread[w].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                const QString wrong = checkReply(int(w), s, result, reply);
                if (!wrong.isEmpty() && problems[w].isEmpty())
                    problems[w] = wrong;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    std::vector<double> all;
    for (std::size_t w = 0; w < users.size(); ++w) {
        if (!problems[w].isEmpty())
            problem = problems[w];
        all.insert(all.end(), perThread[w].begin(), perThread[w].end());
    }
    return all;
}

void runFlood(benchmark::State &state, const std::string &engine, const QString &connectionString)
{
    if (connectionString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    const bool full = g_threads >= 64;
    const int others = 16;
    const int floodRequests = 8;
    const double itemSeconds = full ? 1.0 : 0.3;
    QString error;
    if (!addBenchUsers(connectionString, others) || !resetTables(connectionString, error)) {
        state.SkipWithError("bench users or tables could not be made");
        return;
    }
    platform::MessageBoxRecorder boxes;
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString;
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Port = NextPort();
    settings.Limits.MaxConnectionsPerAddress = settings.Limits.MaxConnections; // every client is 127.0.0.1
    ApplicationServer server(settings);
    if (!server.Start()) {
        state.SkipWithError(qPrintable(server.errorText()));
        return;
    }
    if (!logInAdministrator(server.port())) {
        state.SkipWithError("login failed");
        return;
    }
    std::vector<LoginState> users;
    for (int i = 0; i < others; ++i)
        users.push_back(logInUser(QStringLiteral("bench%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    const LoginState flooder = logInUser(QStringLiteral("flood"));
    if (flooder.Token == 0 || std::any_of(users.begin(), users.end(), [](const LoginState &u) { return u.Token == 0; })) {
        state.SkipWithError("bench users could not log in");
        return;
    }
    // Four slow items of a query batch per request.
    const QString slow = slowStatement(connectionString, itemSeconds);
    CSendData batch;
    batch.Command = RequestCommand::QueryBatch;
    for (const char *name : {"a", "b", "c", "d"})
        batch.SqlText += QStringLiteral("<ITEM NAME=\"%1\">%2</ITEM>").arg(QLatin1String(name), slow);
    batch.SqlText = QStringLiteral("<Contents>") + batch.SqlText + QStringLiteral("</Contents>");
    const double measured = full ? 10.0 : 3.0;
    // The flooder's last requests wait their turn longer than a client waits by default.
    SetServerWaitTimeout(120000);
    for (auto _ : state) {
        const auto started = Clock::now();
        QString problem;
        const double alone = percentile99(mixOfUsers(users, measured, problem));
        std::atomic<int> done{0}, stopped{0}, failed{0};
        std::vector<std::thread> flood;
        const auto floodStart = Clock::now();
        for (int i = 0; i < floodRequests; ++i) {
            flood.emplace_back([&] {
                const ThreadLoginScope scope(flooder);
                CSendData request;
                request.CopyFrom(batch);
                CGetData reply;
                if (!SubmitRequest(reply, request))
                    return;
                if (reply.Status == 1)
                    done.fetch_add(1);
                else if (reply.Message.startsWith(QStringLiteral("请求执行超过")))
                    stopped.fetch_add(1);
                else
                    failed.fetch_add(1);
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double beside = percentile99(mixOfUsers(users, measured, problem));
        for (std::thread &t : flood)
            t.join();
        const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        state.counters["p99_alone_ms"] = alone;
        state.counters["p99_beside_flood_ms"] = beside;
        g_flood[engine] = FloodFigures{alone, beside, done.load(), stopped.load(), failed.load(), floodRequests, floodSeconds};
    }
    SetNetworkMode(0);
    SetLoginState(LoginState{});
    SetServerWaitTimeout(30000);
    server.Stop();
}

void BM_OneUsersFlood_Sqlite(benchmark::State &state)
{
    runFlood(state, "SQLite", g_sqliteString);
}
void BM_OneUsersFlood_Postgres(benchmark::State &state)
{
    runFlood(state, "PostgreSQL", g_postgresString);
}

// ---- connections without a login trickling large frames

struct Strangers {
    double worstMs = 0;
    int logins = 0;
    int failed = 0;
    int strangers = 0;
};
std::map<std::string, Strangers> g_strangers; // by engine

void runStrangers(benchmark::State &state, const std::string &engine, const QString &connectionString)
{
    if (connectionString.isEmpty()) {
        state.SkipWithError("VESK_TEST_PG not set");
        return;
    }
    constexpr int kAddresses = 4;
    constexpr int kPerAddress = 32; // the server's default limit per address
    constexpr int kBytesPerSecond = 5000;
    platform::MessageBoxRecorder boxes;
    ApplicationServer::Settings settings; // the limits as the server ships
    settings.ConnectionString = connectionString;
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Port = NextPort();
    ApplicationServer server(settings);
    if (!server.Start()) {
        state.SkipWithError(qPrintable(server.errorText()));
        return;
    }
    const quint16 port = server.port();
    // A large request of no session, sent at 5 kB/s, again as soon as it is cut off.
    CSendData large;
    large.Command = RequestCommand::Query;
    large.SqlText = QStringLiteral("select count(*) from bench");
    large.Token = 987654;
    large.Padding = QString(1 << 20, u's');
    const QByteArray frameBytes = EncodeFrameHeader(FrameHeader{qint32(ObjectToBytes(&large).size()), 0})
                                  + ObjectToBytes(&large);
    std::atomic<bool> running{true};
    std::vector<std::thread> strangers;
    for (int a = 0; a < kAddresses; ++a) {
        for (int i = 0; i < kPerAddress; ++i) {
            strangers.emplace_back([&, a] {
                const QByteArray from = QStringLiteral("127.0.%1.1").arg(40 + a).toLatin1();
                while (running.load()) {
                    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in source{};
                    source.sin_family = AF_INET;
                    ::inet_pton(AF_INET, from.constData(), &source.sin_addr);
                    ::bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source);
                    sockaddr_in to{};
                    to.sin_family = AF_INET;
                    to.sin_port = htons(port);
                    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
                        for (qsizetype at = 0; at < frameBytes.size() && running.load(); at += kBytesPerSecond / 10) {
                            if (::send(fd, frameBytes.constData() + at, size_t(kBytesPerSecond / 10), MSG_NOSIGNAL) <= 0)
                                break;
                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        }
                    }
                    ::close(fd);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int tries = g_threads >= 64 ? 30 : 10;
    for (auto _ : state) {
        const auto started = Clock::now();
        Strangers figures;
        figures.strangers = kAddresses * kPerAddress;
        for (int i = 0; i < tries; ++i) {
            const auto begin = Clock::now();
            CGetData reply;
            CSendData query;
            query.Command = RequestCommand::Query;
            query.SqlText = QStringLiteral("select ID from bench where ID<=10");
            const bool ok = logInAdministrator(port) != 0 && SubmitRequest(reply, query) && reply.Status == 1;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            ok ? ++figures.logins : ++figures.failed;
            figures.worstMs = std::max(figures.worstMs, ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        state.counters["worst_ms"] = figures.worstMs;
        state.counters["failed"] = figures.failed;
        g_strangers[engine] = figures;
    }
    running.store(false);
    for (std::thread &t : strangers)
        t.join();
    SetNetworkMode(0);
    SetLoginState(LoginState{});
    server.Stop();
}

void BM_TricklingStrangers_Sqlite(benchmark::State &state)
{
    runStrangers(state, "SQLite", g_sqliteString);
}
void BM_TricklingStrangers_Postgres(benchmark::State &state)
{
    runStrangers(state, "PostgreSQL", g_postgresString);
}

void printFairShareFigures()
{
    for (const auto &[engine, f] : g_flood) {
        std::printf("16 users' mix beside one user's %d requests of 4 slow batch items, %s: p99 %.2f ms alone, "
                    "%.2f ms beside it; ratio %.2f (goal 2); the flood took %.1f s: %d answered, %d ended at the "
                    "request's time limit, %d failed otherwise, %d unanswered\n",
                    f.floodSent, engine.c_str(), f.aloneMs, f.besideMs, f.aloneMs > 0 ? f.besideMs / f.aloneMs : 0.0,
                    f.floodSeconds, f.floodDone, f.floodStopped, f.floodFailed,
                    f.floodSent - f.floodDone - f.floodStopped - f.floodFailed);
    }
    for (const auto &[engine, f] : g_strangers) {
        std::printf("a login and a query beside %d connections without login trickling large frames at 5 kB/s, %s: "
                    "worst %.0f ms (goal 1000 ms); %d answered, %d failed\n",
                    f.strangers, engine.c_str(), f.worstMs, f.logins, f.failed);
    }
}

bool shortPass(int argc, char **argv)
{
    return qEnvironmentVariable("VESK_BENCH_SERVER_SHORT") == QLatin1String("1") || vesk::bench::IsShortPass(argc, argv);
}

void printP99(const std::string &label)
{
    const auto found = g_p99Ms.find(label);
    if (found != g_p99Ms.end() && !found->second.empty())
        std::printf("%s: p99 latency %.1f ms (median of %zu runs)\n", label.c_str(), vesk::bench::Median(found->second),
                    found->second.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (!TakePortOption(argc, argv)) {
        std::fprintf(stderr, "bench_server: --port=PORT or --port=FIRST-LAST\n");
        return 2;
    }
    vesk::bench::Interleaved bench(argc, argv);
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

    // The mix in turns: the server, then the same requests in process on the same
    // pool of executors. Throughput is the requests over the slowest thread's time.
    const auto oneMix = [](benchmark::internal::Benchmark *b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const bool pg : {false, true}) {
        const std::string engine = pg ? "Postgres" : "Sqlite", name = pg ? "PostgreSQL" : "SQLite";
        bench.Add({.label = name + ": the mix through the server (compressed replies) / in process on the same pool",
                   .ours = {"BM_Mix_Server_" + engine, "server", pg ? BM_Mix_Server_Postgres : BM_Mix_Server_Sqlite},
                   .peer = {"BM_Mix_Local_" + engine, "in process", pg ? BM_Mix_Local_Postgres : BM_Mix_Local_Sqlite},
                   .goal = Goal{.kind = Goal::AtLeast, .limit = 0.7, .throughput = true},
                   .configure = oneMix,
                   .cpuRatio = false});
        bench.Add({.label = name + ": the mix through the server (plain replies) / in process on the same pool",
                   .ours = {"BM_Mix_ServerPlainReplies_" + engine, "server, plain replies",
                            pg ? BM_Mix_ServerPlainReplies_Postgres : BM_Mix_ServerPlainReplies_Sqlite},
                   .peer = {"BM_Mix_Local_" + engine + "_2", "in process", pg ? BM_Mix_Local_Postgres : BM_Mix_Local_Sqlite},
                   .configure = oneMix,
                   .cpuRatio = false});
    }
    const std::pair<const char *, void (*)(benchmark::State &)> benchmarks[] = {
        {"BM_SlowStatement_Sqlite", BM_SlowStatement_Sqlite},
        {"BM_SlowStatement_Postgres", BM_SlowStatement_Postgres},
        {"BM_LargeFrames_ServerProcess", BM_LargeFrames_ServerProcess},
        {"BM_OneUsersFlood_Sqlite", BM_OneUsersFlood_Sqlite},
        {"BM_OneUsersFlood_Postgres", BM_OneUsersFlood_Postgres},
        {"BM_TricklingStrangers_Sqlite", BM_TricklingStrangers_Sqlite},
        {"BM_TricklingStrangers_Postgres", BM_TricklingStrangers_Postgres},
    };
    for (const auto &[name, function] : benchmarks)
        bench.AddSingle(name, function, oneMix);

    const int result = bench.Run();

    std::printf("\n%d client threads x %d mixed requests (queries of %d rows, inserts, small writes):\n",
                g_threads, g_requests, kQueryRows);
    for (const std::string engine : {"SQLite", "PostgreSQL"}) {
        printP99("server " + engine);
        printP99("server " + engine + ", plain replies");
        printP99("local " + engine);
    }
    for (const auto &[engine, p99] : g_slowStatement) {
        std::printf("normal client beside a %s statement, %s: p99 %.2f ms alone, %.2f ms beside it; ratio %.2f (goal 2)\n",
                    g_threads < 64 ? "2 s" : "20 s", engine.c_str(), p99.first, p99.second,
                    p99.first > 0 ? p99.second / p99.first : 0.0);
    }
    if (g_largeFrames.budgetMiB > 0)
        std::printf("vesk-server while %d clients send large frames: peak %ld MiB (at rest %ld MiB), budget %lld MiB, "
                    "goal below %lld MiB; %d answered, %d refused, %d lost\n",
                    g_largeFrames.answered + g_largeFrames.refused + g_largeFrames.lost, g_largeFrames.peakMiB,
                    g_largeFrames.baseMiB, qint64(g_largeFrames.budgetMiB), qint64(g_largeFrames.budgetMiB) + 100,
                    g_largeFrames.answered, g_largeFrames.refused, g_largeFrames.lost);
    printFairShareFigures();
    return result;
}
