#pragma once

#include <QByteArray>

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
// Prepared statements stay: the driver keeps them.
QByteArray sessionResetStatement(int statementTimeoutMs);

// Cancels what a connection runs, from any thread (libpq's cancel request on
// a connection of its own).
class Canceller {
public:
    ~Canceller() { detach(); }
    void attach(PGconn *conn);
    void detach();
    void cancel();

private:
    std::mutex mutex_;
    PGcancel *cancel_ = nullptr;
};

} // namespace platform::db::postgres
