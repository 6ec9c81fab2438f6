#include "platform/db/sqlite_file_claim.h"

#include "platform/db/ado_types.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::db {

namespace {

const QString kClaimSource = QStringLiteral("SQLite");
// How long a statement of another connection in the rollback-journal mode is
// waited for.
constexpr int kClaimWaitMs = 10000;

// The first column of the statement's first row; false with the engine's code.
bool claimScalar(sqlite3 *db, const char *sql, QString *value, int *code)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            if (value)
                *value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    *code = rc;
    return rc == SQLITE_OK;
}

bool syncFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

QString sqliteFileInUseText(const QString &path)
{
    return QStringLiteral("数据库文件%1正被其他连接(如应用服务器)使用,请先关闭它们再试。").arg(path);
}

void removeSqliteJournals(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

SqliteFileClaim::~SqliteFileClaim()
{
    release();
}

bool SqliteFileClaim::take(const QString &path, Error *error)
{
    release();
    path_ = path;
    wasWal_ = false;
    const auto refuse = [&](Refusal why, const QString &text) {
        refusal_ = why;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return fail(error, hr::kUnspecified, kClaimSource, text);
    };
    const auto engineSays = [&](int code) {
        const int primary = code & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return refuse(Refusal::InUse, sqliteFileInUseText(path));
        const QString said = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
        return refuse(primary == SQLITE_NOTADB ? Refusal::NotDatabase : Refusal::Failed,
                      QStringLiteral("不能使用数据库文件%1:%2").arg(path, said));
    };
    if (!QFileInfo(path).isFile())
        return refuse(Refusal::Failed, QStringLiteral("数据库文件%1不存在。").arg(path));
    int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK)
        return engineSays(code);
    sqlite3_busy_timeout(db_, kClaimWaitMs);
    QString mode;
    if (!claimScalar(db_, "pragma journal_mode", &mode, &code))
        return engineSays(code);
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        // Leaving write-ahead logging needs the file alone: a connection that
        // holds it in that mode keeps it locked for as long as it is open.
        QString now;
        if (!claimScalar(db_, "pragma journal_mode=delete", &now, &code))
            return engineSays(code);
        if (now.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            return refuse(Refusal::InUse, sqliteFileInUseText(path));
        wasWal_ = true;
    }
    // The exclusive lock keeps every other connection out; it is waited for
    // as a writer waits (letting go between tries, so that a writer that holds
    // its transaction can end it), then kept when the transaction ends.
    if (!claimScalar(db_, "begin exclusive", nullptr, &code)
        || !claimScalar(db_, "pragma locking_mode=exclusive", nullptr, &code)
        || !claimScalar(db_, "commit", nullptr, &code)) {
        const int failed = code;
        int ignored = SQLITE_OK;
        if (!sqlite3_get_autocommit(db_))
            claimScalar(db_, "rollback", nullptr, &ignored);
        if (wasWal_)
            claimScalar(db_, "pragma journal_mode=wal", nullptr, &ignored);
        wasWal_ = false;
        return engineSays(failed);
    }
    // Journals that no connection uses any more (one that ended without closing
    // the file left them) belong to no file: none of them may be read with
    // another file that takes this one's name.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    refusal_ = Refusal::None;
    return true;
}

bool SqliteFileClaim::replaceWith(const QString &replacement, Error *error)
{
    if (!db_)
        return fail(error, hr::kUnspecified, kClaimSource, QStringLiteral("数据库文件%1没有被占用。").arg(path_));
    removeSqliteJournals(replacement);
    removeSqliteJournals(path_);
    // One rename: the name holds the old file or the new one, never a part.
    if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(error, hr::kUnspecified, kClaimSource, QStringLiteral("不能替换文件%1。").arg(path_));
    syncFolderOf(path_);
    // The claim's connection reads the old file, gone from the folder now: it
    // ends as it is.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    wasWal_ = false;
    return true;
}

void SqliteFileClaim::release()
{
    if (!db_)
        return;
    if (wasWal_) {
        int code = SQLITE_OK;
        claimScalar(db_, "pragma journal_mode=wal", nullptr, &code);
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    wasWal_ = false;
}

bool replaceSqliteFile(const QString &replacement, const QString &target, const QString &source, Error *error)
{
    const auto failed = [&](const QString &text) {
        QFile::remove(replacement);
        return fail(error, hr::kUnspecified, source, text);
    };
    if (!QFileInfo::exists(target)) {
        removeSqliteJournals(target);
        if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()) != 0)
            return failed(QStringLiteral("不能写入文件%1。").arg(target));
        syncFolderOf(target);
        return true;
    }
    SqliteFileClaim claim;
    Error refused;
    if (!claim.take(target, &refused)) {
        if (claim.refusal() != SqliteFileClaim::Refusal::NotDatabase)
            return failed(refused.description);
        // No database: no connection can hold it, and what lies beside it under
        // a journal's name belongs to no database either.
        removeSqliteJournals(target);
        if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()) != 0)
            return failed(QStringLiteral("不能写入文件%1。").arg(target));
        syncFolderOf(target);
        return true;
    }
    Error notReplaced;
    if (!claim.replaceWith(replacement, &notReplaced))
        return failed(notReplaced.description);
    return true;
}

} // namespace platform::db
