/*
 * Turns vesk-server's command line into ServerOptions and supplies the usage text. Every option
 * except --help, -h and --plain-replies takes the next argument as its value. Numeric values are
 * checked against inclusive bounds by takeNumber. The first error stops parsing with Error set,
 * and whatever was parsed before it stays in the settings. Options that are not given keep the
 * defaults of ApplicationServer::Settings and ServerLimits.
 */
#include "server/server_options.h"

namespace {

// On failure out is left untouched, and both bounds are inclusive. For example, "70000" with the
// range 0 to 65535 converts but exceeds the maximum, so false is returned. Text that does not
// convert at all fails through ok.
bool takeNumber(const QString &text, qint64 minimum, qint64 maximum, qint64 &out)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

} // namespace

QString ServerUsage()
{
    // The defaults listed for the connection and transfer limits are the values in ServerLimits,
    // so a change to one needs the same change in the other.
    return QStringLiteral(
        "usage: vesk-server [options]\n"
        "  --home DIR               program folder (default: VESK_HOME, else the program's folder)\n"
        "  --connection STRING      database init string (default: the third line of Data.dlk)\n"
        "  --listen ADDRESS         IPv4 address to listen on (default 0.0.0.0)\n"
        "  --port N                 TCP port (default 0: any free port, printed at start)\n"
        "  --max-connections N      connections served at once, a quarter of them kept for requests\n"
        "                           under way (default 128)\n"
        "  --timeout MS             each wait for a client (default 30000)\n"
        "  --request-deadline MS    the whole request frame (default 120000)\n"
        "  --max-frame BYTES        longest request body (default 16 MiB)\n"
        "  --max-request BYTES      longest request after decompression (default 64 MiB)\n"
        "  --max-upload BYTES       longest uploaded file (default 512 MiB)\n"
        "  --session-minutes N      a login unused this long expires (default 30)\n"
        "  --plain-replies          send replies uncompressed (fast networks)\n"
        "  --workers N              threads answering requests, one database connection each, and one\n"
        "                           more kept for users with nothing running (default 8)\n"
        "  --transfers N            threads moving uploaded and downloaded files, and one more kept for\n"
        "                           users with nothing moving (default 8)\n"
        "  --statement-timeout MS   longest a statement may run, 0: no limit (default 25000)\n"
        "  --request-timeout MS     longest one request's statements and scripts may run together,\n"
        "                           0: no limit (default 30000)\n"
        "  --import-timeout MS      the same for an administrator's import, 0: no limit (default 600000)\n"
        "  --requests-per-user N    requests of one login, and of one user, answered at once, and\n"
        "                           as many file transfers; the rest wait their turn (default 2)\n"
        "  --max-value BYTES        longest text or blob one SQLite value may hold (default 64 MiB)\n"
        "  --sqlite-memory BYTES    what SQLite may allocate, all connections together (default 1 GiB)\n"
        "  --max-per-address N      connections served at once from one address (default 32)\n"
        "  --first-frame MS         a new connection's frame header and first bytes (default 5000)\n"
        "  --prelogin-frame BYTES   longest request taken before its token is checked (default 8192)\n"
        "  --memory-budget BYTES    large requests being received and replies, all together, one\n"
        "                           user's at most seven eighths (default 256 MiB)\n"
        "  --min-rate BYTES         least bytes per second for requests, files and replies (default 4096)\n"
        "  --sessions-per-user N    logins one user holds; a new one ends the oldest (default 16)\n"
        "  --free-failures N        failed logins per user and address (four times as many per address\n"
        "                           and per user), before waits of 1 s doubling to 60 s; sixteen times\n"
        "                           as many unknown tokens per address (default 5)\n"
        "  --script-ms MS           longest a server-side script may run (default 1000)\n"
        "  --script-memory BYTES    what a server-side script may allocate (default 256 MiB)\n");
}

// Returns at the first error. Callers should test Error before using Settings, because the options
// parsed up to that point are already applied.
ServerOptions ParseServerOptions(const QStringList &arguments)
{
    ServerOptions options;
    ApplicationServer::Settings &s = options.Settings;
    // The loop works by index because an option with a value advances i a second time to consume
    // it.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        // Help does not stop parsing, so a bad option after --help still sets Error.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.Help = true;
            continue;
        }
        if (name == QLatin1String("--plain-replies")) {
            s.CompressReplies = false;
            continue;
        }
        // This check runs before the name is identified. An unknown name given as the last
        // argument is therefore reported as "missing value", not "unknown option".
        if (i + 1 >= arguments.size()) {
            options.Error = QStringLiteral("%1: missing value").arg(name);
            return options;
        }
        // The next argument is taken as the value even if it looks like an option. "--port
        // --listen" makes "--listen" the port and ends in "bad value".
        const QString value = arguments[++i];
        qint64 n = 0;
        // ok starts true, and only a numeric branch whose name matched assigns it, because &&
        // calls takeNumber only after the name compares equal. The string options never touch ok.
        bool ok = true;
        // When a number is rejected, its condition is false and control falls through the
        // remaining names, none of which match. The final else-if then sees ok false and skips
        // "unknown option", leaving the "bad value" report below. The upper bounds are worked
        // numbers: 3600000 ms is an hour, 86400000 ms a day, and 525600 minutes is 365 days. The
        // casts to quint16, int and qint32 cannot overflow inside these ranges.
        if (name == QLatin1String("--home"))
            options.Home = value;
        else if (name == QLatin1String("--connection"))
            s.ConnectionString = value;
        else if (name == QLatin1String("--listen"))
            s.ListenAddress = value;
        else if (name == QLatin1String("--port") && (ok = takeNumber(value, 0, 65535, n)))
            s.Port = quint16(n);
        else if (name == QLatin1String("--max-connections") && (ok = takeNumber(value, 1, 100000, n)))
            s.Limits.MaxConnections = int(n);
        else if (name == QLatin1String("--timeout") && (ok = takeNumber(value, 1, 3600000, n)))
            s.Limits.WaitTimeoutMs = int(n);
        else if (name == QLatin1String("--request-deadline") && (ok = takeNumber(value, 1, 86400000, n)))
            s.Limits.RequestDeadlineMs = int(n);
        else if (name == QLatin1String("--max-frame") && (ok = takeNumber(value, 1, 1 << 30, n)))
            s.Limits.MaxFrameLength = qint32(n);
        else if (name == QLatin1String("--max-request") && (ok = takeNumber(value, 1, 1 << 30, n)))
            s.Limits.MaxRequestBytes = n;
        else if (name == QLatin1String("--max-upload") && (ok = takeNumber(value, 1, 0x7fffffff, n)))
            s.Limits.MaxUploadBytes = n;
        else if (name == QLatin1String("--session-minutes") && (ok = takeNumber(value, 1, 525600, n)))
            s.SessionIdleLimit = std::chrono::minutes(n);
        else if (name == QLatin1String("--workers") && (ok = takeNumber(value, 1, 1024, n)))
            s.Workers = int(n);
        else if (name == QLatin1String("--transfers") && (ok = takeNumber(value, 1, 1024, n)))
            s.Transfers = int(n);
        else if (name == QLatin1String("--statement-timeout") && (ok = takeNumber(value, 0, 86400000, n)))
            s.StatementTimeoutMs = int(n);
        else if (name == QLatin1String("--request-timeout") && (ok = takeNumber(value, 0, 86400000, n)))
            s.RequestTimeoutMs = int(n);
        else if (name == QLatin1String("--import-timeout") && (ok = takeNumber(value, 0, 86400000, n)))
            s.ImportTimeoutMs = int(n);
        else if (name == QLatin1String("--requests-per-user") && (ok = takeNumber(value, 1, 1024, n)))
            s.RequestsPerUser = int(n);
        else if (name == QLatin1String("--max-value") && (ok = takeNumber(value, 1024, 1000000000, n)))
            s.SqliteValueBytes = n;
        else if (name == QLatin1String("--sqlite-memory") && (ok = takeNumber(value, 16 << 20, qint64(1) << 40, n)))
            s.SqliteMemoryBytes = n;
        else if (name == QLatin1String("--max-per-address") && (ok = takeNumber(value, 1, 100000, n)))
            s.Limits.MaxConnectionsPerAddress = int(n);
        else if (name == QLatin1String("--first-frame") && (ok = takeNumber(value, 1, 3600000, n)))
            s.Limits.FirstFrameMs = int(n);
        else if (name == QLatin1String("--prelogin-frame") && (ok = takeNumber(value, 64, 1 << 30, n)))
            s.Limits.PreLoginFrameBytes = qint32(n);
        else if (name == QLatin1String("--memory-budget") && (ok = takeNumber(value, 1, qint64(1) << 40, n)))
            s.Limits.MemoryBudgetBytes = n;
        else if (name == QLatin1String("--min-rate") && (ok = takeNumber(value, 0, qint64(1) << 40, n)))
            s.Limits.MinTransferRate = n;
        else if (name == QLatin1String("--sessions-per-user") && (ok = takeNumber(value, 1, 4096, n)))
            s.Limits.SessionsPerUser = int(n);
        else if (name == QLatin1String("--free-failures") && (ok = takeNumber(value, 0, 1000000, n)))
            s.Limits.FreeFailures = int(n);
        else if (name == QLatin1String("--script-ms") && (ok = takeNumber(value, 1, 3600000, n)))
            s.ScriptTimeMs = int(n);
        else if (name == QLatin1String("--script-memory") && (ok = takeNumber(value, 1 << 20, qint64(1) << 40, n)))
            s.ScriptMemoryBytes = n;
        else if (ok) {
            // This is reached only when no name matched, because ok is still true.
            options.Error = QStringLiteral("unknown option %1").arg(name);
            return options;
        }
        // The message carries both the option and the rejected text.
        if (!ok) {
            options.Error = QStringLiteral("%1: bad value %2").arg(name, value);
            return options;
        }
    }
    // Error is empty here when every argument was taken.
    return options;
}
