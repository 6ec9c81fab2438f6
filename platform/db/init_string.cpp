/*
 * Reads and writes OLE DB style "Key=Value;…" init strings and turns one into the parameters of an
 * SQLite or PostgreSQL connection. splitInitString produces ordered key/value pairs, and
 * initStringValue looks them up case-insensitively. engineForProvider chooses the engine from the
 * Provider value. connectionParams then fills an engine-specific ConnectionParams, using
 * splitServer for the PostgreSQL server text. postgresInitString builds the reverse direction from
 * a libpq connection string.
 */
#include "platform/db/init_string.h"

#include "platform/db/ado_types.h"
#include "platform/program_folder.h"

namespace platform::db {

QList<QPair<QString, QString>> splitInitString(const QString &s)
{
    QList<QPair<QString, QString>> pairs;
    qsizetype pos = 0;
    const qsizetype n = s.size();
    while (pos < n) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), pos);
        const qsizetype semi = s.indexOf(QLatin1Char(';'), pos);
        // When a ';' comes before the next '=', the piece up to it holds no setting and is
        // skipped. A tail without ';' ends the scan.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without '=' carries no setting.
            if (semi < 0)
                break;
            pos = semi + 1;
            continue;
        }
        const QString key = s.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        while (pos < n && s[pos].isSpace())
            ++pos;
        QString value;
        // A quote only counts when it is the first non-blank character of the value. `a="b"` is
        // quoted, `a=x"b"` is not.
        if (pos < n && (s[pos] == QLatin1Char('"') || s[pos] == QLatin1Char('\''))) {
            const QChar quote = s[pos++];
            while (pos < n) {
                if (s[pos] == quote) {
                    // A doubled quote stands for one: 'it''s' reads as it's.
                    if (pos + 1 < n && s[pos + 1] == quote) {
                        value += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += s[pos++];
            }
            // After the closing quote, anything up to the next ';' is dropped. An unclosed quote
            // takes the rest of the string as the value.
            const qsizetype next = s.indexOf(QLatin1Char(';'), pos);
            pos = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = s.indexOf(QLatin1Char(';'), pos);
            value = s.mid(pos, next < 0 ? -1 : next - pos).trimmed();
            pos = next < 0 ? n : next + 1;
        }
        // Entries with empty keys are skipped. Duplicate keys are all kept, and lookup returns the
        // first.
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
}

QString quoteInitStringValue(const QString &value)
{
    // A leading single quote also needs quoting, or the splitter would take it as an opening
    // quote. A leading double quote is covered by the '"' test. Example: " a;b" is written as "\"
    // a;b\"".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\''))
        && value == value.trimmed())
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString initStringValue(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    for (const auto &p : pairs) {
        // Takes the first match. A present key always returns non-null text, so callers can tell
        // an empty value from a missing key.
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second.isNull() ? QString(QLatin1String("")) : p.second;
    }
    return QString();
}

Engine engineForProvider(const QString &provider)
{
    // Prefix matching on the lower-cased name lets suffixed provider names match too. The SQLite
    // names are tried first.
    const QString p = provider.trimmed().toLower();
    static const char *const sqlite[] = {"microsoft.jet.oledb", "microsoft.ace.oledb", "sqlite"};
    static const char *const postgres[] = {"sqloledb", "sqlncli", "msoledbsql", "msdasql", "postgresql", "postgres"};
    for (const char *name : sqlite) {
        if (p.startsWith(QLatin1String(name)))
            return Engine::Sqlite;
    }
    for (const char *name : postgres) {
        if (p.startsWith(QLatin1String(name)))
            return Engine::Postgres;
    }
    return Engine::None;
}

Engine engineForInitString(const QString &initString)
{
    // A missing Provider gives a null text, which matches no prefix and so returns None.
    return engineForProvider(initStringValue(splitInitString(initString), QStringLiteral("Provider")));
}

namespace {

// "host", "host,port", "host:port", "host\instance", "(local)", "." or a socket folder.
void splitServer(const QString &dataSource, QString *host, QString *port)
{
    QString server = dataSource.trimmed();
    // A leading '/' marks a socket folder, which is kept whole with no port split.
    if (server.startsWith(QLatin1Char('/'))) {
        *host = server;
        return;
    }
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        QString instance = server.mid(slash + 1).trimmed();
        server.truncate(slash);
        // A port after the instance name ("host\\Name,5433") is taken from the instance part.
        const qsizetype comma = instance.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            *port = instance.mid(comma + 1).trimmed();
            instance.truncate(comma);
        }
        // A named instance on this computer is the cluster kept in the program
        // folder's subfolder of that name, reached through its socket there.
        const QString local = server.trimmed();
        // Only local servers map to the program folder. For a named instance on another server,
        // the instance is dropped and the host part goes on below.
        if (!instance.isEmpty()
            && (local.isEmpty() || local == QLatin1String(".") || local.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
                || local.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
            *host = platform::programFolder() + QLatin1Char('/') + instance;
            return;
        }
    }
    // A comma wins over a colon. The colon search uses the last ':' found.
    qsizetype sep = server.indexOf(QLatin1Char(','));
    if (sep < 0)
        sep = server.lastIndexOf(QLatin1Char(':'));
    if (sep >= 0) {
        *port = server.mid(sep + 1).trimmed();
        server = server.left(sep).trimmed();
    }
    // An empty host, ".", or "(local)" all become "localhost". "localhost" itself passes
    // unchanged.
    if (server.isEmpty() || server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost");
    *host = server;
}

} // namespace

bool connectionParams(const QString &initString, const QString &user, const QString &password,
                      ConnectionParams *out, Error *error)
{
    const auto pairs = splitInitString(initString);
    ConnectionParams p;
    p.provider = initStringValue(pairs, QStringLiteral("Provider"));
    p.engine = engineForProvider(p.provider);
    const QString dataSource = initStringValue(pairs, QStringLiteral("Data Source"));
    // Each engine takes only its own keys. The PostgreSQL fields stay empty for SQLite, and
    // sqlitePath stays empty for PostgreSQL.
    switch (p.engine) {
    case Engine::None:
        return fail(error, hr::kProviderNotFound, QStringLiteral("ADODB.Connection"),
                    QStringLiteral("未找到提供程序。该程序可能未正确安装。"));
    case Engine::Sqlite:
        if (dataSource.trimmed().isEmpty())
            return fail(error, hr::kUnspecified, QStringLiteral("SQLite"),
                        QStringLiteral("连接没有指定数据库文件(Data Source)。"));
        // The Data Source is resolved through programPath, which the header describes as giving an
        // absolute disk path.
        p.sqlitePath = platform::programPath(dataSource.trimmed());
        break;
    case Engine::Postgres:
        splitServer(dataSource, &p.host, &p.port);
        // A port written in Data Source wins over a separate Port key.
        if (p.port.isEmpty())
            p.port = initStringValue(pairs, QStringLiteral("Port"));
        p.database = initStringValue(pairs, QStringLiteral("Initial Catalog"));
        p.user = initStringValue(pairs, QStringLiteral("User ID"));
        p.password = initStringValue(pairs, QStringLiteral("Password"));
        break;
    }
    // Empty arguments leave the init string's login in place. *out is written only after every
    // check has passed.
    if (!user.isEmpty())
        p.user = user;
    if (!password.isEmpty())
        p.password = password;
    *out = p;
    return true;
}

QString postgresInitString(const QString &libpqConnInfo, const QString &database)
{
    QString host, port, user, password;
    // Pieces are split at blanks. section(…, 1) keeps any further '=' as part of the value. Keys
    // other than the four below, including dbname, are ignored.
    for (const QString &piece : libpqConnInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = piece.section(QLatin1Char('='), 0, 0);
        const QString value = piece.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
    }
    // host "h", port "5432", user "app", database "shop" give "Provider=PostgreSQL;Data
    // Source=h,5432;Initial Catalog=shop;User ID=app". The port is written as ",port", which
    // splitServer reads back.
    QString s = QStringLiteral("Provider=PostgreSQL;Data Source=%1%2;Initial Catalog=%3;User ID=%4")
                    .arg(host, port.isEmpty() ? QString() : QLatin1Char(',') + port, database, user);
    // The Password key is added only when the connection string has one.
    if (!password.isEmpty())
        s += QStringLiteral(";Password=") + password;
    return s;
}

} // namespace platform::db
