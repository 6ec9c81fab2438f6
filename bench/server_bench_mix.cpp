// The mix: client threads send queries of 1,000 rows, inserts and small writes
// in turn, through a server or in process on a pool of executors like the
// server's, and every reply and every write is checked.
#include "server_bench.h"

#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/data_service_pool.h"
#include "interleaved.h"
#include "platform/message_box_recorder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace server_bench {

namespace {

// The p99 latency of each run of the mix, by its label, for the closing lines.
std::map<std::string, std::vector<double>> g_p99Ms;

// The in-process peer: the same requests on the same pool of executors the
// server's workers lease from, so that the two differ by the wire alone.
class PooledExecutor : public LocalRequestExecutor {
public:
    // Sizes the pool from a default-constructed server Settings, so the in-process run gets as
    // many executors as the server has workers by default (at least one) and the same statement
    // time limit.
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
        // The lease is scoped to this one call, so a request holds a pool executor only while it
        // is being executed.
        CDataServicePool::Lease service = pool_.Acquire();
        return service->ExecuteLocalRequest(request);
    }

private:
    CDataServicePool pool_;
};

// The order of the enumerators matters: kindOf casts step % 3 straight to Kind, so steps 0, 3, 6…
// are queries, 1, 4, 7… inserts and 2, 5, 8… small writes.
enum class Kind { Query, Insert, SmallWrite };

Kind kindOf(int step)
{
    return Kind(step % 3);
}

// Unique per worker and step while step stays below 100000, e.g. worker 3, step 7 gives 300007;
// checkTables recomputes the same Worker*100000+Step to count distinct inserts.
qint64 tagOf(int worker, int step)
{
    return qint64(worker) * 100000 + step;
}

// The query returns the tag as a constant column so checkReply can tell whether the rows belong to
// this very request; the insert writes one row naming its worker and step; the small write bumps
// this worker's own counter row, which resetTables created.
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
    // A zero result means no reply arrived, so no field of reply is read.
    if (!result)
        return QStringLiteral("no reply");
    if (reply.Status != 1)
        return QStringLiteral("status %1: %2").arg(reply.Status).arg(reply.Message);
    // Inserts and small writes pass on status alone; their effects are counted afterwards by
    // checkTables.
    if (kindOf(step) != Kind::Query)
        return QString();
    const QString tag = QStringLiteral("<TAG>%1</TAG>").arg(tagOf(worker, step));
    // Three checks: the row count in Number4, every row carrying this request's own tag, and no
    // more tags in total than rows, so a reply holding another thread's rows fails.
    if (reply.Number4 != kQueryRows || reply.ResultXml.count(tag) != kQueryRows
        || reply.ResultXml.count(QStringLiteral("<TAG>")) != kQueryRows)
        return QStringLiteral("query %1: not its own %2 rows").arg(tagOf(worker, step)).arg(kQueryRows);
    return QString();
}

// Every insert once, every counter at its number of updates.
QString checkTables(const QString &connectionString)
{
    CADOConnection c;
    CADORecordset rs(c);
    if (!c.Open(connectionString))
        return c.GetLastErrorText();
    // Every thread runs the same steps; with g_requests at 200, steps 1, 4 … 199 make 67 inserts
    // and steps 2, 5 … 197 make 66 small writes per thread.
    int inserts = 0, writes = 0;
    for (int s = 0; s < g_requests; ++s) {
        inserts += kindOf(s) == Kind::Insert;
        writes += kindOf(s) == Kind::SmallWrite;
    }
    if (!rs.OpenQuery(QStringLiteral("select count(*) as N, count(distinct Worker*100000+Step) as D from entries")))
        return rs.GetLastErrorText();
    // Each insert is one distinct (Worker, Step); at 64 threads that is 67 × 64 = 4288, and both N
    // and D must equal it, so a lost insert lowers both and a repeated one raises N alone.
    const int expected = inserts * g_threads;
    if (rs.GetFieldText(QStringLiteral("N"), 6, 1).toInt() != expected
        || rs.GetFieldText(QStringLiteral("D"), 6, 1).toInt() != expected)
        return QStringLiteral("entries: %1 rows, %2 distinct, %3 expected")
            .arg(rs.GetFieldText(QStringLiteral("N"), 6, 1), rs.GetFieldText(QStringLiteral("D"), 6, 1))
            .arg(expected);
    // Counts the counter rows not at exactly the writes per thread; any answer but "0" means
    // updates were lost or repeated.
    if (!rs.OpenQuery(QStringLiteral("select count(*) as N from counters where Hits<>%1").arg(writes)))
        return rs.GetLastErrorText();
    if (rs.GetFieldText(QStringLiteral("N"), 6, 1) != QLatin1String("0"))
        return QStringLiteral("%1 counters missed updates").arg(rs.GetFieldText(QStringLiteral("N"), 6, 1));
    return QString();
}

// Runs the mix on every thread at once; the slowest thread's end is the run's end.
bool runMix(benchmark::State &state, const QString &connectionString, std::vector<double> &latenciesMs)
{
    // Holds every thread at the start until all are created, so thread creation stays outside the
    // timed span and all threads begin together.
    std::atomic<bool> go{false};
    std::vector<std::vector<double>> perThread(static_cast<std::size_t>(g_threads));
    std::vector<QString> problems(static_cast<std::size_t>(g_threads));
    std::vector<std::thread> threads;
    for (int w = 0; w < g_threads; ++w) {
        threads.emplace_back([&, w] {
            while (!go.load())
                std::this_thread::yield();
            for (int s = 0; s < g_requests; ++s)
                SendMixStep(w, s, perThread[std::size_t(w)], problems[std::size_t(w)]);
        });
    }
    // The clock starts before the release, so the measured span runs from the first possible
    // request to the last thread's join.
    const auto start = Clock::now();
    go.store(true);
    for (std::thread &t : threads)
        t.join();
    // Manual iteration time: only the mix itself, not the table checks that follow.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    for (int w = 0; w < g_threads; ++w) {
        // The first thread with a problem ends the run with its message; its latencies and those
        // of later threads are not gathered.
        if (!problems[std::size_t(w)].isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("thread %1: %2").arg(w).arg(problems[std::size_t(w)])));
            return false;
        }
        latenciesMs.insert(latenciesMs.end(), perThread[std::size_t(w)].begin(), perThread[std::size_t(w)].end());
    }
    // Runs only after every thread has joined, when all writes are done.
    const QString tables = checkTables(connectionString);
    if (!tables.isEmpty()) {
        state.SkipWithError(qPrintable(tables));
        return false;
    }
    return true;
}

void report(benchmark::State &state, const std::string &label, const std::vector<double> &latenciesMs, double seconds)
{
    // Nothing is recorded for an empty run or a zero span, which also keeps the rate from dividing
    // by zero.
    if (latenciesMs.empty() || seconds <= 0)
        return;
    const double p99 = percentile99(latenciesMs);
    // Every request of every thread over the span, e.g. 12,800 requests in 4 s give 3200
    // requests/s.
    state.counters["requests/s"] = double(latenciesMs.size()) / seconds;
    state.counters["p99_ms"] = p99;
    // One p99 per iteration under its label; printP99 later prints the median of them.
    g_p99Ms[label].push_back(p99);
}

enum class Mode { Local, Server, ServerPlainReplies };

void runBenchmark(benchmark::State &state, BenchEngine engine, Mode mode)
{
    if (!HasDatabase(state, engine))
        return;
    const QString &connectionString = ConnectionString(engine);
    // Must match the labels PrintMixFigures looks up, e.g. "server PostgreSQL, plain replies".
    const std::string label = (mode == Mode::Local ? "local " : "server ") + EngineName(engine)
                              + (mode == Mode::ServerPlainReplies ? ", plain replies" : "");
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<ApplicationServer> server;
    // Made in every mode but opened and installed only in Local mode.
    auto local = std::make_shared<PooledExecutor>();
    if (mode != Mode::Local) {
        ApplicationServer::Settings settings;
        // Only Mode::Server compresses replies; the plain-replies run differs from it by this
        // setting alone.
        settings.CompressReplies = mode == Mode::Server;
        settings.ConnectionString = connectionString;
        // At least 128 and twice the thread count, e.g. 200 threads allow 400 connections.
        settings.Limits.MaxConnections = std::max(128, g_threads * 2);
        settings.Limits.MaxConnectionsPerAddress = settings.Limits.MaxConnections; // every client is 127.0.0.1
        // Every thread sends as the one administrator's session: the mix measures
        // throughput, not one user's share.
        settings.RequestsPerUser = g_threads;
        server = StartServer(state, settings);
        if (!server)
            return;
    } else {
        QString error;
        if (!local->Open(connectionString, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        // Network mode 0 with this executor installed makes SubmitRequest run in process; the
        // login state is set directly, with the same user name logInAdministrator uses, since no
        // login request is sent.
        SetNetworkMode(0);
        SetLocalExecutor(local);
        SetLoginState(LoginState{0, QStringLiteral("管理员"), QStringLiteral("00"), QString(), QString()});
    }

    for (auto _ : state) {
        QString error;
        // The tables are rebuilt before each iteration, so the counts checkTables expects hold for
        // that iteration alone.
        if (!resetTables(connectionString, error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        std::vector<double> latencies;
        // This span, given to report, also covers runMix's table check.
        const auto start = Clock::now();
        if (!runMix(state, connectionString, latencies))
            break;
        report(state, label, latencies, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Counts every planned request of every iteration.
    state.SetItemsProcessed(state.iterations() * g_threads * g_requests);
    // Client globals are reset in every mode, so a later benchmark inherits neither the executor
    // nor the login.
    SetLocalExecutor(nullptr);
    SetNetworkMode(0);
    SetLoginState(LoginState{});
    if (server)
        server->Stop();
}

void printP99(const std::string &label)
{
    // A label with no recorded run, as when an engine had no database, prints nothing.
    const auto found = g_p99Ms.find(label);
    if (found != g_p99Ms.end() && !found->second.empty())
        std::printf("%s: p99 latency %.1f ms (median of %zu runs)\n", label.c_str(), vesk::bench::Median(found->second),
                    found->second.size());
}

} // namespace

// Drops and recreates both tables, with batches split by "go" lines, and gives each worker index
// one counter row at 0; on a failed open or script it returns false with the connection's error
// text.
bool resetTables(const QString &connectionString, QString &error)
{
    CADOConnection c;
    QString script = QStringLiteral("drop table if exists entries\r\ngo\r\ndrop table if exists counters\r\ngo\r\n"
                                    "create table entries(Worker int, Step int)\r\ngo\r\n"
                                    "create table counters(Worker int, Hits int)");
    // One counter row for each worker index 0..g_threads-1; a worker outside that range would
    // update no row.
    for (int w = 0; w < g_threads; ++w)
        script += QStringLiteral("\r\ngo\r\ninsert into counters values(%1, 0)").arg(w);
    if (!c.Open(connectionString) || !c.Execute(script)) {
        error = c.GetLastErrorText();
        return false;
    }
    return true;
}

// Times one request from submission to reply and records the latency even when the reply is wrong;
// only the first problem is kept, so later ones cannot overwrite its cause.
void SendMixStep(int worker, int step, std::vector<double> &latenciesMs, QString &problem)
{
    CSendData request = requestFor(worker, step);
    CGetData reply;
    const auto start = Clock::now();
    const int result = SubmitRequest(reply, request);
    latenciesMs.push_back(MsSince(start));
    const QString wrong = checkReply(worker, step, result, reply);
    if (!wrong.isEmpty() && problem.isEmpty())
        problem = wrong;
}

void RunMixThroughServer(benchmark::State &state, BenchEngine engine)
{
    runBenchmark(state, engine, Mode::Server);
}

void RunMixPlainReplies(benchmark::State &state, BenchEngine engine)
{
    runBenchmark(state, engine, Mode::ServerPlainReplies);
}

void RunMixInProcess(benchmark::State &state, BenchEngine engine)
{
    runBenchmark(state, engine, Mode::Local);
}

void PrintMixFigures()
{
    // The engine strings match EngineName's, so each label equals one built in runBenchmark.
    std::printf("\n%d client threads x %d mixed requests (queries of %d rows, inserts, small writes):\n",
                g_threads, g_requests, kQueryRows);
    for (const std::string engine : {"SQLite", "PostgreSQL"}) {
        printP99("server " + engine);
        printP99("server " + engine + ", plain replies");
        printP99("local " + engine);
    }
}

} // namespace server_bench
