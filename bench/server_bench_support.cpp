// The steps every scenario of the server benchmark takes: its ports, logging in,
// starting and stopping a server, and the slow and the large requests.
#include "server_bench.h"

#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/server_addresses.h"
#include "data/ado_recordset.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>

namespace server_bench {

// Defaults: 64 threads × 200 requests; the scenarios' full settings key on g_threads ≥ 64.
int g_threads = 64;
int g_requests = 200;

// Empty means the engine has no database, and HasDatabase skips it.
QString g_sqliteString;
QString g_postgresString;

namespace {

// The ports servers listen on: --port=N or --port=FIRST-LAST, taken in turn
// (0, any free port, without the option).
quint16 g_firstPort = 0, g_lastPort = 0, g_nextPort = 0;

} // namespace

// Without the option gives 0 (any free port); otherwise cycles, e.g. --port=9000-9002 gives 9000,
// 9001, 9002, 9000. The first call finds 0 below the first port and starts there; after 65535 the
// increment wraps to 0 and the same check restarts the range.
quint16 NextPort()
{
    if (g_firstPort == 0)
        return 0;
    if (g_nextPort < g_firstPort || g_nextPort > g_lastPort)
        g_nextPort = g_firstPort;
    return g_nextPort++;
}

// Takes every --port= argument out of argv so later parsers never see it; the last one wins.
// Returns false for a non-number, a first port of 0, more than one dash, a last below the first or
// above 65535; a single number is a range of one.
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
        // Re-examines the argument just shifted into slot i.
        --i;
    }
    return true;
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order. The index is size*99/100 capped at the last:
// 1000 values give index 990, 50 give 49, 1 gives 0; empty gives 0.
double percentile99(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// Anything but Postgres is SQLite; the strings must match the labels the print functions look up.
std::string EngineName(BenchEngine engine)
{
    return engine == BenchEngine::Postgres ? "PostgreSQL" : "SQLite";
}

const QString &ConnectionString(BenchEngine engine)
{
    return engine == BenchEngine::Postgres ? g_postgresString : g_sqliteString;
}

bool HasDatabase(benchmark::State &state, BenchEngine engine)
{
    if (ConnectionString(engine).isEmpty())
        state.SkipWithError(vesk::bench::kNoPostgres);
    return !ConnectionString(engine).isEmpty();
}

std::unique_ptr<ApplicationServer> StartServer(benchmark::State &state, ApplicationServer::Settings settings, bool logIn)
{
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Port = NextPort();
    auto server = std::make_unique<ApplicationServer>(settings);
    if (!server->Start()) {
        state.SkipWithError(qPrintable(server->errorText()));
        return nullptr;
    }
    // logInAdministrator switches the client to network mode and sets its login globally for later
    // requests.
    if (logIn && !logInAdministrator(server->port())) {
        state.SkipWithError("login failed");
        return nullptr;
    }
    return server;
}

// The client globals are reset before the server stops.
void StopServer(ApplicationServer &server)
{
    SetNetworkMode(0);
    SetLoginState(LoginState{});
    server.Stop();
}

LoginState logInAs(const QString &user, const QString &passwordDigest)
{
    CSendData login;
    login.Command = RequestCommand::Login;
    login.FileName = user;
    login.KeyValue = passwordDigest;
    CGetData reply;
    if (!SubmitRequest(reply, login) || reply.Status != 1)
        return LoginState{};
    // The token comes from Number1, with group "00" and the digest kept in the login state.
    return LoginState{reply.Number1, user, QStringLiteral("00"), QString(), login.KeyValue};
}

qint32 logInAdministrator(quint16 port)
{
    SetNetworkMode(1);
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), port});
    SetCurrentServerAddress(QString());
    const LoginState administrator = logInAs(QStringLiteral("管理员"), DefaultPasswordDigest());
    // The login state changes only on success; callers test the returned token against 0.
    if (administrator.Token != 0)
        SetLoginState(administrator);
    return administrator.Token;
}

// PostgreSQL sleeps; SQLite counts rows of a recursive query, as many as it
// counts in that time.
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
    // Seconds per row of the timed probe, e.g. 2,000,000 rows in 0.4 s give 2e-7, so 1.0 s asks
    // for 5,000,000 rows.
    const double perRow = std::chrono::duration<double>(Clock::now() - start).count() / double(probe);
    // The 1e-9 floor keeps a probe timed at zero from dividing by zero; a failed probe returns an
    // empty statement instead.
    return counting.arg(qint64(seconds / std::max(perRow, 1e-9)));
}

CSendData LargeQuery(qint32 token, qsizetype paddingChars)
{
    CSendData large;
    large.Command = RequestCommand::Query;
    large.SqlText = QStringLiteral("select count(*) from bench");
    large.Token = token;
    // The padding of paddingChars 's' characters makes the request large while its SQL stays
    // small.
    large.Padding = QString(paddingChars, u's');
    return large;
}

} // namespace server_bench
