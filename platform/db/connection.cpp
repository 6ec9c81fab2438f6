#include "platform/db/connection.h"

#include "platform/db/ado_types.h"
#include "platform/db/statement_screen.h"
#include "platform/request_deadline.h"

#include <QStringList>

#include <algorithm>

namespace platform::db {

namespace {
const QString kConnectionSource = QStringLiteral("ADODB.Connection");
const QString kBroken = QStringLiteral("与数据库的连接已断开");

// A request whose time is up runs no further statement.
bool requestTimeIsUp(Error *error)
{
    if (!platform::requestTimeIsUp())
        return false;
    fail(error, hr::kTimeout, kConnectionSource,
         QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs()));
    return true;
}

// What the driver's statements stored outside a transaction counts as the
// request's commit: its reply then says its result, whenever it comes.
void noteStoredWrite(Driver &driver)
{
    if (!driver.takeStoredWrite())
        return;
    platform::noteRequestCommitBegins();
    platform::noteRequestCommitEnds(true);
}

// A statement that failed because the request's time ran out (interrupted,
// or cut short by the engine) says so.
bool failedWithRequest(bool ok, Error *error)
{
    if (!ok)
        requestTimeIsUp(error);
    return ok;
}
// A statement sent as text never controls the transaction: the connection
// begins and ends its transactions itself (beginTrans, commitTrans). Such a
// statement would commit a transaction under its caller's feet, or leave one
// open past its request, inside which every later save fails.
bool controlsTransactionRefused(const QString &sql, Engine engine, Error *error)
{
    if (!controlsTransaction(sql, engine == Engine::Postgres))
        return false;
    fail(error, hr::kNotSupported, kConnectionSource,
         QStringLiteral("不能执行事务控制语句(BEGIN、COMMIT、ROLLBACK、SAVEPOINT等):事务由程序开始和结束"));
    return true;
}

// The screen's refusal; a screen cut short by the request's time says that.
bool refused(const QString &refusal, Error *error)
{
    if (requestTimeIsUp(error))
        return false;
    return fail(error, hr::kPermissionDenied, kConnectionSource, QStringLiteral("没有执行该语句的权限:") + refusal);
}
} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

std::unique_ptr<Driver> Connection::openDriver(Error *error) const
{
    std::unique_ptr<Driver> driver = params_.engine == Engine::Sqlite ? makeSqliteDriver() : makePostgresDriver();
    if (!driver->open(params_, error))
        return nullptr;
    if ((policy_ && !driver->setAccessPolicy(policy_, error))
        || (statementTimeoutMs_ > 0 && !driver->setStatementTimeout(statementTimeoutMs_, error))
        || (valueLimit_ > 0 && !driver->setValueLimit(valueLimit_, error))) {
        driver->close();
        return nullptr;
    }
    return driver;
}

bool Connection::open(const QString &initString, const QString &user, const QString &password, Error *error)
{
    close();
    std::lock_guard lock(guard_);
    if (!connectionParams(initString, user, password, &params_, error))
        return false;
    std::unique_ptr<Driver> driver = openDriver(error);
    if (!driver)
        return false;
    setDriver(std::move(driver));
    engine_ = params_.engine;
    return true;
}

bool Connection::openOrWait(const QString &initString, const QString &user, const QString &password, Error *error,
                            bool *waiting, bool attempt)
{
    *waiting = false;
    close();
    std::lock_guard lock(guard_);
    if (!connectionParams(initString, user, password, &params_, error))
        return false;
    engine_ = params_.engine;
    std::unique_ptr<Driver> driver;
    if (attempt)
        driver = openDriver(error);
    else
        fail(error, hr::kUnspecified, kConnectionSource, QStringLiteral("数据库尚未连接上"));
    if (driver) {
        setDriver(std::move(driver));
        return true;
    }
    // A database the program cannot work with (a server too old) is no
    // database to wait for.
    if (error && error->code == hr::kNotSupported)
        return false;
    *waiting = true;
    broken_ = true;
    failedReopens_ = 1;
    nextReopen_ = std::chrono::steady_clock::now() + kFirstRetryPause;
    reopenFailure_ = error ? error->description : QString();
    return true;
}

void Connection::setDriver(std::unique_ptr<Driver> driver)
{
    std::lock_guard lock(interruptGuard_);
    driver_ = std::move(driver);
}

void Connection::close()
{
    std::lock_guard lock(guard_);
    abandonTransaction();
    if (driver_)
        driver_->close();
    setDriver(nullptr);
    engine_ = Engine::None;
    params_ = ConnectionParams();
    broken_ = false;
    failedReopens_ = 0;
    reopenFailure_.clear();
}

// Open in ADO's sense: opened and not closed since, even while broken (the
// next statement opens it again).
bool Connection::isOpen() const
{
    std::lock_guard lock(guard_);
    return driver_ != nullptr || broken_;
}

bool Connection::ready(Error *error)
{
    if (!driver_ && !broken_)
        return closedError(error);
    // Inside a transaction its statements fail as they meet a break, and its
    // rollback ends it; the connection is opened again after that.
    if (depth_ > 0 || (!broken_ && !driver_->connectionLost()))
        return true;
    broken_ = true;
    const auto now = std::chrono::steady_clock::now();
    if (failedReopens_ > 0 && now < nextReopen_)
        return fail(error, hr::kUnspecified, kConnectionSource,
                    kBroken + QStringLiteral(",稍后将重新连接(上次连接失败:%1)").arg(reopenFailure_));
    // The broken connection is closed before another opens: the two never hold
    // the database (or its file's locks) at once.
    if (driver_)
        driver_->close();
    Error failure;
    std::unique_ptr<Driver> driver = openDriver(&failure);
    if (!driver) {
        const int doublings = std::min(failedReopens_++, 8);
        nextReopen_ = now + std::min(kFirstRetryPause * (1 << doublings), kLongestRetryPause);
        reopenFailure_ = failure.description;
        return fail(error, failure.code ? failure.code : hr::kUnspecified, kConnectionSource,
                    kBroken + QStringLiteral(",重新连接失败:%1").arg(failure.description));
    }
    setDriver(std::move(driver));
    broken_ = false;
    failedReopens_ = 0;
    reopenFailure_.clear();
    return true;
}

bool Connection::checked(bool ok, Error *error)
{
    if (ok || !driver_ || (!broken_ && !driver_->connectionLost()))
        return ok;
    broken_ = true;
    if (error && !error->description.startsWith(kBroken))
        error->description = kBroken + QStringLiteral(",下次请求时将重新连接(%1)").arg(error->description);
    return false;
}

Engine Connection::engine() const
{
    std::lock_guard lock(guard_);
    return engine_;
}

bool Connection::closedError(Error *error) const
{
    return objectClosed(error, kConnectionSource);
}

bool Connection::execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                         int64_t *affected, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error) || requestTimeIsUp(error))
        return false;
    const StatementAccess access = currentStatementAccess();
    if (!policy_ || access == StatementAccess::Full) {
        if (controlsTransactionRefused(sql, engine_, error))
            return false;
        const bool ok = driver_->execute(sql, params, rows, producedRows, affected, error);
        noteStoredWrite(*driver_);
        return checked(failedWithRequest(ok, error), error);
    }
    const QString refusal =
        restrictedStatementRefusal(sql, engine_ == Engine::Postgres, access == StatementAccess::RestrictedQueries);
    if (!refusal.isEmpty())
        return refused(refusal, error);
    driver_->setRestricted(true);
    const bool ok = driver_->execute(sql, params, rows, producedRows, affected, error);
    driver_->setRestricted(false);
    noteStoredWrite(*driver_);
    return checked(failedWithRequest(ok, error), error);
}

bool Connection::describe(const QString &sql, RowSet *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error) || requestTimeIsUp(error))
        return false;
    const StatementAccess access = currentStatementAccess();
    if (!policy_ || access == StatementAccess::Full)
        return checked(failedWithRequest(driver_->describe(sql, columns, error), error), error);
    const QString refusal =
        restrictedStatementRefusal(sql, engine_ == Engine::Postgres, access == StatementAccess::RestrictedQueries);
    if (!refusal.isEmpty())
        return refused(refusal, error);
    driver_->setRestricted(true);
    const bool ok = driver_->describe(sql, columns, error);
    driver_->setRestricted(false);
    return checked(failedWithRequest(ok, error), error);
}

void Connection::executeBatch(std::vector<BatchQuery> &queries)
{
    std::lock_guard lock(guard_);
    Error unready;
    const auto controls = [this](const BatchQuery &q) { return controlsTransaction(q.sql, engine_ == Engine::Postgres); };
    if (driver_ && ready(&unready) && (!policy_ || currentStatementAccess() == StatementAccess::Full)
        && !platform::requestTimeIsUp() && std::none_of(queries.begin(), queries.end(), controls)) {
        driver_->executeBatch(queries);
        noteStoredWrite(*driver_);
        for (BatchQuery &q : queries)
            q.ok = checked(failedWithRequest(q.ok, &q.error), &q.error);
        return;
    }
    for (BatchQuery &q : queries)
        q.ok = execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
}

bool Connection::executeLater(const QString &sql, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error) || requestTimeIsUp(error))
        return false;
    if (policy_ && currentStatementAccess() != StatementAccess::Full)
        return execute(sql, {}, nullptr, nullptr, nullptr, error);
    if (controlsTransactionRefused(sql, engine_, error))
        return false;
    const bool ok = driver_->executeLater(sql, error);
    noteStoredWrite(*driver_);
    return checked(failedWithRequest(ok, error), error);
}

void Connection::executeIgnoringFailure(const QString &sql, const std::vector<Value> &params)
{
    std::lock_guard lock(guard_);
    Error unready;
    if (!ready(&unready) || platform::requestTimeIsUp())
        return;
    Error ignored;
    if ((policy_ && currentStatementAccess() != StatementAccess::Full)
        || controlsTransactionRefused(sql, engine_, &ignored)) {
        execute(sql, params, nullptr, nullptr, nullptr, &ignored);
        return;
    }
    driver_->executeIgnoringFailure(sql, params);
    noteStoredWrite(*driver_);
}

void Connection::readAfterTransaction(const QString &sql)
{
    std::lock_guard lock(guard_);
    if (driver_)
        driver_->readAfterTransaction(sql);
}

bool Connection::setAccessPolicy(std::shared_ptr<const AccessPolicy> policy, Error *error)
{
    std::lock_guard lock(guard_);
    policy_ = std::move(policy);
    return !driver_ || driver_->setAccessPolicy(policy_, error);
}

bool Connection::setStatementTimeout(int milliseconds, Error *error)
{
    std::lock_guard lock(guard_);
    statementTimeoutMs_ = std::max(milliseconds, 0);
    return !driver_ || driver_->setStatementTimeout(statementTimeoutMs_, error);
}

bool Connection::setValueLimit(int64_t bytes, Error *error)
{
    std::lock_guard lock(guard_);
    valueLimit_ = std::max<int64_t>(bytes, 0);
    return !driver_ || driver_->setValueLimit(valueLimit_, error);
}

void Connection::interrupt()
{
    std::lock_guard lock(interruptGuard_);
    if (driver_ && !ending_)
        driver_->interrupt();
}

void Connection::terminate()
{
    std::lock_guard lock(interruptGuard_);
    if (driver_)
        driver_->terminate();
}

bool Connection::resetSession(Error *error)
{
    std::lock_guard lock(guard_);
    // What the last request left open (it returned or threw before the end of
    // its transaction, or ran a BEGIN of its own) never reaches the next one.
    abandonTransaction();
    if (driver_ && driver_->inTransaction())
        rollBackEngine();
    if (driver_)
        driver_->takeStoredWrite(); // the last request's, noted with it
    return !driver_ || driver_->resetSession(error);
}

bool Connection::beginTrans(int *level, Error *error, bool writersLock)
{
    guard_.lock(); // kept until the matching commit or rollback
    if (!ready(error)) {
        guard_.unlock();
        return false;
    }
    if (requestTimeIsUp(error)) {
        guard_.unlock();
        return false;
    }
    // SQLite takes the write lock at once: a transaction that read first could
    // not take it later while another connection writes. The PostgreSQL
    // driver takes the writers' lock with its own BEGIN ("begin") only.
    const QString begin = engine_ == Engine::Sqlite ? QStringLiteral("begin immediate")
                          : writersLock             ? QStringLiteral("begin")
                                                    : QStringLiteral("begin transaction");
    const QString sql = depth_ == 0 ? begin : QStringLiteral("savepoint vesk_level_%1").arg(depth_);
    if (!checked(driver_->execute(sql, {}, nullptr, nullptr, nullptr, error), error)) {
        guard_.unlock();
        return false;
    }
    ++depth_;
    owner_ = std::this_thread::get_id();
    if (level)
        *level = depth_;
    return true;
}

bool Connection::endTrans(bool commit, Error *error)
{
    std::lock_guard lock(guard_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id())
        return fail(error, hr::kUnspecified, kConnectionSource, QStringLiteral("没有活动的事务。"));
    if (!driver_) {
        --depth_;
        guard_.unlock();
        return closedError(error);
    }
    // The commit is marked as begun before the request's time is looked at:
    // a give-up between the look and the commit would tell "stopped" of a
    // request whose writes are then stored.
    const bool storing = commit && depth_ == 1;
    if (storing)
        platform::noteRequestCommitBegins();
    // A request whose time is up commits nothing; a rollback always runs.
    if (commit && requestTimeIsUp(error)) {
        if (storing)
            platform::noteRequestCommitEnds(false);
        return false;
    }
    // The database file moved away or replaced while the transaction ran (a
    // restore, a copy put in its place): the commit would land in a file nobody
    // opens any more. It fails as a break does; the caller's rollback ends the
    // transaction and the next statement opens the file that is there now.
    if (commit && depth_ == 1 && driver_->connectionLost()) {
        platform::noteRequestCommitEnds(false);
        broken_ = true;
        return fail(error, hr::kUnspecified, kConnectionSource,
                    kBroken + QStringLiteral(",数据库文件已被移走或替换,本次写入未保存;下次请求时将重新连接"));
    }
    QString sql;
    if (depth_ == 1)
        sql = commit ? QStringLiteral("commit") : QStringLiteral("rollback");
    else if (commit)
        sql = QStringLiteral("release savepoint vesk_level_%1").arg(depth_ - 1);
    else
        sql = QStringLiteral("rollback to savepoint vesk_level_%1; release savepoint vesk_level_%1").arg(depth_ - 1);
    bool stored = false;
    bool ok = checked(runEnding(sql, error, &stored), error);
    // Stored when the engine says the transaction changed something: a
    // transaction that only read commits nothing to keep its reply for.
    if (storing)
        platform::noteRequestCommitEnds(ok && stored);
    // A failed commit leaves the transaction open, as ADO does; a rollback always ends it.
    if (!ok && commit)
        return false;
    if (!commit && depth_ == 1) {
        // The engine may have undone the transaction already (SQLite does
        // when it stops a write inside one): then the rollback did its work.
        if (!ok && driver_ && !driver_->inTransaction())
            ok = true;
        rollBackEngine();
    }
    --depth_;
    guard_.unlock();
    return ok;
}

bool Connection::runEnding(const QString &sql, Error *error, bool *stored)
{
    struct Shield {
        explicit Shield(Connection &c) : c(c) { set(true); }
        ~Shield() { set(false); }
        void set(bool ending)
        {
            std::lock_guard lock(c.interruptGuard_);
            c.ending_ = ending;
        }
        Connection &c;
    };
    const Shield shield(*this);
    // A commit was refused before it began when the request's time was up;
    // once begun, neither it nor a rollback is stopped halfway.
    const platform::RequestDeadlineScope unlimited(0);
    const bool ok = driver_->execute(sql, {}, nullptr, nullptr, nullptr, error);
    // The transaction's end notes its own commit.
    const bool wrote = driver_->takeStoredWrite();
    if (stored)
        *stored = wrote;
    return ok;
}

void Connection::rollBackEngine()
{
    for (int attempt = 0; attempt < 2 && driver_ && driver_->inTransaction(); ++attempt) {
        Error ignored;
        runEnding(QStringLiteral("rollback"), &ignored);
    }
    if (!driver_ || !driver_->inTransaction())
        return;
    // Closing the engine's connection undoes its transaction.
    driver_->close();
    broken_ = true;
    failedReopens_ = 0;
}

void Connection::abandonTransaction()
{
    if (depth_ == 0 || owner_ != std::this_thread::get_id())
        return;
    if (driver_) {
        Error ignored;
        runEnding(QStringLiteral("rollback"), &ignored);
        rollBackEngine();
    }
    while (depth_ > 0) {
        --depth_;
        guard_.unlock();
    }
}

bool Connection::commitTrans(Error *error)
{
    return endTrans(true, error);
}

bool Connection::rollbackTrans(Error *error)
{
    return endTrans(false, error);
}

int Connection::transactionLevel() const
{
    std::lock_guard lock(guard_);
    return owner_ == std::this_thread::get_id() ? depth_ : 0;
}

bool Connection::tables(RowSet *out, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error))
        return false;
    return checked(driver_->tables(out, error), error);
}

bool Connection::primaryKey(const QString &table, QStringList *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error))
        return false;
    return checked(driver_->primaryKey(table, columns, error), error);
}

bool Connection::generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error))
        return false;
    return checked(driver_->generatedColumns(table, seen, columns, error), error);
}

bool Connection::filledColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(error))
        return false;
    return checked(driver_->filledColumns(table, seen, columns, error), error);
}

QString Connection::quoteIdentifier(const QString &name) const
{
    std::lock_guard lock(guard_);
    return driver_ ? driver_->quoteIdentifier(name) : QLatin1Char('"') + name + QLatin1Char('"');
}

QString Connection::placeholder(int n) const
{
    std::lock_guard lock(guard_);
    return engine_ == Engine::Postgres ? QStringLiteral("$%1").arg(n) : QStringLiteral("?");
}

} // namespace platform::db
