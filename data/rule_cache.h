#pragma once

#include "platform/db/connection.h"
#include "platform/db/row_set.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>

class CADOConnection;

// The rule rows of the controls (tables TheTrigger, SQLCal, WorkFlow and Msg)
// kept between the requests of one connection, on PostgreSQL. Every statement
// that changes a rule table, on any connection of any server, draws the
// database's mark (vesk_private.rule_changes) anew, in its own transaction, by
// a statement trigger that fires in every session (ENABLE ALWAYS). Kept rows serve only while the mark read in the
// round trip of the write's other reads is the one they were read at, every
// trigger is in place and no transaction is open on the connection; otherwise
// the rules are read as they stand. The mark and its triggers are made as the
// connection's own session opens (RuleMarkSetup); a database whose login
// cannot make them keeps nothing. Beside the rules it keeps the columns of the
// tables written (their query by a false condition): those no mark follows, so
// they serve only a write that reads them again at its transaction's start
// (ConfirmReadAhead).
class RuleCache {
public:
    // The statement that reads the mark, for a batch of the executor's own
    // reads outside a transaction, on `connection`; empty where no rows are kept
    // now (SQLite, a transaction open, a mark that could not be read).
    QString MarkQuery(CADOConnection &connection);
    // The rows of `sql` kept at `mark`, as a copy.
    std::optional<platform::db::RowSet> Kept(const QString &sql, const QString &mark) const;
    // The mark the kept rows were read at.
    QString KeptMark() const;
    // After the batch: whether the mark's query ran, and the mark it read
    // (empty where a trigger is missing). Rows kept at another mark are
    // forgotten; a query that failed stops the keeping on this connection.
    void MarkRead(bool read, const QString &mark);
    // Keeps `rows` of `sql`, read after the mark `mark` in the same batch.
    void Keep(const QString &sql, const QString &mark, const platform::db::RowSet &rows);
    // Forgets the rows kept of `sql`.
    void Forget(const QString &sql);

private:
    mutable std::mutex mutex_;
    QString mark_;
    std::map<QString, platform::db::RowSet> rows_;
    bool unreadable_ = false; // the mark's query failed on this connection
};

// Makes the mark and its triggers where some are missing, on a session of the
// database's owner; never fails the session's opening.
platform::db::Connection::SessionSetup RuleMarkSetup();

// A row set's copy, cell by cell.
platform::db::RowSet CopyOfRows(const platform::db::RowSet &rows);
