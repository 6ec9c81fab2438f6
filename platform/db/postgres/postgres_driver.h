#pragma once

// The PostgreSQL driver's class, for its own source files only: the rest of
// the program makes one with makePostgresDriver (driver.h).

#include "platform/db/driver.h"
#include "platform/db/postgres/postgres_column_origins.h"
#include "platform/db/postgres/postgres_session.h"
#include "platform/db/postgres/postgres_statement.h"
#include "platform/db/table_facts.h"

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace platform::db::postgres {

inline const QString kSource = QStringLiteral("PostgreSQL");

// Inside a transaction a statement runs after this savepoint, so that its
// failure undoes only itself.
inline const QByteArray kSavepoint = "savepoint vesk_statement";
inline const QByteArray kRelease = "release savepoint vesk_statement";
inline const QByteArray kUndo = "rollback to savepoint vesk_statement; release savepoint vesk_statement";
// The transaction control sent again and again in pipelines goes prepared too:
// a statement that names no table's columns has no plan to go stale, and the
// server parses it once per session.
inline const PipelineStep kBeginStep{"begin", nullptr, false, true};
inline const PipelineStep kSavepointStep{kSavepoint, nullptr, false, true};
inline const PipelineStep kReleaseStep{kRelease, nullptr, false, true};
// One row when the transaction stored something: it changed rows, of a
// business table or of the catalogue (a schema change). A transaction number
// alone is no write: txid_current() or a row lock takes one too. Where the
// engine counts no rows changed (track_counts off) the number decides.
// The counts a session reads hold those of its earlier transactions too until
// it hands them to the statistics, which it does between transactions at most
// once a second; every transaction the driver begins asks for that hand-over
// at its end (kFlushCounts), so the counts the check reads are the
// transaction's own.
inline const QByteArray kWroteCheck =
    "select where case when pg_current_xact_id_if_assigned() is null then false "
    "when current_setting('track_counts') <> 'on' then true "
    "else exists(select from pg_catalog.pg_class where relkind in ('r', 'm') "
    "and pg_catalog.pg_stat_get_xact_tuples_inserted(oid) + pg_catalog.pg_stat_get_xact_tuples_updated(oid) "
    "+ pg_catalog.pg_stat_get_xact_tuples_deleted(oid) > 0) end";
// The check as a step of a pipeline: it is sent again and again, so it is
// prepared once.
inline const PipelineStep kWroteCheckStep{kWroteCheck, nullptr, false, true};

// Asks the session to hand its row counts to the statistics as soon as its
// transaction ends: the next transaction's counts start from nothing.
inline const QByteArray kFlushCounts = "select pg_catalog.pg_stat_force_next_flush()";
inline const PipelineStep kFlushCountsStep{kFlushCounts, nullptr, false, true};

// A transaction the connection begins itself holds one lock of the database's
// from its first statement to its end, so that the transactions of the
// connections to one database never interleave (an automatic number, a total
// read and written inside one would miss another's row), as SQLite's BEGIN
// IMMEDIATE queues them on the file. The lock is a table's, in a schema of the
// connection's own login that no other login is given anything of: a session
// of the restricted login has no privilege to take it (nor any lock that would
// stand in its way), so only the server's own sessions hold it. It waits for
// the lock as every statement of the session waits for one (lock_timeout,
// 10 s, set as the session opens), and fails then.
// The steps go after the BEGIN.
inline const QByteArray kWritersLockTable = "vesk_private.writers";
inline const QByteArray kWriteLockSteps[] = {
    kFlushCounts,
    "lock table " + kWritersLockTable + " in exclusive mode",
};
// The BEGIN with those steps, as one text.
inline const QByteArray kBeginWithWriteLock = "begin; " + kWriteLockSteps[0] + "; " + kWriteLockSteps[1];
// A session of the restricted login begins without the lock: the connection's
// own session holds it beside that transaction (Connection).
inline const QByteArray kBeginWithoutLock = "begin; " + kFlushCounts;

// Made when missing as the connection's own session opens, by the database's
// owner (the server's login) alone: the schema and the table of the writers'
// lock, which it then owns; another login's (a superuser's, say) would leave
// the owner without them.
inline const QByteArray kEnsureWritersLock =
    "do $$begin if to_regclass('" + kWritersLockTable + "') is null and current_user = "
    "(select pg_get_userbyid(datdba) from pg_database where datname = current_database()) then "
    "if to_regnamespace('vesk_private') is null then create schema vesk_private; end if; "
    "create table " + kWritersLockTable + "(); end if; "
    "exception when duplicate_schema or duplicate_table or unique_violation or insufficient_privilege then null; end$$";

// Whether a statement that succeeded outside a transaction wrote, as its
// command tag says (postgres_driver.cpp).
bool writtenAsTagged(const PGresult *result);

class PostgresDriver final : public Driver {
public:
    ~PostgresDriver() override { close(); }

    Engine engine() const override { return Engine::Postgres; }
    bool open(const ConnectionParams &params, Error *error) override;
    void close() override;
    bool isOpen() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    bool execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                 int64_t *affected, Error *error) override;
    bool executeLater(const QString &sql, Error *error) override;
    void executeIgnoringFailure(const QString &sql, const std::vector<Value> &params) override;
    void readAfterTransaction(const QString &sql) override;
    bool readAtTransactionStart(const std::vector<QString> &queries) override;
    std::vector<BatchQuery> takeTransactionStartReads() override;
    void executeBatch(std::vector<BatchQuery> &queries) override;
    bool describe(const QString &sql, RowSet *columns, Error *error) override;
    bool tables(RowSet *out, Error *error) override;
    bool primaryKey(const QString &table, QStringList *columns, Error *error) override;
    bool generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error) override;
    bool filledColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error) override;
    QString quoteIdentifier(const QString &name) const override;
    QString passwordVerifier(const QString &user, const QString &password) override;
    QString placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }
    // A session of the restricted login is restricted as a whole, by what its
    // login may do: nothing to set per statement.
    bool setAccessPolicy(std::shared_ptr<const AccessPolicy>, Error *) override { return true; }
    void setRestricted(bool) override {}
    bool holdWritersLock(Error *error) override;
    bool setStatementTimeout(int milliseconds, Error *error) override;
    // A statement that commits by itself is not cancelled half-way: what it
    // committed before the cancel would stay, its request told "stopped".
    void interrupt() override
    {
        if (!committingAlone_.load())
            canceller_.cancel();
    }
    void terminate() override { canceller_.terminate(); }
    bool resetSession(Error *error) override;
    bool inTransaction() const override;
    bool takeStoredWrite() override { return std::exchange(stored_, false); }

private:
    // Learns a table's columns and which of them the engine fills, unless
    // known and covering `seen`.
    bool learnColumns(const QString &table, const QStringList &seen, Error *error);
    // Where the steps that open a statement's pipeline lie: a BEGIN that
    // waits, the held statements and the statement's savepoint; `count` steps
    // in all.
    struct Opening {
        size_t count = 0;
        size_t heldFrom = 0, heldTo = 0; // the held statements' steps
        size_t readsFrom = 0, readsTo = 0; // the reads at the transaction's start
        bool held = false;
        bool begins = false; // the BEGIN (and the writers' lock) go first
    };

    static bool succeeded(const ResultPtr &result)
    {
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY;
    }

    static bool transactionWrote(const ResultPtr &check);

    // In postgres_own_transactions.cpp: statements outside a transaction.
    // How a transaction the driver runs a statement in ended (ownEnding).
    struct CommitMark {
        bool wrote = false;   // the check said it wrote
        bool marked = false;  // its commit was marked as under way
        bool stopped = false; // the request's time was up: rolled back instead
    };
    // Whether such a transaction's end waits for its results (a second
    // round trip): where a request's rows are measured or its time limited.
    bool decidesEnding() const;
    static PipelineEnding ownEnding(size_t from, size_t check, CommitMark *mark);
    bool endedOwn(ResultPtr &end, const CommitMark &mark, bool statementsOk, Error *error);
    bool outside(const QString &sql, const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                 bool *producedRows, int64_t *affected, Error *error);
    bool alone(const QByteArray &text, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
               int64_t *affected, Error *error, QByteArray *failedState = nullptr);
    bool simpleAlone(const QByteArray &text, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                     int64_t *affected, Error *error, int statements);
    void batchAlone(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts);
    void readsAlone(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts);
    // Reads asked for at the next transaction's start, not sent yet.
    bool startReadsWaiting() const;

    static bool failWith(const Error &reason, Error *error)
    {
        if (error)
            *error = reason;
        return false;
    }

    bool connectionFailed(Error *error) const;
    // Whether rows are read as they come (platform::requestMemoryMeasured).
    bool streaming() const;
    // What stops the statement running now, for rows that are refused.
    std::function<void()> cancelling();
    PGresult *run(const QByteArray &text, const std::vector<Value> &params);
    bool command(const char *sql, Error *error);
    bool handle(ResultPtr &result, RowSet *rows, bool *producedRows, int64_t *affected, Error *error);
    void forgetTaggedWrite();

    // In postgres_driver_pipelines.cpp.
    void batchInTransaction(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts);
    void pipeline(const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results,
                  const PipelineEnding *ending = nullptr);
    void sendIgnored();
    bool flushBegin(Error *error);
    Opening openPipeline(std::vector<PipelineStep> *steps, bool savepoint);
    bool opened(const Opening &o, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> &results,
                Error *error);
    bool sendHeld(Error *error);
    bool transactionControl(const QByteArray &text, Error *error);
    bool readsAfter() const;
    bool commitInPipeline(const QByteArray &text, Error *error);
    ResultPtr takeAfterRead(const QByteArray &text, const std::vector<Value> &params);
    bool unguardedInPipeline(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                             bool *producedRows, int64_t *affected, Error *error);
    bool guardedInPipeline(const QByteArray &text, const std::vector<Value> &params, bool mayHoldMore, RowSet *rows,
                           bool *producedRows, int64_t *affected, Error *error, bool again = false);
    // The BEGIN this session's transactions start with.
    const QByteArray &beginText() const { return restrictedSession_ ? kBeginWithoutLock : kBeginWithWriteLock; }

    PGconn *conn_ = nullptr;
    bool streams_ = false; // results may carry rows read as they come
    ColumnOrigins origins_;
    TableFacts facts_;
    PreparedStatements prepared_;
    bool beginPending_ = false; // BEGIN goes with the transaction's first statement
    bool stored_ = false; // see takeStoredWrite
    std::atomic<bool> committingAlone_{false}; // see interrupt
    // A statement of the open transaction changed rows, as its tag says, and
    // nothing of the transaction was rolled back since: its commit stores
    // something, and is sent without the check (which reads every table's
    // counts, a cost that grows with the schema).
    bool taggedWrite_ = false;
    bool partlyUndone_ = false;
    // Logged in as the restricted login (ConnectionParams::restrictedSession).
    bool restrictedSession_ = false;
    int timeoutMs_ = 0;
    Canceller canceller_;
    // Statements whose failure ends the transaction, sent with the next one.
    std::vector<QByteArray> held_;
    // Why the transaction failed at a statement without a savepoint: every
    // statement but a rollback fails with it until a rollback undoes it.
    std::optional<Error> failed_;
    // A statement whose failure is ignored, held for the COMMIT.
    struct Ignored {
        QByteArray text;
        std::vector<Value> params;
    };
    std::optional<Ignored> ignored_;
    // The query a transaction's end brings along, for the thread that asked.
    struct AfterRead {
        QByteArray text;
        std::thread::id thread;
        ResultPtr result;
    } afterRead_;
    // Reads the next transaction's start brings along (readAtTransactionStart):
    // asked for, then sent (`sent`), their results kept until taken.
    struct StartReads {
        std::vector<QByteArray> texts;
        std::vector<bool> failed; // beside each result: it ran and failed
        std::thread::id thread;
        bool sent = false;
        std::vector<ResultPtr> results;
    } startReads_;
};

} // namespace platform::db::postgres
