// Two figures of one user's share: the latency of 16 users' mix while one more
// user floods the server with slow batches, and how long a login and a query
// take while connections without a login trickle large frames.
#include "server_bench.h"

#include "core/md5_digest.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "data/ado_recordset.h"
#include "platform/message_box_recorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace server_bench {

namespace {

// ---- one user's flood beside other users' normal mix

struct FloodFigures {
    // The p99 of the 16 users' mix without and then with the flood running.
    double aloneMs = 0;
    double besideMs = 0;
    int floodDone = 0;     // answered with its rows
    int floodStopped = 0;  // answered with the request's time-out
    int floodFailed = 0;   // answered with another error
    // Flood requests started; those in none of the three counts above got no reply at all.
    int floodSent = 0;
    double floodSeconds = 0;
};
std::map<std::string, FloodFigures> g_flood; // by engine

// i counts from 0 and is numbered from 1, padded to two digits: 0 gives "bench01", 15 gives
// "bench16".
QString benchUserName(int i)
{
    return QStringLiteral("bench%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// Users of their own, so that one user's bound on requests at once is the
// flooder's alone: "bench01".."benchNN" and "flood", all with the password "bench".
bool addBenchUsers(const QString &connectionString, int count)
{
    // The delete first lets reruns start over without duplicate users; each password is stored as
    // the MD5 hex of "bench", the digest logInAs later sends.
    CADOConnection c;
    QString script = QStringLiteral("delete from UserList where UserName like 'bench%' or UserName='flood'");
    // Runs count + 1 times: indexes below count make bench users and index count makes "flood", so
    // 16 gives 17 users.
    for (int i = 0; i <= count; ++i) {
        const QString name = i == count ? QStringLiteral("flood") : benchUserName(i);
        script += QStringLiteral("\r\ngo\r\ninsert into UserList(UserName,GroupLevel,TheOption) values('%1','00','%2')")
                      .arg(name, Md5HexOfString(QStringLiteral("bench")));
    }
    return c.Open(connectionString) && c.Execute(script);
}

// Each client thread runs the mix as its own user for the given time; every
// latency, or none with the problem when a reply is wrong.
std::vector<double> mixOfUsers(const std::vector<LoginState> &users, double seconds, QString &problem)
{
    // Each thread writes only its own slot, so the vectors need no lock.
    std::vector<std::vector<double>> perThread(users.size());
    std::vector<QString> problems(users.size());
    std::vector<std::thread> threads;
    // One deadline for all threads; each stops starting steps after it, so a last request may end
    // past it.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (std::size_t w = 0; w < users.size(); ++w) {
        threads.emplace_back([&, w] {
            const ThreadLoginScope scope(users[w]);
            // Steps count from 0 in each thread, keeping the query, insert, small write cycle; the
            // index w picks the tag and the counter row.
            for (int s = 0; Clock::now() < end; ++s)
                SendMixStep(int(w), s, perThread[w], problems[w]);
        });
    }
    for (std::thread &t : threads)
        t.join();
    std::vector<double> all;
    for (std::size_t w = 0; w < users.size(); ++w) {
        // When several threads report problems, the last one in index order is kept; any problem
        // makes the caller skip the run.
        if (!problems[w].isEmpty())
            problem = problems[w];
        all.insert(all.end(), perThread[w].begin(), perThread[w].end());
    }
    return all;
}

} // namespace

void RunFlood(benchmark::State &state, BenchEngine engine)
{
    if (!HasDatabase(state, engine))
        return;
    const QString &connectionString = ConnectionString(engine);
    // At 64 threads or more each slow item lasts 1 s and each measurement 10 s; below, 0.3 s and 3
    // s.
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
    // Raised to the overall limit, since every client connects from the loopback address.
    settings.Limits.MaxConnectionsPerAddress = settings.Limits.MaxConnections; // every client is 127.0.0.1
    const std::unique_ptr<ApplicationServer> server = StartServer(state, settings);
    if (!server)
        return;
    const QString password = Md5HexOfString(QStringLiteral("bench"));
    std::vector<LoginState> users;
    for (int i = 0; i < others; ++i)
        users.push_back(logInAs(benchUserName(i), password));
    const LoginState flooder = logInAs(QStringLiteral("flood"), password);
    // A failed login leaves Token at 0; any one failure skips the benchmark.
    if (flooder.Token == 0 || std::any_of(users.begin(), users.end(), [](const LoginState &u) { return u.Token == 0; })) {
        state.SkipWithError("bench users could not log in");
        return;
    }
    // Four slow items of a query batch per request.
    const QString slow = slowStatement(connectionString, itemSeconds);
    // The same slow statement four times as items named a to d, wrapped in a Contents element.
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
        // The baseline: the same 16 users on the same server with no flood yet.
        const double alone = percentile99(mixOfUsers(users, measured, problem));
        std::atomic<int> done{0}, stopped{0}, failed{0};
        std::vector<std::thread> flood;
        const auto floodStart = Clock::now();
        for (int i = 0; i < floodRequests; ++i) {
            // Each of the 8 requests has its own thread as the flooder, so all are outstanding at
            // once against that one user's bound.
            flood.emplace_back([&] {
                const ThreadLoginScope scope(flooder);
                CSendData request;
                // Each thread fills its own request from the shared batch rather than submitting
                // the one object.
                request.CopyFrom(batch);
                CGetData reply;
                // No reply counts in none of the three, showing up as unanswered.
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
        // Gives the flood requests time to reach the server before the second measurement starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Shares the problem string with the baseline, so a wrong reply in either measurement ends
        // the run below.
        const double beside = percentile99(mixOfUsers(users, measured, problem));
        // The flood may outlast the measured window; floodSeconds covers it to the last reply.
        for (std::thread &t : flood)
            t.join();
        const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            break;
        }
        // Spans the baseline, the flood beside the mix and the flood's end.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        state.counters["p99_alone_ms"] = alone;
        state.counters["p99_beside_flood_ms"] = beside;
        // Only the last iteration's figures per engine are kept for printing.
        g_flood[EngineName(engine)] = FloodFigures{alone, beside, done.load(), stopped.load(), failed.load(), floodRequests, floodSeconds};
    }
    // Set back to 30000 ms before the server stops.
    SetServerWaitTimeout(30000);
    StopServer(*server);
}

namespace {

// ---- connections without a login trickling large frames

struct Strangers {
    double worstMs = 0;
    int logins = 0;
    int failed = 0;
    int strangers = 0;
};
std::map<std::string, Strangers> g_strangers; // by engine

} // namespace

void RunStrangers(benchmark::State &state, BenchEngine engine)
{
    if (!HasDatabase(state, engine))
        return;
    constexpr int kAddresses = 4;
    // 4 addresses × 32 gives 128 connections, each address at its limit.
    constexpr int kPerAddress = 32; // the server's default limit per address
    // Sent as 500-byte chunks every 100 ms.
    constexpr int kBytesPerSecond = 5000;
    platform::MessageBoxRecorder boxes;
    ApplicationServer::Settings settings; // the limits as the server ships
    settings.ConnectionString = ConnectionString(engine);
    // No login at start: the administrator logs in during each try, so the login itself is
    // measured.
    const std::unique_ptr<ApplicationServer> server = StartServer(state, settings, false);
    if (!server)
        return;
    // The port actually bound, needed when NextPort gave 0.
    const quint16 port = server->port();
    // A large request of no session, sent at 5 kB/s, again as soon as it is cut off.
    const CSendData large = LargeQuery(987654, 1 << 20);
    // A header carrying the encoded object's size, then the object; 1 << 20 padding characters
    // make the frame far larger than one second's 5000 bytes.
    const QByteArray frameBytes = EncodeFrameHeader(FrameHeader{qint32(ObjectToBytes(&large).size()), 0})
                                  + ObjectToBytes(&large);
    std::atomic<bool> running{true};
    std::vector<std::thread> strangers;
    for (int a = 0; a < kAddresses; ++a) {
        for (int i = 0; i < kPerAddress; ++i) {
            strangers.emplace_back([&, a] {
                // Each group a binds its own loopback source address, so the server sees
                // kAddresses distinct clients.
                const QByteArray from = QStringLiteral("127.0.%1.1").arg(40 + a).toLatin1();
                while (running.load()) {
                    // A fresh socket each round; after a failed connect or a cut-off the thread
                    // closes it and retries 10 ms later.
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
                        // Advances 500 bytes per 100 ms until the frame is sent, running is
                        // cleared, or a send fails because the server closed the connection.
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
    // Gives the strangers a second to occupy their connections before the tries begin.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // 30 tries 200 ms apart at 64 threads or more, otherwise 10.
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
            // A failed login skips the query but its time still counts; success needs a token, a
            // reply and status 1.
            const bool ok = logInAdministrator(port) != 0 && SubmitRequest(reply, query) && reply.Status == 1;
            const double ms = MsSince(begin);
            ok ? ++figures.logins : ++figures.failed;
            // The worst case covers the login and the query together.
            figures.worstMs = std::max(figures.worstMs, ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        state.counters["worst_ms"] = figures.worstMs;
        state.counters["failed"] = figures.failed;
        g_strangers[EngineName(engine)] = figures;
    }
    // The strangers run through every iteration and stop only here; each thread checks the flag
    // between chunks and between rounds.
    running.store(false);
    for (std::thread &t : strangers)
        t.join();
    StopServer(*server);
}

void PrintShareFigures()
{
    // The ratio is 0 when alone is 0; unanswered is sent minus the three answered counts.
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

} // namespace server_bench
