#include "platform/db/driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/schema_generation.h"
#include "platform/db/sqlite/sqlite_authorizer.h"
#include "platform/db/sqlite/sqlite_format_functions.h"
#include "platform/db/sqlite/sqlite_heap.h"
#include "platform/db/sqlite/sqlite_measure_functions.h"
#include "platform/db/sqlite/sqlite_pattern_functions.h"
#include "platform/db/sqlite/sqlite_rows.h"
#include "platform/db/sqlite/sqlite_search_functions.h"
#include "platform/db/sqlite/sqlite_statement_cache.h"
#include "platform/db/sqlite/sqlite_statement_facts.h"
#include "platform/db/sqlite/sqlite_trim_functions.h"
#include "platform/db/sqlite/sqlite_types.h"
#include "platform/db/sqlite/sqlite_value_bound.h"
#include "platform/db/table_facts.h"
#include "platform/request_deadline.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform::db {

namespace {

using namespace sqlite;

const QString kSource = QStringLiteral("SQLite");

// How long a statement waits for a lock another connection (another program on
// the same file) holds.
constexpr int kBusyTimeoutMs = 10000;

// Virtual machine steps between two looks at the statement time-out.
constexpr int kProgressSteps = 1000;

// The longest LIKE or GLOB pattern: the engine's default, and a restricted statement's.
constexpr int kPatternBytes = 50000;
constexpr int kRestrictedPatternBytes = 1000;

// Why a write is not committed: the file it went into is no longer the one at
// the path.
const QString kFileReplaced = QStringLiteral("数据库文件已被移走或替换,本次写入未保存");
const QString kEnded = QStringLiteral("与数据库的连接已断开");

class SqliteDriver final : public Driver {
public:
    ~SqliteDriver() override { close(); }

    Engine engine() const override { return Engine::Sqlite; }

    bool open(const ConnectionParams &params, Error *error) override
    {
        close();
        sqlite3 *db = nullptr;
        // No create flag: a missing file is a failure, as it is for a Jet file. The
        // connection's guard keeps the handle to one thread at a time; the
        // handle's own mutex lets terminate() in between that thread's calls.
        const int rc = sqlite3_open_v2(params.sqlitePath.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("内存不足");
            sqlite3_close(db);
            return fail(error, hr::kUnspecified, kSource,
                        QStringLiteral("不能打开数据库文件%1:%2").arg(params.sqlitePath, message));
        }
        db_ = db;
        sqlite3_busy_handler(db_, &SqliteDriver::busy, this);
        // A double-quoted word is a name, never a string: "nosuchcolumn" fails
        // instead of comparing equal to its own text.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_set_authorizer(db_, &SqliteDriver::authorize, this);
        sqlite3_progress_handler(db_, kProgressSteps, &SqliteDriver::progress, this);
        // Calls that look at no interrupt take time in proportion to their values.
        registerSearchFunctions(db_);
        registerTrimFunctions(db_);
        registerMeasureFunctions(db_);
        registerPatternFunctions(db_);
        registerFormatFunctions(db_, &restricted_);
        // Opening is lazy; reading the schema tells a database from any other file.
        if (!run("select count(*) from sqlite_master", error)) {
            if (error)
                error->description = QStringLiteral("'%1' is not a database: %2").arg(params.sqlitePath, error->description);
            close();
            return false;
        }
        return true;
    }

    void close() override
    {
        statements_.clear();
        afterRead_ = AfterRead();
        stored_ = false;
        if (db_) {
            std::lock_guard lock(interruptMutex_);
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        facts_.clear();
    }

    bool isOpen() const override { return db_ != nullptr; }

    bool inTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }

    bool takeStoredWrite() override { return std::exchange(stored_, false); }

    // The file was replaced, moved away or could not be read or written: a
    // connection keeps reading the old file's bytes, or refuses every write.
    bool connectionLost() const override
    {
        int moved = 0;
        return db_
               && (lost_ || ended_.load()
                   || (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved));
    }

    bool execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                 int64_t *affected, Error *error) override
    {
        if (producedRows)
            *producedRows = false;
        if (affected)
            *affected = 0;
        if (!db_)
            return objectClosed(error, QStringLiteral("ADODB.Connection"));
        if (ended_.load())
            return fail(error, hr::kUnspecified, kSource, kEnded);
        const QByteArray text = sql.toUtf8();
        if (takeAfterRead(text, params, rows, producedRows))
            return true;
        if (restricted_) {
            // What SQLite allocates for a restricted statement is its
            // request's memory, and ends with its time.
            const sqlite::HeapWatch heap;
            const bool ok = runText(text, params, rows, producedRows, affected, error);
            if (!ok && !heap.refusal().isEmpty())
                return fail(error, hr::kUnspecified, kSource, heap.refusal());
            return ok;
        }
        if (!readBeforeCommit(text, params))
            return runText(text, params, rows, producedRows, affected, error);
        const bool ok = runText(text, params, rows, producedRows, affected, error);
        if (!ok || !sqlite3_get_autocommit(db_))
            afterRead_.rows.reset();
        return ok;
    }

    // Runs each statement of the text; the values are bound to the first.
    bool runText(const QByteArray &text, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                 int64_t *affected, Error *error)
    {
        const char *const start = text.constData();
        const char *tail = start;
        const char *end = tail + text.size();
        bool first = true;
        denial_.clear();
        valueBound_ = 0;
        deadline_ = timeoutMs_ > 0 ? Clock::now() + std::chrono::milliseconds(timeoutMs_) : Clock::time_point::max();
        // The request's own time ends the statement too.
        deadline_ = std::min(deadline_, platform::requestDeadline());
        while (tail < end) {
            int steps = -1;
            sqlite3_stmt *st = tail == start ? statements_.find(text, restricted_, &steps) : nullptr;
            bool kept = st != nullptr;
            const char *next = end;
            if (!st) {
                uncacheable_ = false;
                const int rc = sqlite3_prepare_v3(db_, tail, int(end - tail), tail == start ? SQLITE_PREPARE_PERSISTENT : 0,
                                                  &st, &next);
                if (rc != SQLITE_OK)
                    return engineError(rc, error);
                if (st && restricted_)
                    steps = listedSteps(tail, int(next - tail));
                // A text of one statement is kept for the next time it is sent.
                if (st && tail == start && !uncacheable_ && isBlankText(next, end))
                    kept = statements_.add(text, restricted_, st, steps);
            }
            tail = next;
            if (!st)
                continue; // blanks or a comment
            Statement guard(st, kept);
            // A restricted caller runs one statement per call, whatever the text holds.
            if (restricted_ && !first)
                return fail(error, hr::kPermissionDenied, kSource, QStringLiteral("没有执行该语句的权限:一次只能执行一条语句"));
            valueBound_ = restricted_ ? RestrictedValueBytes(steps, sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1)) : 0;
            const ValueLengthScope bounded(db_, valueBound_);
            if (first && !bind(st, params, error))
                return false;
            first = false;
            // Every commit checks that the file written is still the one at the
            // path: a write into a file replaced (a restore, a copy put in its
            // place) or moved away while it ran would be acknowledged and lost.
            // A write outside a transaction gets one of its own for that.
            const QByteArray keyword = leadingKeyword(st);
            const bool inTransaction = !sqlite3_get_autocommit(db_);
            if (inTransaction && endsTransaction(keyword) && connectionLost())
                return fail(error, hr::kUnspecified, kSource, kFileReplaced);
            const bool readOnly = sqlite3_stmt_readonly(st);
            const bool ownTransaction = !inTransaction && !readOnly && !outsideTransactions(keyword);
            // A COMMIT sent as text stores what its transaction wrote, if it wrote.
            const bool endsWrites = inTransaction && endsTransaction(keyword)
                                    && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE;
            if (ownTransaction && !runOwn("begin immediate", error))
                return false;
            // A statement the engine commits by itself (VACUUM, a pragma that
            // writes) is a commit under way from its start.
            const bool commitsItself = !inTransaction && !readOnly && !ownTransaction && !controlsTransaction(keyword);
            if (commitsItself && !commitBegins(error))
                return false;
            const int64_t before = sqlite3_total_changes64(db_);
            bool ok = step(st, rows, producedRows, error);
            const bool changed = sqlite3_total_changes64(db_) != before;
            if (commitsItself)
                platform::noteRequestCommitEnds(ok);
            if (ownTransaction) {
                sqlite3_reset(st); // a statement under way keeps a commit from ending
                ok = endOwnTransaction(ok, changed || !changesRowsOnly(keyword), error);
            }
            if (!ok)
                return false;
            if (affected)
                *affected = changed ? sqlite3_changes64(db_) : 0;
            if (!readOnly)
                wrote_ = true;
            // What the engine says it wrote and committed: the rows an insert,
            // update or delete changed (its triggers' too), none when it
            // changed none; any other statement it does not call read-only
            // (the schema, a pragma's setting) once it ran.
            if (sqlite3_get_autocommit(db_)
                && (ownTransaction ? changed || !changesRowsOnly(keyword) : endsWrites || (!inTransaction && !readOnly)))
                stored_ = true;
        }
        return true;
    }

    // Runs one prepared statement to its end, its rows into `rows` when it has
    // columns and they are wanted.
    bool step(sqlite3_stmt *st, RowSet *rows, bool *producedRows, Error *error)
    {
        const int columns = sqlite3_column_count(st);
        if (columns > 0 && rows) {
            rows->clear();
            if (!fetch(st, rows, error))
                return false;
            if (producedRows)
                *producedRows = true;
            return true;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        return rc == SQLITE_DONE || engineError(rc, error);
    }

    // The driver's own transaction control around a statement, whoever sent it
    // and whatever time it has left: once begun, it is ended.
    bool runOwn(const char *sql, Error *error)
    {
        const bool restricted = std::exchange(restricted_, false);
        const Clock::time_point deadline = std::exchange(deadline_, Clock::time_point::max());
        const bool ok = run(sql, error);
        restricted_ = restricted;
        deadline_ = deadline;
        return ok;
    }

    // Commits the transaction begun for one statement when the statement ran
    // and the file is still the one at the path; otherwise rolls it back.
    // `writes`: the statement changed something, which the commit stores.
    bool endOwnTransaction(bool ok, bool writes, Error *error)
    {
        if (sqlite3_get_autocommit(db_))
            return ok; // the engine ended it with the statement's failure
        if (ok && connectionLost())
            ok = fail(error, hr::kUnspecified, kSource, kFileReplaced);
        if (ok && commitBegins(error)) {
            // The commit may take long (write-ahead logging's checkpoint runs
            // inside it): while it runs, the request is not given up.
            ok = runOwn("commit", error);
            platform::noteRequestCommitEnds(ok && writes);
            if (ok)
                return true;
        }
        Error ignored;
        runOwn("rollback", &ignored);
        return false;
    }

    // Every commit the driver makes itself is marked as begun before the
    // request's time is looked at, as the connection's own are: a request
    // given up before the mark commits nothing, and one whose commit has
    // begun is answered with what it stored. False (nothing marked) when the
    // request's time is up.
    static bool commitBegins(Error *error)
    {
        platform::noteRequestCommitBegins();
        if (!platform::requestTimeIsUp())
            return true;
        platform::noteRequestCommitEnds(false);
        return fail(error, hr::kTimeout, kSource,
                    QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs()));
    }

    // The queries in one read transaction: the file is locked and its state
    // checked once for them all, not once per query, and they all see the same
    // state of it.
    void executeBatch(std::vector<BatchQuery> &queries) override
    {
        Error ignored;
        if (!db_ || restricted_ || queries.size() < 2 || !sqlite3_get_autocommit(db_)
            || !runText("begin", {}, nullptr, nullptr, nullptr, &ignored)) {
            Driver::executeBatch(queries);
            return;
        }
        wrote_ = false;
        Driver::executeBatch(queries);
        if (sqlite3_get_autocommit(db_))
            return; // a failure ended the transaction; what ran after it ran on its own
        Error error;
        // A batch that wrote commits as any other write does.
        const bool writes = wrote_;
        if (!writes || commitBegins(&error)) {
            const bool committed = runText("commit", {}, nullptr, nullptr, nullptr, &error);
            if (writes)
                platform::noteRequestCommitEnds(committed);
            if (committed)
                return;
        }
        runText("rollback", {}, nullptr, nullptr, nullptr, &ignored);
        // Only a write can be lost with the transaction; queries read what they read.
        if (!wrote_)
            return;
        for (BatchQuery &q : queries) {
            if (q.ok) {
                q.ok = false;
                q.error = error;
            }
        }
    }

    // Run just before the COMMIT that ends the transaction: while this
    // connection holds the write lock nobody else changes the file, so what it
    // reads then is what the committed file holds.
    void readAfterTransaction(const QString &sql) override
    {
        afterRead_ = AfterRead();
        afterRead_.text = sql.toUtf8();
        afterRead_.thread = std::this_thread::get_id();
    }

    bool describe(const QString &sql, RowSet *columns, Error *error) override
    {
        columns->clear();
        if (!db_)
            return objectClosed(error, QStringLiteral("ADODB.Connection"));
        // A schema another connection changed is read again by a statement
        // that runs; the descriptions are then made against it.
        if (!runOwn("select 1 from sqlite_master limit 0", error))
            return false;
        const QByteArray text = sql.toUtf8();
        const char *tail = text.constData();
        const char *const end = tail + text.size();
        denial_.clear();
        describing_ = true;
        bool ok = true;
        while (tail < end) {
            sqlite3_stmt *st = nullptr;
            const char *next = end;
            const int rc = sqlite3_prepare_v3(db_, tail, int(end - tail), 0, &st, &next);
            if (rc != SQLITE_OK) {
                ok = engineError(rc, error);
                break;
            }
            tail = next;
            if (!st)
                continue; // blanks or a comment
            if (sqlite3_column_count(st) > 0) {
                // A computed column has no declared type: the engine tells it
                // by the first row of a statement that writes nothing, as a run
                // of it would.
                RowSet described;
                const std::vector<int> inferred = describeColumns(st, &described);
                settleDescribedColumns(st, &described, inferred, sqlite3_stmt_readonly(st) != 0);
                *columns = std::move(described);
            }
            sqlite3_finalize(st);
        }
        describing_ = false;
        return ok;
    }

    bool tables(RowSet *out, Error *error) override
    {
        RowSet master;
        bool produced = false;
        if (!execute(QStringLiteral("select name, type from sqlite_master where type in ('table','view') order by name"),
                     {}, &master, &produced, nullptr, error))
            return false;
        out->clear();
        for (const char *name : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}) {
            Column c;
            c.name = QLatin1String(name);
            c.type = ado::adVarWChar;
            c.definedSize = 128;
            c.attributes = columnAttributes(c.type, false);
            out->columns.push_back(c);
        }
        for (int64_t r = 0; r < master.rowCount(); ++r) {
            const QString name = master.value(r, 0).text();
            QString type = master.value(r, 1).text() == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
            if (name.startsWith(QLatin1String("sqlite_")))
                type = QStringLiteral("SYSTEM TABLE");
            const Value row[] = {Value::null(), Value::null(), Value::fromText(name), Value::fromText(type)};
            out->appendRow(row);
        }
        return true;
    }

    bool primaryKey(const QString &table, QStringList *columns, Error *error) override
    {
        if (!learnColumns(table, error))
            return false;
        *columns = facts_.of(table).key;
        return true;
    }

    bool generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error) override
    {
        return learnedColumns(table, seen, &TableFacts::Facts::generated, columns, error);
    }

    bool filledColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error) override
    {
        return learnedColumns(table, seen, &TableFacts::Facts::filled, columns, error);
    }

    QString quoteIdentifier(const QString &name) const override
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }

    QString placeholder(int) const override { return QStringLiteral("?"); }

    bool setAccessPolicy(std::shared_ptr<const AccessPolicy> policy, Error *) override
    {
        // Restricted statements were judged with the old policy.
        statements_.clear();
        policy_ = std::move(policy);
        return true;
    }

    void setRestricted(bool restricted) override
    {
        const bool now = restricted && policy_;
        if (db_ && std::exchange(restricted_, false) != now)
            keepTemporaryDataInMemory(db_, now); // the driver's own pragma, no restricted one
        restricted_ = now;
        // LIKE and GLOB take time in proportion to the value times the
        // pattern, inside one call that looks at no interrupt: a restricted
        // statement's patterns are kept short.
        if (db_)
            sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, restricted_ ? kRestrictedPatternBytes : kPatternBytes);
    }

    bool setStatementTimeout(int milliseconds, Error *) override
    {
        timeoutMs_ = milliseconds;
        return true;
    }

    bool setValueLimit(int64_t bytes, Error *) override
    {
        if (db_) {
            // The engine's own limit is the highest it takes.
            const int engineMost = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1);
            sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, bytes > 0 && bytes < engineMost ? int(bytes) : engineMost);
        }
        return true;
    }

    void interrupt() override
    {
        std::lock_guard lock(interruptMutex_);
        if (db_)
            sqlite3_interrupt(db_);
    }

    // Ends the session of a request given up while it holds its transaction
    // (in memory, between statements): the file's write lock goes now, not when
    // its thread comes back. The call under way is interrupted; the handle's
    // mutex keeps that thread out while its statements are reset and the
    // transaction rolled back. Later statements fail, as on a lost file.
    void terminate() override
    {
        std::lock_guard lock(interruptMutex_);
        if (!db_)
            return;
        ended_ = true;
        sqlite3_interrupt(db_);
        sqlite3_mutex *const mutex = sqlite3_db_mutex(db_);
        if (!mutex)
            return; // an engine built without mutexes: the thread's own rollback ends it
        sqlite3_mutex_enter(mutex);
        // Its thread's deadline and restrictions are no longer this call's.
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        for (sqlite3_stmt *st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st)) {
            if (sqlite3_stmt_busy(st))
                sqlite3_reset(st);
        }
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        sqlite3_mutex_leave(mutex);
    }

private:
    using Clock = std::chrono::steady_clock;

    // Waits for another connection's lock: in short steps, since connections
    // of one pool take turns quickly (SQLite's own handler sleeps up to 100 ms
    // a step and leaves the file idle meanwhile), up to kBusyTimeoutMs.
    static int busy(void *self, int attempt)
    {
        auto *d = static_cast<SqliteDriver *>(self);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0)
            d->busySince_ = now;
        if (now - d->busySince_ >= std::chrono::milliseconds(kBusyTimeoutMs) || now >= d->deadline_ || d->ended_.load())
            return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(attempt < 10 ? 100 : attempt < 100 ? 500 : 2000));
        return 1;
    }

    // Consulted while a statement is prepared (see authorizeAction).
    static int authorize(void *self, int action, const char *a, const char *b, const char *, const char *)
    {
        auto *d = static_cast<SqliteDriver *>(self);
        Authorization asked;
        asked.policy = d->restricted_ ? d->policy_.get() : nullptr;
        asked.describing = d->describing_;
        const int answer = authorizeAction(asked, action, a, b);
        d->uncacheable_ = d->uncacheable_ || asked.uncacheable;
        if (answer == SQLITE_DENY && d->denial_.isEmpty())
            d->denial_ = asked.denial;
        return answer;
    }

    // A table's columns, key and rowid alias (the one primary key column,
    // declared INTEGER), asked once and kept.
    // One list of what is learned about a table's columns, learned again when
    // `seen` names a column the table did not have then.
    bool learnedColumns(const QString &table, const QStringList &seen, QStringList TableFacts::Facts::*list,
                        QStringList *columns, Error *error)
    {
        if (!columnsCover(facts_.of(table).columns, seen))
            facts_.of(table).columnsKnown = false;
        if (!learnColumns(table, error))
            return false;
        *columns = facts_.of(table).*list;
        return true;
    }

    bool learnColumns(const QString &table, Error *error)
    {
        if (facts_.of(table).columnsKnown)
            return true;
        RowSet info;
        if (!execute(QStringLiteral("select name, type, pk, dflt_value is not null from pragma_table_info(?) order by pk"),
                     {Value::fromText(table)}, &info, nullptr, nullptr, error))
            return false;
        TableFacts::Facts &facts = facts_.of(table);
        facts.columns.clear();
        facts.key.clear();
        facts.generated.clear();
        facts.filled.clear();
        for (int64_t r = 0; r < info.rowCount(); ++r) {
            facts.columns.append(info.value(r, 0).text().toLower());
            if (info.value(r, 2).integer() > 0)
                facts.key.append(info.value(r, 0).text());
        }
        if (facts.key.size() == 1) {
            for (int64_t r = 0; r < info.rowCount(); ++r) {
                if (info.value(r, 2).integer() > 0
                    && info.value(r, 1).text().compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                    facts.generated.append(info.value(r, 0).text().toLower());
            }
        }
        facts.filled = facts.generated;
        for (int64_t r = 0; r < info.rowCount(); ++r) {
            if (info.value(r, 3).integer() != 0 && !facts.filled.contains(info.value(r, 0).text().toLower()))
                facts.filled.append(info.value(r, 0).text().toLower());
        }
        facts.columnsKnown = true;
        facts.keyKnown = true;
        return true;
    }

    // A non-zero answer interrupts the statement.
    static int progress(void *self)
    {
        auto *d = static_cast<SqliteDriver *>(self);
        // A statement refused its request's memory stops too: the engine
        // goes on after a value it could not make.
        if (d->restricted_ && sqlite::heapRefused())
            return 1;
        return d->deadline_ != Clock::time_point::max() && Clock::now() > d->deadline_ ? 1 : 0;
    }

    // A kept statement is reset (its read or write lock released) and unbound
    // for the next caller; any other is finalized.
    struct Statement {
        Statement(sqlite3_stmt *s, bool kept) : st(s), kept(kept) {}
        ~Statement()
        {
            if (!kept) {
                sqlite3_finalize(st);
                return;
            }
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        sqlite3_stmt *st;
        bool kept;
    };

    static bool isCommit(const QByteArray &text) { return text.trimmed().compare("commit", Qt::CaseInsensitive) == 0; }

    // The after-transaction query, read inside the transaction just before
    // this COMMIT, when the transaction holds the write lock (no other
    // connection commits meanwhile, with or without write-ahead logging); kept
    // only when the COMMIT succeeds. False when this is no such COMMIT.
    bool readBeforeCommit(const QByteArray &text, const std::vector<Value> &params)
    {
        if (afterRead_.text.isEmpty() || afterRead_.thread != std::this_thread::get_id() || restricted_
            || !params.empty() || !isCommit(text) || sqlite3_txn_state(db_, "main") != SQLITE_TXN_WRITE)
            return false;
        RowSet rows;
        bool produced = false;
        Error ignored;
        afterRead_.rows.reset();
        if (runText(afterRead_.text, {}, &rows, &produced, nullptr, &ignored) && produced)
            afterRead_.rows = std::move(rows);
        return true;
    }

    // The rows read before the last COMMIT, when this statement is that query
    // and nothing ran in between; any other statement drops them.
    bool takeAfterRead(const QByteArray &text, const std::vector<Value> &params, RowSet *rows, bool *producedRows)
    {
        std::optional<RowSet> kept = std::move(afterRead_.rows);
        afterRead_.rows.reset();
        if (!kept || !rows || text != afterRead_.text || !params.empty() || restricted_
            || afterRead_.thread != std::this_thread::get_id() || !sqlite3_get_autocommit(db_))
            return false;
        *rows = std::move(*kept);
        if (producedRows)
            *producedRows = true;
        return true;
    }

    bool run(const char *sql, Error *error)
    {
        if (ended_.load())
            return fail(error, hr::kUnspecified, kSource, kEnded);
        char *message = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        if (rc == SQLITE_OK)
            return true;
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return fail(error, codeForSqlite(rc, text), kSource, engineMessage(rc, text));
    }

    bool engineError(int rc, Error *error)
    {
        // A denied function fails its statement as an error, not as SQLITE_AUTH.
        if (!denial_.isEmpty()
            && ((rc & 0xff) == SQLITE_AUTH || qstrncmp(sqlite3_errmsg(db_), "not authorized", 14) == 0))
            return fail(error, hr::kPermissionDenied, kSource, QStringLiteral("没有执行该语句的权限:") + denial_);
        if ((rc & 0xff) == SQLITE_TOOBIG && restricted_ && valueBound_ > 0)
            return fail(error, hr::kUnspecified, kSource, QStringLiteral("值太长:这条语句中一个值最多%1字节").arg(valueBound_));
        if ((rc & 0xff) == SQLITE_INTERRUPT && timeoutMs_ > 0 && Clock::now() > deadline_)
            return fail(error, hr::kTimeout, kSource,
                        QStringLiteral("语句执行超过%1毫秒,已停止").arg(timeoutMs_));
        const int extended = sqlite3_extended_errcode(db_);
        const int primary = extended & 0xff;
        if (primary == SQLITE_IOERR || primary == SQLITE_NOTADB || extended == SQLITE_READONLY_DBMOVED)
            lost_ = true;
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        return fail(error, codeForSqlite(rc, message), kSource, engineMessage(extended, message));
    }

    // The steps of a restricted statement's program, listed without the
    // side effects of preparing it (a schema change noted).
    int listedSteps(const char *sql, int bytes)
    {
        const bool describing = std::exchange(describing_, true);
        const int steps = ProgramSteps(db_, sql, bytes);
        describing_ = describing;
        return steps;
    }

    bool bind(sqlite3_stmt *st, const std::vector<Value> &params, Error *error)
    {
        const int rc = bindValues(st, params);
        return rc == SQLITE_OK || engineError(rc, error);
    }

    bool fetch(sqlite3_stmt *st, RowSet *rows, Error *error)
    {
        QString refusal;
        const int rc = fetchRows(st, rows, &refusal);
        if (rc == kRowsRefused)
            return fail(error, hr::kUnspecified, kSource, refusal);
        return rc == SQLITE_DONE || engineError(rc, error);
    }

    struct AfterRead {
        QByteArray text;
        std::thread::id thread;
        std::optional<RowSet> rows;
    };

    sqlite3 *db_ = nullptr;
    sqlite::StatementCache statements_;
    bool uncacheable_ = false; // the statement being prepared must not be kept
    bool wrote_ = false;       // a statement since the flag was cleared was not read-only
    bool stored_ = false;      // see takeStoredWrite
    bool lost_ = false;        // the file failed to read or write (see connectionLost)
    AfterRead afterRead_;
    std::chrono::steady_clock::time_point busySince_;
    TableFacts facts_;
    std::shared_ptr<const AccessPolicy> policy_;
    bool restricted_ = false;
    bool describing_ = false; // statements are prepared only, to be described
    int64_t valueBound_ = 0;  // a restricted statement's longest value (see sqlite_value_bound.h)
    QString denial_;
    int timeoutMs_ = 0;
    Clock::time_point deadline_ = Clock::time_point::max();
    // Keeps the handle open while another thread interrupts it.
    std::mutex interruptMutex_;
    std::atomic<bool> ended_{false}; // see terminate()
};

} // namespace

std::unique_ptr<Driver> makeSqliteDriver()
{
    return std::make_unique<SqliteDriver>();
}

} // namespace platform::db
