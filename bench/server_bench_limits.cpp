// Two figures of the server's limits: a normal client's latency beside another
// client's slow statement, and a vesk-server process's memory while many
// clients send large frames at once.
#include "server_bench.h"

#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/protocol_socket.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "data/digest_store.h"
#include "data/new_database.h"
#include "platform/message_box_recorder.h"
#include "platform/program_folder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace server_bench {

namespace {

// ---- a normal client beside a slow statement

// The latencies of queries sent one after another for the given time.
std::vector<double> normalClient(double seconds, QString &problem)
{
    // Queries run one at a time on the calling thread. On the first bad reply the latencies
    // gathered so far are returned, and `problem` holds the reply's message.
    std::vector<double> latencies;
    // The deadline is only checked before each send, so the last query may finish after it.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select ID, Name, Amount from bench where ID<=100 order by ID");
        CGetData reply;
        // The clock starts after the request is built, so each latency covers only the
        // SubmitRequest round trip.
        const auto start = Clock::now();
        // A failed submission, a status other than 1 or a Number4 other than 100 all count as a
        // problem.
        if (!SubmitRequest(reply, request) || reply.Status != 1 || reply.Number4 != 100) {
            problem = QStringLiteral("normal query: %1").arg(reply.Message);
            return latencies;
        }
        latencies.push_back(MsSince(start));
    }
    return latencies;
}

// Keyed by engine name and overwritten each iteration, so PrintLimitFigures sees the last
// iteration of each engine.
std::map<std::string, std::pair<double, double>> g_slowStatement; // engine: p99 without, p99 with

} // namespace

void RunSlowStatement(benchmark::State &state, BenchEngine engine)
{
    if (!HasDatabase(state, engine))
        return;
    const QString &connectionString = ConnectionString(engine);
    // A short pass (fewer than 64 threads) uses a 2 s slow statement, and the full figure uses 20
    // s.
    const double seconds = g_threads < 64 ? 2.0 : 20.0;
    platform::MessageBoxRecorder boxes;
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString;
    // Three times the statement's length in milliseconds (2 s gives 6000 ms), so the server's
    // timeout does not cut the slow statement short.
    settings.StatementTimeoutMs = int(seconds * 3000);
    const std::unique_ptr<ApplicationServer> server = StartServer(state, settings);
    if (!server)
        return;
    const QString slow = slowStatement(connectionString, seconds);
    for (auto _ : state) {
        const auto started = Clock::now();
        QString problem;
        // The baseline runs for half the slow statement's length (1 s on a short pass) before any
        // slow query is sent.
        const double alone = percentile99(normalClient(seconds / 2, problem));
        std::atomic<bool> running{true};
        CGetData slowReply;
        // The thread captures by reference. `running` turns false once any reply arrives, whether
        // or not the slow query succeeded.
        std::thread slowClient([&] {
            CSendData request;
            request.Command = RequestCommand::Query;
            request.SqlText = slow;
            SubmitRequest(slowReply, request);
            running.store(false);
        });
        // The pause lets the slow statement reach the server before the beside measurements start.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<double> beside;
        // Quarter-second slices let the loop notice within about 0.25 s that the slow reply has
        // come. A problem also ends the loop.
        while (running.load() && problem.isEmpty()) {
            const std::vector<double> some = normalClient(0.25, problem);
            beside.insert(beside.end(), some.begin(), some.end());
        }
        // The join comes before any break, because destroying a joinable std::thread calls
        // std::terminate.
        slowClient.join();
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            break;
        }
        // The iteration time covers the baseline, the pause and the beside phase together.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        const double withSlow = percentile99(beside);
        state.counters["p99_alone_ms"] = alone;
        state.counters["p99_beside_slow_ms"] = withSlow;
        g_slowStatement[EngineName(engine)] = {alone, withSlow};
    }
    StopServer(*server);
}

namespace {

// ---- a vesk-server process while many clients send large frames

struct LargeFrames {
    // peakMiB comes from VmHWM and baseMiB from VmRSS, both in MiB. The three counts split the
    // clients by outcome.
    long peakMiB = 0;
    long baseMiB = 0;
    qint64 budgetMiB = 0;
    int answered = 0;
    int refused = 0;
    int lost = 0;
};
LargeFrames g_largeFrames;

// Reads Linux's /proc status file for `pid` and divides the kB figure by 1024, so "VmRSS:   204800
// kB" gives 200. It returns 0 when the file cannot be opened or the field is absent.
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

} // namespace

void BM_LargeFrames_ServerProcess(benchmark::State &state)
{
    // A short pass uses 10 clients, 1 MiB frames and an 8 MiB budget; the full figure uses 100
    // clients, 8 MiB frames and a 64 MiB budget.
    const int clients = g_threads < 64 ? 10 : 100;
    const qsizetype frameBytes = g_threads < 64 ? (1 << 20) : (8 << 20);
    const qint64 budget = g_threads < 64 ? (8 << 20) : (64 << 20);
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("vesk.db"));
    // The users' digests live in a store beside the file: the copy takes both.
    const QString original = platform::programFolder() + QStringLiteral("/bench.db");
    // The benchmark is skipped unless both the database and its digest store copy into the fresh
    // temporary folder.
    if (!QFile::copy(original, database) || !QFile::copy(DigestStorePath(original), DigestStorePath(database))) {
        state.SkipWithError("no database to copy");
        return;
    }
    QProcess server;
    server.setProgram(QStringLiteral(VESK_SERVER_PROGRAM));
    // The 16 MiB frame limit is above the largest frame. The connection and per-address limits
    // leave 16 to spare over the clients, which all come from 127.0.0.1.
    server.setArguments({QStringLiteral("--home"), home.path(), QStringLiteral("--connection"), FileConnectionString(database),
                         QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(NextPort()),
                         QStringLiteral("--memory-budget"), QString::number(budget), QStringLiteral("--max-frame"),
                         QString::number(16 << 20), QStringLiteral("--max-connections"), QString::number(clients + 16),
                         QStringLiteral("--max-per-address"), QString::number(clients + 16)});
    server.start();
    // The line saying where it listens, whole: other lines may come first.
    QByteArray said;
    const QDeadlineTimer deadline(60000);
    // The lambda gives the offset just past the prefix only once a newline follows it, so a port
    // split across two reads is never parsed half.
    const auto listening = [&said] {
        const qsizetype at = said.indexOf("listening on 127.0.0.1:");
        return at >= 0 && said.indexOf('\n', at) > at ? at + qsizetype(std::strlen("listening on 127.0.0.1:")) : -1;
    };
    // Output is read until the line is whole or the 60 s deadline, shrinking with each wait, runs
    // out.
    while (listening() < 0 && server.waitForReadyRead(int(deadline.remainingTime())))
        said += server.readAllStandardOutput();
    const qsizetype at = listening();
    if (at < 0) {
        state.SkipWithError(("vesk-server did not say where it listens: " + said.right(300).toStdString()).c_str());
        server.kill();
        server.waitForFinished();
        return;
    }
    const quint16 port = quint16(said.mid(at).split('\n').first().split(',').first().trimmed().toUInt());
    const qint32 token = port == 0 ? 0 : logInAdministrator(port);
    if (token == 0) {
        state.SkipWithError("login failed");
        server.kill();
        server.waitForFinished();
        return;
    }
    const CSendData large = LargeQuery(token, frameBytes / 2);
    // The frame is encoded once before the loop, and every client thread sends the same bytes.
    const FrameBody body{ObjectToBytes(&large), 0};
    for (auto _ : state) {
        const auto started = Clock::now();
        LargeFrames figures;
        figures.budgetMiB = budget >> 20;
        // This is the resident size at rest, taken before any client connects.
        figures.baseMiB = processMemoryMiB(server.processId(), "VmRSS:");
        std::atomic<int> answered{0}, refused{0}, lost{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            // Each thread opens its own socket and adds exactly one to one of the three outcome
            // counters.
            threads.emplace_back([&] {
                ProtocolSocket socket;
                FrameHeader header;
                QByteArray replyBytes;
                // A refused frame is answered before the server has read it all:
                // the sending fails, and the answer is there to be read.
                if (!socket.Create() || !socket.Connect(QStringLiteral("127.0.0.1"), port)
                    || (!SendFrame(socket, body) && !socket.AnswerWaiting())
                    || !RecvFrame(socket, header, replyBytes)) {
                    lost.fetch_add(1);
                    return;
                }
                // Only a reply with status 1 counts as answered. A reply that fails to decode, or
                // has any other status, counts as refused.
                const auto reply = ObjectCast<CGetData>(UnpackFrameBody(replyBytes, header.Compressed));
                (reply && reply->Status == 1 ? answered : refused).fetch_add(1);
            });
        }
        for (std::thread &t : threads)
            t.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        // VmHWM is the process's peak since it started, so it also covers earlier iterations.
        figures.peakMiB = processMemoryMiB(server.processId(), "VmHWM:");
        figures.answered = answered.load();
        figures.refused = refused.load();
        figures.lost = lost.load();
        state.counters["peak_MiB"] = double(figures.peakMiB);
        state.counters["answered"] = figures.answered;
        state.counters["refused"] = figures.refused;
        g_largeFrames = figures;
    }
    // logInAdministrator pointed the request layer at this server, so it goes back to local mode
    // before the process is terminated.
    SetNetworkMode(0);
    server.terminate();
    server.waitForFinished(10000);
}

void PrintLimitFigures()
{
    // The ratio is beside over alone, so 1.5 ms alone and 3 ms beside prints 2.00. It prints 0
    // when the baseline is 0.
    for (const auto &[engine, p99] : g_slowStatement) {
        std::printf("normal client beside a %s statement, %s: p99 %.2f ms alone, %.2f ms beside it; ratio %.2f (goal 2)\n",
                    g_threads < 64 ? "2 s" : "20 s", engine.c_str(), p99.first, p99.second,
                    p99.first > 0 ? p99.second / p99.first : 0.0);
    }
    // This prints only after an iteration has stored its figures. The client count is the sum of
    // the three outcomes, and the goal is the budget plus 100 MiB (64 gives 164).
    if (g_largeFrames.budgetMiB > 0)
        std::printf("vesk-server while %d clients send large frames: peak %ld MiB (at rest %ld MiB), budget %lld MiB, "
                    "goal below %lld MiB; %d answered, %d refused, %d lost\n",
                    g_largeFrames.answered + g_largeFrames.refused + g_largeFrames.lost, g_largeFrames.peakMiB,
                    g_largeFrames.baseMiB, qint64(g_largeFrames.budgetMiB), qint64(g_largeFrames.budgetMiB) + 100,
                    g_largeFrames.answered, g_largeFrames.refused, g_largeFrames.lost);
}

} // namespace server_bench
