/*
 * Keeps SQLite password digests in a separate attached file. SqliteDigestStoreSetup returns a
 * callback for the connection's own session. The callback checks for UserList and for a clashing
 * table, creates and attaches the store, and installs the temporary triggers and view in one
 * transaction. Then moveDigests sweeps any digests still left in UserList. KeepDigestsApart
 * installs that callback only on SQLite connections. DigestMatches and WriteDigestsIntoCopy rely
 * on the store being attached as "keys".
 */
#include "data/digest_store.h"

#include "data/ado_connection.h"

#include "platform/db/driver.h"

#include <QFile>

namespace {

using platform::db::Driver;
using platform::db::Error;

QString literal(const QString &text)
{
    // Doubles each single quote inside the text and wraps it in quotes: it's becomes 'it''s'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

bool run(Driver &driver, const QString &sql, Error *error, platform::db::RowSet *rows = nullptr)
{
    bool produced = false;
    // Runs without bound values; when rows is given, it receives the result.
    return driver.execute(sql, {}, rows, &produced, nullptr, error);
}

bool holds(Driver &driver, const QString &query, Error *error, bool *any)
{
    platform::db::RowSet rows;
    if (!run(driver, query, error, &rows))
        return false;
    *any = rows.rowCount() > 0 && rows.value(0, 0).integer() != 0;
    return true;
}

// The digests UserList still holds moved into the store, and digests of
// accounts that are gone dropped; in one transaction, and only when there is
// anything to do, so that an opening takes no write lock for nothing.
bool moveDigests(Driver &driver, Error *error)
{
    bool pending = false;
    // One query answers both exists tests, so nothing is written when no digest sits in UserList
    // and every stored digest still has its account.
    if (!holds(driver,
               QStringLiteral("select exists(select 1 from main.UserList where TheOption is not null) or "
                              "exists(select 1 from keys.vesk_digest where UserID not in (select AutoID from main.UserList))"),
               error, &pending))
        return false;
    if (!pending)
        return true;
    // "begin immediate" takes the write lock before any change. The chain stops at the first
    // failing statement, and "insert or replace" overwrites a stored digest for the same UserID.
    bool ok = run(driver, QStringLiteral("begin immediate"), error)
              && run(driver, QStringLiteral("insert or replace into keys.vesk_digest(UserID, TheOption) "
                                            "select AutoID, TheOption from main.UserList where TheOption is not null"),
                     error)
              && run(driver, QStringLiteral("update main.UserList set TheOption = null where TheOption is not null"), error)
              && run(driver, QStringLiteral("delete from keys.vesk_digest where UserID not in (select AutoID from main.UserList)"),
                     error)
              && run(driver, QStringLiteral("commit"), error);
    // Rolls back only while the transaction is still open; a rollback failure is ignored, so
    // *error keeps the first failure.
    if (!ok && driver.inTransaction()) {
        Error ignored;
        run(driver, QStringLiteral("rollback"), &ignored);
    }
    return ok;
}

} // namespace

QString DigestStorePath(const QString &databasePath)
{
    // For example, "/data/app.db" gives "/data/app.db.keys".
    return databasePath + QStringLiteral(".keys");
}

platform::db::Connection::SessionSetup SqliteDigestStoreSetup(const QString &databasePath)
{
    // The store path is captured by value, so the callback does not depend on the caller's string.
    return [store = DigestStorePath(databasePath)](Driver &driver, Error *error) {
        bool system = false;
        if (!holds(driver,
                   QStringLiteral("select count(*) from main.sqlite_master where type = 'table' and name = 'UserList' "
                                  "collate nocase"),
                   error, &system))
            return false;
        // A file without UserList gets no store, no triggers and no view.
        if (!system)
            return true;
        // The triggers below write the store by its bare name: no table of the
        // database may bear it.
        bool taken = false;
        if (!holds(driver,
                   QStringLiteral("select count(*) from main.sqlite_master where name = 'vesk_digest' collate nocase"),
                   error, &taken))
            return false;
        // Refused with an error rather than letting the triggers write into an existing table.
        if (taken)
            return platform::db::fail(error, 0x80004005, QStringLiteral("SQLite"),
                                      QStringLiteral("数据库中不能有名为vesk_digest的表:它是密码摘要存放处的名字"));
        bool attached = false;
        // When "keys" is already attached to this session, creating and attaching the file are
        // skipped; the triggers and view are still ensured.
        if (!holds(driver, QStringLiteral("select count(*) from pragma_database_list where name = 'keys'"), error,
                   &attached))
            return false;
        if (!attached && !QFile::exists(store) && !platform::db::createSqliteDatabase(store, error))
            return false;
        // A digest written into UserList goes into the store in the same
        // statement; the store follows the account's key and its deletion.
        // (A trigger names the tables it writes unqualified: vesk_digest is the
        // store's alone, checked above, and UserList the database's.)
        const QString moved = QStringLiteral("insert or replace into vesk_digest(UserID, TheOption) "
                                             "values(new.AutoID, new.TheOption); "
                                             "update UserList set TheOption = null where AutoID = new.AutoID;");
        // The path goes in as a quoted literal, so a quote in it stays part of the path.
        if (!attached && !run(driver, QStringLiteral("attach database %1 as keys").arg(literal(store)), error))
            return false;
        // Made once: a CREATE, even of a table that is there, would wait for
        // another connection's write transaction.
        bool made = false;
        if (!holds(driver, QStringLiteral("select count(*) from keys.sqlite_master where name = 'vesk_digest'"), error,
                   &made))
            return false;
        // An empty entry stands for the table when it already exists. In vesk_digest_set, the
        // moved body sets TheOption to null; that nested update fails the "not null" condition, so
        // the trigger does not fire again.
        const QStringList setup{
            made ? QString()
                 : QStringLiteral("create table if not exists keys.vesk_digest(UserID integer primary key, TheOption text)"),
            QStringLiteral("create temp trigger if not exists vesk_digest_added after insert on main.UserList "
                           "when new.TheOption is not null begin %1 end")
                .arg(moved),
            QStringLiteral("create temp trigger if not exists vesk_digest_set after update of TheOption on main.UserList "
                           "when new.TheOption is not null begin %1 end")
                .arg(moved),
            QStringLiteral("create temp trigger if not exists vesk_digest_renumbered after update of AutoID on "
                           "main.UserList when new.AutoID is not old.AutoID begin update vesk_digest set UserID = "
                           "new.AutoID where UserID = old.AutoID; end"),
            QStringLiteral("create temp trigger if not exists vesk_digest_removed after delete on main.UserList begin "
                           "delete from vesk_digest where UserID = old.AutoID; end"),
            QStringLiteral("create temp view if not exists UserDigest as select UserID, TheOption from keys.vesk_digest"),
        };
        // In a transaction of their own, so that the temporary triggers and
        // view (which change nothing of the files) take no write lock.
        bool ok = run(driver, QStringLiteral("begin"), error);
        // Stops at the first failure and skips the empty entry.
        for (qsizetype i = 0; ok && i < setup.size(); ++i)
            ok = setup[i].isEmpty() || run(driver, setup[i], error);
        ok = ok && run(driver, QStringLiteral("commit"), error);
        if (!ok) {
            if (driver.inTransaction()) {
                Error ignored;
                run(driver, QStringLiteral("rollback"), &ignored);
            }
            return false;
        }
        // Runs on every setup, so digests put into UserList since the last setup are still moved.
        return moveDigests(driver, error);
    };
}

bool KeepDigestsApart(CADOConnection &connection, QString *error)
{
    platform::db::ConnectionParams params;
    Error failure;
    // A connection string that cannot be parsed counts as not SQLite.
    const bool sqlite =
        platform::db::connectionParams(connection.GetConnectionString(), QString(), QString(), &params, &failure)
        && params.engine == platform::db::Engine::Sqlite;
    // A non-SQLite connection gets a null setup.
    if (connection.GetConnection()->setSessionSetup(sqlite ? SqliteDigestStoreSetup(params.sqlitePath) : nullptr,
                                                    &failure))
        return true;
    if (error)
        *error = failure.description;
    return false;
}

QString DigestMatches(platform::db::Engine engine, const QString &placeholder)
{
    // On SQLite, the match goes through the store by UserID; otherwise the column is compared
    // directly. With "?1", SQLite yields "AutoID in (select UserID from keys.vesk_digest where
    // TheOption=?1)".
    if (engine == platform::db::Engine::Sqlite)
        return QStringLiteral("AutoID in (select UserID from keys.vesk_digest where TheOption=%1)").arg(placeholder);
    return QStringLiteral("TheOption=%1").arg(placeholder);
}

bool WriteDigestsIntoCopy(CADOConnection &connection, const QString &copyPath, QString *error)
{
    platform::db::Connection &db = *connection.GetConnection();
    Error failure;
    const auto done = [&](bool ok) {
        if (!ok && error)
            *error = failure.description;
        return ok;
    };
    if (!db.execute(QStringLiteral("attach database %1 as backup_copy").arg(literal(copyPath)), nullptr, &failure))
        return done(false);
    // An account with no stored digest gets null, since the subquery yields no row.
    const bool ok = db.execute(QStringLiteral("update backup_copy.UserList set TheOption = "
                                              "(select TheOption from keys.vesk_digest where UserID = backup_copy.UserList.AutoID)"),
                               nullptr, &failure);
    Error ignored;
    // Detached whatever the update did; a detach failure is ignored, so the result depends on the
    // update alone.
    db.execute(QStringLiteral("detach database backup_copy"), nullptr, &ignored);
    return done(ok);
}
