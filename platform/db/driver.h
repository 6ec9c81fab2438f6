#pragma once

#include "platform/db/access_policy.h"
#include "platform/db/error.h"
#include "platform/db/init_string.h"
#include "platform/db/row_set.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform::db {

// One query of a batch (Driver::executeBatch): it runs on its own, so its
// failure leaves the others alone, and keeps its rows and its error.
struct BatchQuery {
    QString sql;
    std::vector<Value> params;
    RowSet rows;
    bool produced = false;
    bool ok = false;
    Error error;
    // Its failure undoes only itself, also inside a FailureEndsTransaction
    // scope (where a failure of the others ends the batch); such a query
    // leads the batch.
    bool ownFailure = false;
    // A read of a form that writes nothing (the executor's own reads of its
    // tables, a table's columns by a false condition): a batch of such reads
    // alone needs no check whether it stored anything.
    bool writesNothing = false;
};

// One engine connection. Every engine difference lives behind this interface;
// a driver is used by one thread at a time (Connection guards it).
class Driver {
public:
    virtual ~Driver() = default;

    virtual Engine engine() const = 0;
    virtual bool open(const ConnectionParams &params, Error *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Whether the open connection broke and only opening it again helps: the
    // server closed it, or the database file it reads is no longer the one at
    // its path.
    virtual bool connectionLost() const { return !isOpen(); }

    // Runs SQL text with the values bound to its placeholders ("?" in SQLite,
    // "$1"… in PostgreSQL; see placeholder()). When the last statement gives rows
    // and `rows` is set, they are read into it and *producedRows says so.
    // *affected receives the rows the statement inserted, updated or deleted.
    virtual bool execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                         int64_t *affected, Error *error) = 0;

    // The columns (no rows) the text's last statement that gives rows would
    // give, read from the engine's description of each prepared statement:
    // nothing runs, and nothing but the statements' preparation happens (a
    // statement that would change the session as it is prepared, as SQLite's
    // settings pragmas do, is refused). A statement that does not prepare fails
    // with the engine's words; so does one after a statement it needs to have
    // run (a table the text itself creates).
    virtual bool describe(const QString &sql, RowSet *columns, Error *error) = 0;

    // The tables and views of the database as ADO's table schema rowset:
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE", "VIEW", "SYSTEM TABLE").
    virtual bool tables(RowSet *out, Error *error) = 0;

    // Queries that do not depend on each other, as execute() would run them one
    // after the other; an engine with round trips sends them together.
    virtual void executeBatch(std::vector<BatchQuery> &queries)
    {
        for (BatchQuery &q : queries)
            q.ok = execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
    }

    // A statement whose failure the caller answers by rolling the transaction
    // back (see FailureEndsTransaction), whose rows and count nobody reads. An
    // engine with round trips holds it inside a transaction and sends it with
    // the next statement or the transaction's end; its failure is reported
    // there, and by every later statement until a rollback. Outside a
    // transaction it runs at once, as execute() does.
    virtual bool executeLater(const QString &sql, Error *error)
    {
        return execute(sql, {}, nullptr, nullptr, nullptr, error);
    }

    // A statement whose failure the caller ignores: it undoes only itself and
    // the transaction goes on. An engine with round trips may hold it inside a
    // transaction and send it with the COMMIT; any other statement sends it
    // first.
    virtual void executeIgnoringFailure(const QString &sql, const std::vector<Value> &params)
    {
        Error ignored;
        execute(sql, params, nullptr, nullptr, nullptr, &ignored);
    }

    // A query that the end of the calling thread's next transaction brings
    // along: an engine with round trips sends it with the COMMIT and keeps its
    // result, which the thread's next statement takes when it is this very
    // query (any other statement drops it). Empty: none.
    virtual void readAfterTransaction(const QString &) {}

    // Queries that the calling thread's next transaction brings along at its
    // start, after its BEGIN and the writers' lock and before anything else,
    // in the round trip of its first statement. False where the engine sends
    // nothing ahead (the caller then reads as it would otherwise).
    virtual bool readAtTransactionStart(const std::vector<QString> &) { return false; }
    // What those queries read, in their order, once the transaction's first
    // round trip went; a query that a failure before it kept from running is
    // not ok, and one that ran and failed (its tables gone or changed, its
    // kept plan stale) reads nothing (ok, no rows produced). Empty when none
    // were asked for or none went. Taking them forgets them.
    virtual std::vector<BatchQuery> takeTransactionStartReads() { return {}; }

    // The primary-key columns of a table, in key order; empty when it has none.
    // Asked once per table and kept until the schema changes (schemaGeneration).
    virtual bool primaryKey(const QString &table, QStringList *columns, Error *error) = 0;

    // The columns of a table that the engine numbers itself (an SQLite INTEGER
    // PRIMARY KEY, a PostgreSQL identity or serial column), in lower case. Kept
    // like the keys; asked again when `seen` (lower-case column names of the
    // table, from a result) names a column the table did not have then.
    virtual bool generatedColumns(const QString &table, const QStringList &seen, QStringList *columns,
                                  Error *error) = 0;
    // The columns an insert that leaves them out still gives a value: those
    // the engine numbers and those with a default, in lower case; kept and
    // asked again like generatedColumns.
    virtual bool filledColumns(const QString &table, const QStringList &seen, QStringList *columns,
                               Error *error) = 0;

    // The policy restricted statements follow; set after open. While
    // setRestricted(true) holds, execute() runs the statements restricted: one
    // statement per call, refused by the engine where the policy says so.
    virtual bool setAccessPolicy(std::shared_ptr<const AccessPolicy> policy, Error *error) = 0;
    virtual void setRestricted(bool restricted) = 0;

    // Outside a transaction: begins a transaction that does nothing but take
    // the writers' lock, which it holds until it ends (PostgreSQL; Connection
    // holds it so beside a transaction of the restricted login's session).
    virtual bool holdWritersLock(Error *error)
    {
        return fail(error, 0x800A0CB3 /* adErrFeatureNotAvailable */, QStringLiteral("Driver"), QStringLiteral("不支持"));
    }

    // Every statement ends with an error once it has run this long; 0: never.
    virtual bool setStatementTimeout(int milliseconds, Error *error) = 0;

    // The longest text or blob one value may grow to; 0: the engine's own limit.
    virtual bool setValueLimit(int64_t, Error *) { return true; }

    // Stops the statement running now; called from another thread while the
    // connection's user waits for it, and a no-op when nothing runs.
    virtual void interrupt() {}
    // Ends the session from outside, for a request given up (a statement
    // that answers no interrupt, or work outside the engine): its transaction
    // and locks go now, and its later statements fail. From another thread,
    // like interrupt().
    virtual void terminate() {}

    // Whether the engine's session is inside a transaction (or one waits to
    // begin with the next statement), whatever its caller believes.
    virtual bool inTransaction() const = 0;

    // Whether statements run since it was last taken stored a write: one
    // outside any transaction that the engine says changed the database,
    // committed with it, or a COMMIT of a transaction that wrote. A read, and
    // a write that changed no row, never count, whatever their text begins
    // with. Taking it clears it.
    virtual bool takeStoredWrite() = 0;

    // Gives the session back the state it was opened with, outside any
    // transaction: what a statement left behind (settings, locks held for
    // the session) goes. The driver's own settings stay.
    virtual bool resetSession(Error *) { return true; }

    // What the engine stores of a login's password (PostgreSQL's verifier,
    // made as the server's password_encryption says), so that a statement
    // that sets the password carries this and never the password; empty when
    // the engine has no logins or it cannot be made.
    virtual QString passwordVerifier(const QString &, const QString &) { return QString(); }

    virtual QString quoteIdentifier(const QString &name) const = 0;
    // The placeholder for the n-th bound value, counted from 1.
    virtual QString placeholder(int n) const = 0;
};

std::unique_ptr<Driver> makeSqliteDriver();
std::unique_ptr<Driver> makePostgresDriver();

// The lowest PostgreSQL server the program runs on (as PQserverVersion
// numbers it): every transaction asks for pg_stat_force_next_flush(), which
// version 15 brought.
constexpr int kLowestPostgresVersion = 150000;
// Why a server of that version number is not used; empty when it is. A
// connection to such a server fails to open with this text and the code
// hr::kNotSupported.
QString postgresVersionRefusal(int serverVersion);

// What SQLite may allocate in this process, every connection together (a
// statement past it fails "out of memory"); 0: no limit. The limit before.
int64_t setSqliteHeapLimit(int64_t bytes);

// Creates an empty SQLite database file (the embedded default's new database).
bool createSqliteDatabase(const QString &path, Error *error);

} // namespace platform::db
