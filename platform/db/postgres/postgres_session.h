#pragma once

#include <QByteArray>
#include <QList>

#include <libpq-fe.h>

#include <mutex>

namespace platform::db::postgres {

// "set TimeZone" to the system's zone, so that timestamps with zone read as
// the wall-clock time; empty when the zone is not known.
QByteArray timeZoneStatement();

// What gives a pooled session back the state it was opened with, outside a
// transaction: locks held for the session, cursors, notifications, temporary
// tables, a changed authorization and every SET (the connection's own time
// zone and statement time-out, `statementTimeoutMs` 0 for none, set again).
// Prepared statements stay: the driver keeps them. Without `advisoryLocks`
// (a session of the restricted login, which may take none) the advisory
// locks are left alone.
QByteArray sessionResetStatement(int statementTimeoutMs, bool advisoryLocks = true);

// A connection opened with libpq's keywords and their values; its status tells whether it is open.
PGconn *connectWith(const QList<QByteArray> &keys, const QList<QByteArray> &values);

// Cancels what a connection runs, from any thread (libpq's cancel request on
// a connection of its own), or ends its session: some functions work inside
// one call and never look at a cancel.
class Canceller {
public:
    ~Canceller() { detach(); }
    // `keys` and `values`: how the connection was opened, for terminate().
    void attach(PGconn *conn, QList<QByteArray> keys, QList<QByteArray> values);
    void detach();
    void cancel();
    // pg_terminate_backend from a connection of its own: the session ends as
    // soon as its backend looks, and the statement fails as a broken connection.
    void terminate();

private:
    std::mutex mutex_;
    PGcancel *cancel_ = nullptr;
    int pid_ = 0;
    QList<QByteArray> keys_;
    QList<QByteArray> values_;
};

} // namespace platform::db::postgres
