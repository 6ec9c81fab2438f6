/*
 * Builds the SQL that sets a session's time zone or resets a pooled session, opens connections
 * from keyword and value lists, and lets another thread cancel or end what a connection runs.
 * Canceller keeps a cancel handle, the backend's pid and the connection's parameters under one
 * mutex. cancel and terminate do nothing until attach has been given a connection. detach, or a
 * second attach, frees the handle held before.
 */
#include "platform/db/postgres/postgres_session.h"

#include <QTimeZone>

#include <vector>

namespace platform::db::postgres {

QByteArray timeZoneStatement()
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        return QByteArray();
    // Quotes in the zone id are doubled so that it stays one SQL string literal: a',b becomes
    // 'a'',b'.
    return "set TimeZone = '" + QByteArray(zone).replace('\'', "''") + "'";
}

QByteArray sessionResetStatement(int statementTimeoutMs, bool advisoryLocks)
{
    QByteArray sql = advisoryLocks ? "select pg_advisory_unlock_all(); " : "";
    sql += "close all; unlisten *; set session authorization default; reset all; discard temp; discard sequences";
    const QByteArray zone = timeZoneStatement();
    if (!zone.isEmpty())
        sql += "; " + zone;
    // A timeout of 0 or less adds no statement, so reset all leaves the server's default.
    if (statementTimeoutMs > 0)
        sql += "; set statement_timeout = " + QByteArray::number(statementTimeoutMs);
    return sql;
}

PGconn *connectWith(const QList<QByteArray> &keys, const QList<QByteArray> &values)
{
    std::vector<const char *> k, v;
    // Keys and values pair by index, so `values` needs at least as many entries as `keys`; the
    // pointers refer into lists that outlive the call.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    // libpq reads both arrays up to the first null key; expand_dbname 0 keeps any value from being
    // parsed as a whole connection string.
    k.push_back(nullptr);
    v.push_back(nullptr);
    return PQconnectdbParams(k.data(), v.data(), 0);
}

void Canceller::attach(PGconn *conn, QList<QByteArray> keys, QList<QByteArray> values)
{
    std::lock_guard lock(mutex_);
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = conn ? PQgetCancel(conn) : nullptr;
    pid_ = conn ? PQbackendPID(conn) : 0;
    keys_ = std::move(keys);
    values_ = std::move(values);
}

void Canceller::detach()
{
    std::lock_guard lock(mutex_);
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = nullptr;
    pid_ = 0;
}

void Canceller::terminate()
{
    std::lock_guard lock(mutex_);
    if (pid_ <= 0)
        return;
    // The mutex is held for this whole extra connection and its query, so attach, detach and
    // cancel wait for it to finish.
    PGconn *other = connectWith(keys_, values_);
    if (other && PQstatus(other) == CONNECTION_OK) {
        const QByteArray sql = "select pg_terminate_backend(" + QByteArray::number(pid_) + ")";
        PQclear(PQexec(other, sql.constData()));
    }
    // A connection that failed to open is still finished here.
    PQfinish(other);
}

void Canceller::cancel()
{
    std::lock_guard lock(mutex_);
    // libpq writes its reason into `error` when the cancel request fails; the reason is not used.
    char error[256];
    if (cancel_)
        PQcancel(cancel_, error, int(sizeof error));
}

} // namespace platform::db::postgres
