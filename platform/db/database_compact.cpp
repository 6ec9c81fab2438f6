/*
 * Compacts an SQLite file by writing a VACUUM INTO copy beside it, proving the copy matches the
 * source, and only then swapping it in. The SqliteFileClaim supplies the only source connection
 * and performs the final replacement, so it must stay alive from the first snapshot through
 * replaceWith. readSnapshot runs on the source and on the copy, and the two lists must be equal.
 * Each failure after the copy is made removes it before reporting through failed().
 */
#include "platform/db/database_compact.h"

#include "platform/db/ado_types.h"
#include "platform/db/sqlite_file_claim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::db {

namespace {

const QString kSource = QStringLiteral("SQLite compaction");
// How long a Handle connection waits on a lock held elsewhere before its statement fails as busy.
constexpr int kBusyTimeoutMs = 10000;

// Owns one connection for the scope it lives in. Copying is deleted, so only one destructor ever
// closes a given connection.
class Handle {
public:
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { close(); }

    bool open(const QString &path, int flags, QString *failure)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
            *failure = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("内存不足");
            return false;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return true;
    }
    void close()
    {
        sqlite3_close_v2(db);
        db = nullptr;
    }

    sqlite3 *db = nullptr;
};

bool exec(sqlite3 *db, const char *sql, QString *failure)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *failure = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

// The first column of every row, as text; `text` is bound to the first
// placeholder when the statement has one.
bool column(sqlite3 *db, const QString &sql, QStringList *values, QString *failure, const QString &text = {})
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        *failure = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // Only a statement with a placeholder gets `text`. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, since `bytes` dies at the end of this block.
    if (sqlite3_bind_parameter_count(statement) > 0) {
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // A null list discards rows but still steps the statement to completion, which is how
        // VACUUM INTO runs through here.
        if (values)
            values->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    if (rc == SQLITE_DONE)
        return true;
    *failure = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

QString quoted(const QString &name)
{
    // Doubles each embedded quote, so a table named a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// What must be the same in the database and its copy: every schema entry, and
// the row count of every table.
bool readSnapshot(sqlite3 *db, QStringList *snapshot, QString *failure)
{
    QStringList tables;
    // char(31) separates the four fields of each entry, and the ordering makes the source's list
    // and the copy's list comparable line by line.
    if (!column(db,
                QStringLiteral("select type||char(31)||name||char(31)||tbl_name||char(31)||coalesce(sql,'') "
                               "from sqlite_master order by type,name"),
                snapshot, failure)
        || !column(db, QStringLiteral("select name from sqlite_master where type='table' order by name"), &tables,
                   failure))
        return false;
    for (const QString &table : tables) {
        QStringList count;
        if (!column(db, QStringLiteral("select count(*) from ") + quoted(table), &count, failure))
            return false;
        // Counts follow the schema lines as name=count; for example, a table t of 12 rows adds
        // t=12.
        snapshot->append(table + QLatin1Char('=') + count.value(0));
    }
    return true;
}

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// SQLite calls this about every 1000 virtual-machine steps while the vacuum runs. Returning 0 lets
// the statement go on, while a nonzero value would interrupt it.
int reportCopying(void *observer)
{
    (*static_cast<const CompactObserver *>(observer))(CompactStep::Copying);
    return 0;
}

void notify(const CompactObserver &observer, CompactStep step)
{
    if (observer)
        observer(step);
}

bool failed(Error *error, const QString &path, const QString &why)
{
    return fail(error, hr::kUnspecified, kSource, QStringLiteral("不能压缩数据库文件%1:%2").arg(path, why));
}

} // namespace

QString compactCopyName(const QString &path)
{
    return path + QStringLiteral(".compact");
}

bool compactSqliteDatabase(const QString &path, Error *error, const CompactObserver &observer)
{
    if (!QFileInfo(path).isFile())
        return failed(error, path, QStringLiteral("文件不存在。"));
    const QString copy = compactCopyName(path);
    // What an earlier compaction that never ended left behind.
    QFile::remove(copy);
    removeSqliteJournals(copy);
    QString failure;

    // The file is this compaction's alone until the copy has taken its place:
    // refused while another connection (the server) holds it, and nobody
    // writes into it while it is copied.
    SqliteFileClaim claim;
    Error refused;
    // take fails while another connection holds the file, and its description becomes the reported
    // reason.
    if (!claim.take(path, &refused))
        return failed(error, path, refused.description);
    sqlite3 *const source = claim.handle();
    QStringList before;
    if (!readSnapshot(source, &before, &failure))
        return failed(error, path, failure);
    if (observer)
        sqlite3_progress_handler(source, 1000, reportCopying, const_cast<CompactObserver *>(&observer));
    // The copy's path is a bound value, so a path containing quotes needs no escaping.
    const bool copied = column(source, QStringLiteral("vacuum into ?"), nullptr, &failure, copy);
    sqlite3_progress_handler(source, 0, nullptr, nullptr);
    if (!copied) {
        QFile::remove(copy);
        return failed(error, path, failure);
    }
    notify(observer, CompactStep::Copied);

    // The copy must hold what the database holds before it may replace it.
    {
        Handle check;
        QStringList integrity;
        QStringList after;
        if (!check.open(copy, SQLITE_OPEN_READONLY, &failure)
            || !column(check.db, QStringLiteral("pragma integrity_check"), &integrity, &failure)
            || !readSnapshot(check.db, &after, &failure))
            failure = failure.isEmpty() ? QStringLiteral("the copy cannot be read.") : failure;
        else if (integrity != QStringList{QStringLiteral("ok")})
            failure = QStringLiteral("the copy fails its integrity check: ") + integrity.join(QLatin1Char(' '));
        else if (after != before)
            failure = QStringLiteral("the copy does not hold the same tables and rows.");
    }
    // A copy comes out with a rollback journal; it keeps the database's own mode.
    if (failure.isEmpty() && claim.wasWal()) {
        Handle wal;
        // The mode is set on a read-write connection that closes at the end of this block, before
        // the copy is synced.
        if (wal.open(copy, SQLITE_OPEN_READWRITE, &failure))
            exec(wal.db, "pragma journal_mode=wal", &failure);
    }
    // Flags 0 opens and fsyncs the copy file itself, so its pages are on disk before the rename
    // can make it the database.
    if (failure.isEmpty() && !syncPath(copy, 0))
        failure = QStringLiteral("the copy cannot be written to disk.");
    if (!failure.isEmpty()) {
        QFile::remove(copy);
        removeSqliteJournals(copy);
        return failed(error, path, failure);
    }
    notify(observer, CompactStep::Verified);

    Error notReplaced;
    // Only a successful replaceWith puts the copy at `path`. On failure the original stays and the
    // leftover copy is removed.
    if (!claim.replaceWith(copy, &notReplaced)) {
        QFile::remove(copy);
        return failed(error, path, notReplaced.description);
    }
    notify(observer, CompactStep::Swapped);
    return true;
}

} // namespace platform::db
