#include "platform/db/database_copy.h"

#include "platform/db/ado_types.h"
#include "platform/db/sqlite_file_claim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace platform::db {

namespace {

const QString kSqliteSource = QStringLiteral("SQLite backup");
const QString kPostgresSource = QStringLiteral("PostgreSQL tools");

// The folder-local name a copy is built under before it takes the target's place.
QString partialName(const QString &target)
{
    return target + QStringLiteral(".part");
}

bool putInPlace(const QString &partial, const QString &target, const QString &source, Error *error)
{
    // rename() replaces the target in one step, so readers never see half a file.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return fail(error, hr::kUnspecified, source, QStringLiteral("不能写入文件%1。").arg(target));
    }
    return true;
}

// Copies every page of `from` into the database of `to` in one write
// transaction of `to`: other connections of `to` see the whole copy or none
// of it. Writers of other connections restart the copy; they get a bounded time.
int backUpInto(sqlite3 *to, sqlite3 *from, QString *failure)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        *failure = QString::fromUtf8(sqlite3_errmsg(to));
        return sqlite3_errcode(to);
    }
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 500; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        *failure = QString::fromUtf8(sqlite3_errmsg(to)) + QStringLiteral(" (") + QString::fromUtf8(sqlite3_errstr(rc))
                   + QLatin1Char(')');
    return rc;
}

// Whether every page of `db` reads as a sound database: a file cut short or
// zeroed past some page (an interrupted copy, a damaged medium) still opens
// and may hold every table's root, so only a walk of all pages tells.
bool pagesSound(sqlite3 *db, QString *failure)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "pragma integrity_check", -1, &statement, nullptr);
    QStringList said;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            said << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    if (rc != SQLITE_DONE)
        said << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc == SQLITE_DONE && said == QStringList{QStringLiteral("ok")})
        return true;
    *failure = QStringLiteral("integrity check: ") + said.join(QLatin1Char(' '));
    return false;
}

} // namespace

bool copySqliteDatabase(const QString &source, const QString &target, Error *error)
{
    if (!QFileInfo(source).isFile())
        return fail(error, hr::kUnspecified, kSqliteSource, QStringLiteral("'%1' does not exist.").arg(source));
    const QString partial = partialName(target);
    QFile::remove(partial);
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    QString failure;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        failure = QString::fromUtf8(sqlite3_errmsg(from));
    else if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr) != SQLITE_OK)
        failure = QString::fromUtf8(sqlite3_errmsg(to));
    else {
        sqlite3_busy_timeout(from, 5000);
        // A copy of damaged pages never replaces an earlier, sound backup.
        if (backUpInto(to, from, &failure) == SQLITE_DONE)
            pagesSound(to, &failure);
    }
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        removeSqliteJournals(partial);
        return fail(error, hr::kUnspecified, kSqliteSource,
                    QStringLiteral("不能将%1复制到%2:%3").arg(source, target, failure));
    }
    // A target that is a database another connection holds is not replaced
    // under it.
    return replaceSqliteFile(partial, target, kSqliteSource, error);
}

bool restoreSqliteDatabase(const QString &backup, const QString &target, Error *error)
{
    if (!QFileInfo(backup).isFile())
        return fail(error, hr::kUnspecified, kSqliteSource, QStringLiteral("'%1' does not exist.").arg(backup));
    const auto failed = [&](const QString &why) {
        return fail(error, hr::kUnspecified, kSqliteSource, QStringLiteral("不能将%1恢复到%2:%3").arg(backup, target, why));
    };
    sqlite3 *from = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(backup).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(from));
        sqlite3_close_v2(from);
        return failed(why);
    }
    sqlite3_busy_timeout(from, 5000);
    QString failure;
    // A backup with damaged pages replaces nothing: the database in use stays.
    if (!pagesSound(from, &failure)) {
        sqlite3_close_v2(from);
        return failed(failure);
    }
    sqlite3 *to = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        failure = QString::fromUtf8(sqlite3_errmsg(to));
    } else {
        sqlite3_busy_timeout(to, 5000);
        rc = backUpInto(to, from, &failure);
    }
    sqlite3_close_v2(to);
    if (rc == SQLITE_READONLY) {
        // A database in write-ahead-log mode takes no pages of another size:
        // it leaves that mode for the copy, which only a file no other
        // connection holds can do, and goes back to it afterwards.
        SqliteFileClaim claim;
        Error refused;
        if (!claim.take(target, &refused)) {
            failure = refused.description;
        } else {
            failure.clear();
            rc = backUpInto(claim.handle(), from, &failure);
        }
    }
    sqlite3_close_v2(from);
    return rc == SQLITE_DONE || failed(failure);
}

bool sqliteTableNames(const QString &path, QStringList *names, Error *error)
{
    names->clear();
    if (!QFileInfo(path).isFile())
        return fail(error, hr::kUnspecified, kSqliteSource, QStringLiteral("'%1' does not exist.").arg(path));
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &statement, nullptr);
    }
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            names->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    }
    const QString why = rc == SQLITE_DONE ? QString() : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    if (rc != SQLITE_DONE) {
        names->clear();
        return fail(error, hr::kUnspecified, kSqliteSource, QStringLiteral("不能读取%1:%2").arg(path, why));
    }
    return true;
}

QString postgresProgram(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    // Debian keeps the server's programs out of PATH, one folder per version.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : found) {
        const QString path = versions.filePath(version + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QString();
}

namespace {

// Runs a client program against the server of `params`; the password travels in the
// environment, never on the command line.
bool runClientProgram(const QString &name, const ConnectionParams &params, const QStringList &arguments, Error *error)
{
    const QString program = postgresProgram(name);
    if (program.isEmpty())
        return fail(error, hr::kUnspecified, kPostgresSource, QStringLiteral("%1 is not installed.").arg(name));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto set = [&](const char *key, const QString &value) {
        if (value.isEmpty())
            env.remove(QString::fromLatin1(key));
        else
            env.insert(QString::fromLatin1(key), value);
    };
    set("PGHOST", params.host);
    set("PGPORT", params.port);
    set("PGUSER", params.user);
    set("PGPASSWORD", params.password);
    set("PGDATABASE", params.database);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return fail(error, hr::kUnspecified, kPostgresSource, QStringLiteral("%1 could not be started.").arg(name));
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromUtf8(process.readAll()).trimmed();
        return fail(error, hr::kUnspecified, kPostgresSource,
                    said.isEmpty() ? QStringLiteral("%1 failed.").arg(name) : said);
    }
    return true;
}

// The database as a connection-info setting, so no name is read as settings of its own.
QString conninfoDatabase(const QString &database)
{
    QString quoted = database;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='") + quoted + QLatin1Char('\'');
}

} // namespace

bool dumpPostgresDatabase(const ConnectionParams &params, const QString &target, Error *error)
{
    const QString partial = partialName(target);
    QFile::remove(partial);
    if (!runClientProgram(QStringLiteral("pg_dump"), params,
                          {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"), QStringLiteral("--file"), partial},
                          error)) {
        QFile::remove(partial);
        return false;
    }
    return putInPlace(partial, target, kPostgresSource, error);
}

bool restorePostgresDatabase(const ConnectionParams &params, const QString &dump, Error *error)
{
    if (!QFileInfo(dump).isFile())
        return fail(error, hr::kUnspecified, kPostgresSource, QStringLiteral("'%1' does not exist.").arg(dump));
    return runClientProgram(QStringLiteral("pg_restore"), params,
                            {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                             QStringLiteral("--dbname"), conninfoDatabase(params.database), dump},
                            error);
}

} // namespace platform::db
