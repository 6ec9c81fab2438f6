#include "platform/db/postgres/postgres_session.h"

#include <QTimeZone>

namespace platform::db::postgres {

QByteArray timeZoneStatement()
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        return QByteArray();
    return "set TimeZone = '" + QByteArray(zone).replace('\'', "''") + "'";
}

QByteArray sessionResetStatement(int statementTimeoutMs)
{
    QByteArray sql = "select pg_advisory_unlock_all(); close all; unlisten *; set session authorization default; "
                     "reset all; discard temp; discard sequences";
    const QByteArray zone = timeZoneStatement();
    if (!zone.isEmpty())
        sql += "; " + zone;
    if (statementTimeoutMs > 0)
        sql += "; set statement_timeout = " + QByteArray::number(statementTimeoutMs);
    return sql;
}

void Canceller::attach(PGconn *conn)
{
    std::lock_guard lock(mutex_);
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = conn ? PQgetCancel(conn) : nullptr;
}

void Canceller::detach()
{
    std::lock_guard lock(mutex_);
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = nullptr;
}

void Canceller::cancel()
{
    std::lock_guard lock(mutex_);
    char error[256];
    if (cancel_)
        PQcancel(cancel_, error, int(sizeof error));
}

} // namespace platform::db::postgres
