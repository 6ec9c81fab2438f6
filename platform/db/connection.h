#pragma once

#include "platform/db/driver.h"
#include "platform/db/error.h"
#include "platform/db/init_string.h"
#include "platform/db/row_set.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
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
//
// With an access policy, restricted statements run on an engine session of
// their own, which reaches no more than the policy lets it: on SQLite a
// connection to the same file with the authorizer and without the
// connection's own attachments (see setSessionSetup), on PostgreSQL a
// connection logged in as the policy's restricted login. A transaction begun
// by a restricted caller runs there whole, the executor's own statements in it
// too (with the authorizer off on SQLite, with that login's privileges on
// PostgreSQL); on PostgreSQL the connection's own session holds the writers'
// lock beside it meanwhile, and runs the Bookkeeping statements of that
// transaction, committed right after it. A restricted statement inside a
// transaction of the connection's own is refused.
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
    // See Driver::readAtTransactionStart, on the connection's own session;
    // false outside full access and while a transaction is open.
    bool readAtTransactionStart(const std::vector<QString> &queries);
    // See Driver::takeTransactionStartReads.
    std::vector<BatchQuery> takeTransactionStartReads();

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
    // Run on the connection's own session each time it opens (now, when it is
    // open), never on a restricted one: what only the connection's own
    // statements may reach (an attached file). Kept across re-opening; a
    // failure fails the opening.
    using SessionSetup = std::function<bool(Driver &driver, Error *error)>;
    bool setSessionSetup(SessionSetup setup, Error *error);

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
    // See Driver::passwordVerifier; from the connection's own session.
    QString passwordVerifier(const QString &user, const QString &password);

    // The pause after the first failed attempt to open a broken connection
    // again, doubled after each further one up to the longest.
    static constexpr std::chrono::milliseconds kFirstRetryPause{250};
    static constexpr std::chrono::milliseconds kLongestRetryPause{4000};

private:
    // One engine session and what is known of its breaks.
    struct Session {
        std::unique_ptr<Driver> driver;
        bool broken = false;
        int failedReopens = 0;
        std::chrono::steady_clock::time_point nextReopen;
        QString reopenFailure;
    };

    bool closedError(Error *error) const;
    bool endTrans(bool commit, Error *error);
    // Where a statement of that access runs now; null (with the reason) when
    // it may not run. *restricted: whether it runs restricted.
    Session *route(StatementAccess access, bool *restricted, Error *error);
    Session &transactionSession() { return restrictedTransaction_ ? restricted_ : own_; }
    // Runs the statement that ends (a level of) the transaction, past the
    // request's time and shielded from interrupt().
    bool runEnding(Session &session, const QString &sql, Error *error, bool *stored = nullptr);
    // Ends the transaction of the connection's own session that held the
    // writers' lock beside a restricted one: committed when `commit`.
    bool endHeldLock(bool commit, bool *stored);
    // Rolls the engine's transaction back whole; when even that fails (a
    // broken connection), the engine connection is closed, which undoes it,
    // and opened again at the next statement.
    void rollBackEngine(Session &session);
    // Every level the calling thread left open, rolled back.
    void abandonTransaction();
    std::unique_ptr<Driver> openDriver(bool restricted, Error *error) const;
    // Whether the session can take a statement: a broken one (or a restricted
    // one not opened yet) is opened first when no transaction holds it and its
    // pause is over; false with the reason when it cannot.
    bool ready(Session &session, Error *error);
    // After a statement: a failure that broke the session is said as such.
    bool checked(Session &session, bool ok, Error *error);
    void setDriver(Session &session, std::unique_ptr<Driver> driver);
    bool isRestrictedSession(const Session &session) const { return &session == &restricted_; }

    mutable std::recursive_mutex guard_;
    // Guards the drivers' replacement against interrupt(), which never takes
    // guard_, and `ending_`: while a transaction ends, no interrupt reaches it.
    std::mutex interruptGuard_;
    bool ending_ = false;
    Session own_;
    Session restricted_;
    ConnectionParams params_;
    Engine engine_ = Engine::None;
    std::shared_ptr<const AccessPolicy> policy_;
    SessionSetup sessionSetup_;
    int statementTimeoutMs_ = 0;
    int64_t valueLimit_ = 0;
    int depth_ = 0;
    std::thread::id owner_;
    bool restrictedTransaction_ = false; // the open transaction is the restricted session's
    bool holdsWritersLock_ = false;      // the own session's transaction beside it holds the lock
};

} // namespace platform::db
