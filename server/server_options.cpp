#include "server/server_options.h"

namespace {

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
    return QStringLiteral(
        "usage: vesk-server [options]\n"
        "  --home DIR               program folder (default: VESK_HOME, else the program's folder)\n"
        "  --connection STRING      database init string (default: the third line of Data.dlk)\n"
        "  --listen ADDRESS         IPv4 address to listen on (default 0.0.0.0)\n"
        "  --port N                 TCP port (default 0: any free port, printed at start)\n"
        "  --max-connections N      connections served at once (default 128)\n"
        "  --timeout MS             each wait for a client (default 30000)\n"
        "  --request-deadline MS    the whole request frame (default 120000)\n"
        "  --max-frame BYTES        longest request body (default 16 MiB)\n"
        "  --max-request BYTES      longest request after decompression (default 64 MiB)\n"
        "  --max-upload BYTES       longest uploaded file (default 512 MiB)\n"
        "  --session-minutes N      a login unused this long expires (default 30)\n"
        "  --plain-replies          send replies uncompressed (fast networks)\n");
}

ServerOptions ParseServerOptions(const QStringList &arguments)
{
    ServerOptions options;
    ApplicationServer::Settings &s = options.Settings;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.Help = true;
            continue;
        }
        if (name == QLatin1String("--plain-replies")) {
            s.CompressReplies = false;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            options.Error = QStringLiteral("%1: missing value").arg(name);
            return options;
        }
        const QString value = arguments[++i];
        qint64 n = 0;
        bool ok = true;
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
        else if (ok) {
            options.Error = QStringLiteral("unknown option %1").arg(name);
            return options;
        }
        if (!ok) {
            options.Error = QStringLiteral("%1: bad value %2").arg(name, value);
            return options;
        }
    }
    return options;
}
