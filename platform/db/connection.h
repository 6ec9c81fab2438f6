#pragma once

#include "platform/db/driver.h"
#include "platform/db/error.h"
#include "platform/db/init_string.h"
#include "platform/db/row_set.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::db {

// A database connection with ADO's semantics, opened from an OLE DB init string.
// One connection is shared by the threads of the program (the user interface, a
// report fill, a login's connection test): every call holds its guard, and an
// open transaction keeps the guard for the thread that began it until it commits
// or rolls back, so statements of other threads never land inside it.
//
// A connection that breaks (the server went away, the database file was
// replaced) fails the statement that meets the break with a text that says so;
// outside a transaction the next statement opens it again, and while that
// fails, again after a pause that grows up to a few seconds.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open(const QString &initString, const QString &user, const QString &password, Error *error);
    // As open(), but a database that does not answer yet leaves the connection
    // waiting as a broken one does: its statements fail saying so and it opens
    // at the first one after the pause. False only for an init string that is
    // none, or for a database the program cannot work with (a PostgreSQL server
    // older than it runs on, hr::kNotSupported); *waiting (with the reason in
    // *error) when the database did not answer.
    // Without `attempt` the database is not asked now (another connection
    // found it down a moment ago): the connection waits at once.
    bool openOrWait(const QString &initString, const QString &user, const QString &password, Error *error,
                    bool *waiting, bool attempt = true);
    // Rolls back a transaction the calling thread left open, then closes.
    void close();
    bool isOpen() const;
    Engine engine() const;

    // Runs SQL text with values bound to its placeholders; rows and affected
    // count as Driver::execute. Text that controls the transaction (BEGIN,
    // COMMIT, SAVEPOINT, …; controlsTransaction) is refused: the connection
    // begins and ends transactions itself, with beginTrans and commitTrans.
    bool execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                 int64_t *affected, Error *error);
    bool execute(const QString &sql, int64_t *affected, Error *error)
    {
        return execute(sql, {}, nullptr, nullptr, affected, error);
    }
    // The columns the text would give, without running it (Driver::describe);
    // restricted statements are screened as execute() screens them.
    bool describe(const QString &sql, RowSet *columns, Error *error);

    // Nested calls nest (savepoints); the level begun is returned through *level.
    // A transaction begun with `writersLock` queues behind the other writers':
    // on PostgreSQL it takes the database's writers' lock, on SQLite the file's
    // write lock, at its BEGIN. Without it a PostgreSQL transaction holds only
    // the locks its statements take (statements run as sent, which take no
    // part in the program's own read-then-write steps); SQLite's still takes
    // the write lock, which any write needs.
    bool beginTrans(int *level, Error *error, bool writersLock = true);
    bool commitTrans(Error *error);
    bool rollbackTrans(Error *error);
    int transactionLevel() const;

    // Queries that do not depend on each other, each run on its own as
    // execute() would (a failure leaves the others alone); on PostgreSQL they
    // travel together. Inside a FailureEndsTransaction scope a failure ends
    // the batch there: the queries after it fail with it.
    void executeBatch(std::vector<BatchQuery> &queries);

    // A statement whose failure the caller answers by rolling the transaction
    // back; see Driver::executeLater. Restricted statements run at once.
    bool executeLater(const QString &sql, Error *error);
    // See Driver::executeIgnoringFailure. Restricted statements run at once.
    void executeIgnoringFailure(const QString &sql, const std::vector<Value> &params);
    // See Driver::readAfterTransaction; empty to stop.
    void readAfterTransaction(const QString &sql);

    bool tables(RowSet *out, Error *error);
    bool primaryKey(const QString &table, QStringList *columns, Error *error);
    // See Driver::generatedColumns.
    bool generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error);
    // See Driver::filledColumns.
    bool filledColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error);
    // Statements that run on a thread inside a restricted StatementAccessScope
    // follow the policy (see AccessPolicy); without a policy every statement
    // runs with the connection's full rights. Kept across re-opening.
    bool setAccessPolicy(std::shared_ptr<const AccessPolicy> policy, Error *error);
    // Every statement ends with an error once it has run this long; 0: never.
    // Kept across re-opening.
    bool setStatementTimeout(int milliseconds, Error *error);
    // The longest text or blob one value may grow to (SQLite); 0: the engine's
    // own. Kept across re-opening.
    bool setValueLimit(int64_t bytes, Error *error);

    // From any thread: stops the statement running now (see Driver::interrupt).
    // A thread whose request time is up (platform::RequestDeadlineScope) has
    // every statement refused anyway, and its failures say why. The statement
    // that ends a transaction is never stopped: a rollback always ends it.
    void interrupt();
    // From any thread, for a request given up: the engine's session is ended
    // from outside as soon as the engine lets it (PostgreSQL ends the backend,
    // SQLite rolls the transaction back between two calls of the request's
    // thread), and its locks go with it; the connection opens again at its
    // next statement.
    void terminate();
    // Between two requests of different users: see Driver::resetSession. A
    // transaction the calling thread left open is rolled back first, and so
    // is one the engine holds that no level of this connection stands for.
    bool resetSession(Error *error);

    QString quoteIdentifier(const QString &name) const;
    QString placeholder(int n) const;

    // The pause after the first failed attempt to open a broken connection
    // again, doubled after each further one up to the longest.
    static constexpr std::chrono::milliseconds kFirstRetryPause{250};
    static constexpr std::chrono::milliseconds kLongestRetryPause{4000};

private:
    bool closedError(Error *error) const;
    bool endTrans(bool commit, Error *error);
    // Runs the statement that ends (a level of) the transaction, past the
    // request's time and shielded from interrupt().
    bool runEnding(const QString &sql, Error *error, bool *stored = nullptr);
    // Rolls the engine's transaction back whole; when even that fails (a
    // broken connection), the engine connection is closed, which undoes it,
    // and opened again at the next statement.
    void rollBackEngine();
    // Every level the calling thread left open, rolled back.
    void abandonTransaction();
    std::unique_ptr<Driver> openDriver(Error *error) const;
    // Whether the driver can take a statement: a broken connection is opened
    // again first when no transaction holds it and its pause is over; false
    // with the reason when it cannot.
    bool ready(Error *error);
    // After a statement: a failure that broke the connection is said as such.
    bool checked(bool ok, Error *error);
    void setDriver(std::unique_ptr<Driver> driver);

    mutable std::recursive_mutex guard_;
    // Guards the driver's replacement against interrupt(), which never takes
    // guard_, and `ending_`: while a transaction ends, no interrupt reaches it.
    std::mutex interruptGuard_;
    bool ending_ = false;
    std::unique_ptr<Driver> driver_;
    ConnectionParams params_;
    bool broken_ = false;
    int failedReopens_ = 0;
    std::chrono::steady_clock::time_point nextReopen_;
    QString reopenFailure_;
    Engine engine_ = Engine::None;
    std::shared_ptr<const AccessPolicy> policy_;
    int statementTimeoutMs_ = 0;
    int64_t valueLimit_ = 0;
    int depth_ = 0;
    std::thread::id owner_;
};

} // namespace platform::db
