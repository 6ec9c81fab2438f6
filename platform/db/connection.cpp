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

bool denied(const QString &why, Error *error)
{
    return fail(error, hr::kPermissionDenied, kConnectionSource, QStringLiteral("没有执行该语句的权限:") + why);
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
    return denied(refusal, error);
}
} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

std::unique_ptr<Driver> Connection::openDriver(bool restricted, Error *error) const
{
    ConnectionParams params = params_;
    params.restrictedSession = restricted;
    if (restricted && params.engine == Engine::Postgres) {
        if (!policy_ || policy_->restrictedLogin.isEmpty()) {
            fail(error, hr::kPermissionDenied, kConnectionSource, QStringLiteral("没有受限会话使用的数据库登录"));
            return nullptr;
        }
        params.sessionUser = policy_->restrictedLogin;
        params.sessionPassword = policy_->restrictedPassword;
    }
    std::unique_ptr<Driver> driver = params_.engine == Engine::Sqlite ? makeSqliteDriver() : makePostgresDriver();
    if (!driver->open(params, error))
        return nullptr;
    bool ok = (!restricted || !policy_ || driver->setAccessPolicy(policy_, error))
              && (statementTimeoutMs_ <= 0 || driver->setStatementTimeout(statementTimeoutMs_, error))
              && (valueLimit_ <= 0 || driver->setValueLimit(valueLimit_, error));
    if (ok && !restricted && sessionSetup_)
        ok = sessionSetup_(*driver, error);
    if (!ok) {
        driver->close();
        return nullptr;
    }
    driver->takeStoredWrite(); // the setup's, no request's
    return driver;
}

bool Connection::open(const QString &initString, const QString &user, const QString &password, Error *error)
{
    close();
    std::lock_guard lock(guard_);
    if (!connectionParams(initString, user, password, &params_, error))
        return false;
    std::unique_ptr<Driver> driver = openDriver(false, error);
    if (!driver)
        return false;
    setDriver(own_, std::move(driver));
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
        driver = openDriver(false, error);
    else
        fail(error, hr::kUnspecified, kConnectionSource, QStringLiteral("数据库尚未连接上"));
    if (driver) {
        setDriver(own_, std::move(driver));
        return true;
    }
    // A database the program cannot work with (a server too old) is no
    // database to wait for.
    if (error && error->code == hr::kNotSupported)
        return false;
    *waiting = true;
    own_.broken = true;
    own_.failedReopens = 1;
    own_.nextReopen = std::chrono::steady_clock::now() + kFirstRetryPause;
    own_.reopenFailure = error ? error->description : QString();
    return true;
}

void Connection::setDriver(Session &session, std::unique_ptr<Driver> driver)
{
    std::lock_guard lock(interruptGuard_);
    session.driver = std::move(driver);
}

void Connection::close()
{
    std::lock_guard lock(guard_);
    abandonTransaction();
    for (Session *s : {&restricted_, &own_}) {
        if (s->driver)
            s->driver->close();
        setDriver(*s, nullptr);
        s->broken = false;
        s->failedReopens = 0;
        s->reopenFailure.clear();
    }
    engine_ = Engine::None;
    params_ = ConnectionParams();
}

// Open in ADO's sense: opened and not closed since, even while broken (the
// next statement opens it again).
bool Connection::isOpen() const
{
    std::lock_guard lock(guard_);
    return own_.driver != nullptr || own_.broken;
}

bool Connection::ready(Session &session, Error *error)
{
    if (!own_.driver && !own_.broken)
        return closedError(error);
    // Inside a transaction its statements fail as they meet a break, and its
    // rollback ends it; the session is opened again after that.
    if (session.driver && (depth_ > 0 || (!session.broken && !session.driver->connectionLost())))
        return true;
    if (!session.driver && depth_ > 0 && !session.broken)
        return fail(error, hr::kUnspecified, kConnectionSource, QStringLiteral("事务中不能打开新的会话"));
    const bool first = !session.driver && !session.broken;
    session.broken = true;
    const auto now = std::chrono::steady_clock::now();
    if (session.failedReopens > 0 && now < session.nextReopen)
        return fail(error, hr::kUnspecified, kConnectionSource,
                    kBroken + QStringLiteral(",稍后将重新连接(上次连接失败:%1)").arg(session.reopenFailure));
    // The broken connection is closed before another opens: the two never hold
    // the database (or its file's locks) at once.
    if (session.driver)
        session.driver->close();
    Error failure;
    std::unique_ptr<Driver> driver = openDriver(isRestrictedSession(session), &failure);
    if (!driver) {
        const int doublings = std::min(session.failedReopens++, 8);
        session.nextReopen = now + std::min(kFirstRetryPause * (1 << doublings), kLongestRetryPause);
        session.reopenFailure = failure.description;
        if (first)
            return fail(error, failure.code ? failure.code : hr::kUnspecified, kConnectionSource, failure.description);
        return fail(error, failure.code ? failure.code : hr::kUnspecified, kConnectionSource,
                    kBroken + QStringLiteral(",重新连接失败:%1").arg(failure.description));
    }
    setDriver(session, std::move(driver));
    session.broken = false;
    session.failedReopens = 0;
    session.reopenFailure.clear();
    return true;
}

bool Connection::checked(Session &session, bool ok, Error *error)
{
    if (ok || !session.driver || (!session.broken && !session.driver->connectionLost()))
        return ok;
    session.broken = true;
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

Connection::Session *Connection::route(StatementAccess access, bool *restricted, Error *error)
{
    *restricted = policy_ && isRestricted(access);
    if (depth_ > 0) {
        if (!restrictedTransaction_) {
            if (*restricted) {
                denied(QStringLiteral("受限语句不能在连接自己的事务中执行"), error);
                return nullptr;
            }
            return &own_;
        }
        // The server's records of the write go beside it, in the transaction
        // that holds the writers' lock.
        if (access == StatementAccess::Bookkeeping && holdsWritersLock_)
            return &own_;
        return &restricted_;
    }
    return *restricted ? &restricted_ : &own_;
}

bool Connection::execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                         int64_t *affected, Error *error)
{
    std::lock_guard lock(guard_);
    bool restricted = false;
    Session *session = route(currentStatementAccess(), &restricted, error);
    if (!session || !ready(*session, error) || requestTimeIsUp(error))
        return false;
    if (restricted) {
        const QString refusal = restrictedStatementRefusal(sql, engine_ == Engine::Postgres,
                                                           currentStatementAccess() == StatementAccess::RestrictedQueries);
        if (!refusal.isEmpty())
            return refused(refusal, error);
    }
    if (controlsTransactionRefused(sql, engine_, error))
        return false;
    Driver &driver = *session->driver;
    driver.setRestricted(restricted);
    const bool ok = driver.execute(sql, params, rows, producedRows, affected, error);
    driver.setRestricted(false);
    noteStoredWrite(driver);
    return checked(*session, failedWithRequest(ok, error), error);
}

bool Connection::describe(const QString &sql, RowSet *columns, Error *error)
{
    std::lock_guard lock(guard_);
    bool restricted = false;
    Session *session = route(currentStatementAccess(), &restricted, error);
    if (!session || !ready(*session, error) || requestTimeIsUp(error))
        return false;
    if (restricted) {
        const QString refusal = restrictedStatementRefusal(sql, engine_ == Engine::Postgres,
                                                           currentStatementAccess() == StatementAccess::RestrictedQueries);
        if (!refusal.isEmpty())
            return refused(refusal, error);
    }
    Driver &driver = *session->driver;
    driver.setRestricted(restricted);
    const bool ok = driver.describe(sql, columns, error);
    driver.setRestricted(false);
    return checked(*session, failedWithRequest(ok, error), error);
}

void Connection::executeBatch(std::vector<BatchQuery> &queries)
{
    std::lock_guard lock(guard_);
    Error unready;
    bool restricted = false;
    Session *session = route(currentStatementAccess(), &restricted, &unready);
    const auto controls = [this](const BatchQuery &q) { return controlsTransaction(q.sql, engine_ == Engine::Postgres); };
    if (session && !restricted && ready(*session, &unready) && !platform::requestTimeIsUp()
        && std::none_of(queries.begin(), queries.end(), controls)) {
        session->driver->executeBatch(queries);
        noteStoredWrite(*session->driver);
        for (BatchQuery &q : queries)
            q.ok = checked(*session, failedWithRequest(q.ok, &q.error), &q.error);
        return;
    }
    for (BatchQuery &q : queries)
        q.ok = execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
}

bool Connection::executeLater(const QString &sql, Error *error)
{
    std::lock_guard lock(guard_);
    bool restricted = false;
    Session *session = route(currentStatementAccess(), &restricted, error);
    if (!session || !ready(*session, error) || requestTimeIsUp(error))
        return false;
    if (restricted)
        return execute(sql, {}, nullptr, nullptr, nullptr, error);
    if (controlsTransactionRefused(sql, engine_, error))
        return false;
    const bool ok = session->driver->executeLater(sql, error);
    noteStoredWrite(*session->driver);
    return checked(*session, failedWithRequest(ok, error), error);
}

void Connection::executeIgnoringFailure(const QString &sql, const std::vector<Value> &params)
{
    std::lock_guard lock(guard_);
    Error unready;
    bool restricted = false;
    Session *session = route(currentStatementAccess(), &restricted, &unready);
    if (!session || !ready(*session, &unready) || platform::requestTimeIsUp())
        return;
    Error ignored;
    if (restricted || controlsTransactionRefused(sql, engine_, &ignored)) {
        execute(sql, params, nullptr, nullptr, nullptr, &ignored);
        return;
    }
    session->driver->executeIgnoringFailure(sql, params);
    noteStoredWrite(*session->driver);
}

void Connection::readAfterTransaction(const QString &sql)
{
    std::lock_guard lock(guard_);
    if (own_.driver)
        own_.driver->readAfterTransaction(sql);
}

bool Connection::readAtTransactionStart(const std::vector<QString> &queries)
{
    std::lock_guard lock(guard_);
    return own_.driver && depth_ == 0 && currentStatementAccess() == StatementAccess::Full
           && own_.driver->readAtTransactionStart(queries);
}

std::vector<BatchQuery> Connection::takeTransactionStartReads()
{
    std::lock_guard lock(guard_);
    return own_.driver ? own_.driver->takeTransactionStartReads() : std::vector<BatchQuery>();
}

bool Connection::setAccessPolicy(std::shared_ptr<const AccessPolicy> policy, Error *error)
{
    std::lock_guard lock(guard_);
    policy_ = std::move(policy);
    // Restricted sessions open again with the policy (another login, say).
    if (restricted_.driver && depth_ == 0) {
        restricted_.driver->close();
        setDriver(restricted_, nullptr);
        restricted_.broken = false;
        restricted_.failedReopens = 0;
    }
    if (restricted_.driver)
        return restricted_.driver->setAccessPolicy(policy_, error);
    // Opened now rather than by the first restricted statement, whose time
    // would pay for it; one that cannot open now is opened by that statement.
    if (policy_ && depth_ == 0 && own_.driver && !own_.broken
        && (engine_ != Engine::Postgres || !policy_->restrictedLogin.isEmpty())) {
        Error later;
        if (!ready(restricted_, &later)) {
            restricted_.broken = false;
            restricted_.failedReopens = 0;
        }
    }
    return true;
}

bool Connection::setStatementTimeout(int milliseconds, Error *error)
{
    std::lock_guard lock(guard_);
    statementTimeoutMs_ = std::max(milliseconds, 0);
    for (Session *s : {&own_, &restricted_}) {
        if (s->driver && !s->driver->setStatementTimeout(statementTimeoutMs_, error))
            return false;
    }
    return true;
}

bool Connection::setValueLimit(int64_t bytes, Error *error)
{
    std::lock_guard lock(guard_);
    valueLimit_ = std::max<int64_t>(bytes, 0);
    for (Session *s : {&own_, &restricted_}) {
        if (s->driver && !s->driver->setValueLimit(valueLimit_, error))
            return false;
    }
    return true;
}

bool Connection::setSessionSetup(SessionSetup setup, Error *error)
{
    std::lock_guard lock(guard_);
    sessionSetup_ = std::move(setup);
    if (!own_.driver || own_.broken || !sessionSetup_)
        return true;
    const bool ok = sessionSetup_(*own_.driver, error);
    own_.driver->takeStoredWrite();
    return ok;
}

void Connection::interrupt()
{
    std::lock_guard lock(interruptGuard_);
    if (ending_)
        return;
    for (Session *s : {&own_, &restricted_}) {
        if (s->driver)
            s->driver->interrupt();
    }
}

void Connection::terminate()
{
    std::lock_guard lock(interruptGuard_);
    for (Session *s : {&own_, &restricted_}) {
        if (s->driver)
            s->driver->terminate();
    }
}

bool Connection::resetSession(Error *error)
{
    std::lock_guard lock(guard_);
    // What the last request left open (it returned or threw before the end of
    // its transaction, or ran a BEGIN of its own) never reaches the next one.
    abandonTransaction();
    bool ok = true;
    for (Session *s : {&restricted_, &own_}) {
        if (!s->driver)
            continue;
        if (s->driver->inTransaction())
            rollBackEngine(*s);
        if (s->driver) {
            s->driver->takeStoredWrite(); // the last request's, noted with it
            ok = s->driver->resetSession(error) && ok;
        }
    }
    return ok;
}

bool Connection::beginTrans(int *level, Error *error, bool writersLock)
{
    guard_.lock(); // kept until the matching commit or rollback
    const auto failed = [this] {
        guard_.unlock();
        return false;
    };
    if (depth_ == 0) {
        restrictedTransaction_ = policy_ && isRestricted(currentStatementAccess());
        holdsWritersLock_ = false;
    }
    Session &session = transactionSession();
    if (!ready(session, error) || requestTimeIsUp(error))
        return failed();
    // A restricted session on PostgreSQL may take no writers' lock: the
    // connection's own session holds it, in a transaction of its own that
    // ends right after this one (unless the caller asked for none).
    if (depth_ == 0 && restrictedTransaction_ && engine_ == Engine::Postgres && writersLock) {
        if (!ready(own_, error) || !checked(own_, own_.driver->holdWritersLock(error), error))
            return failed();
        holdsWritersLock_ = true;
    }
    // SQLite takes the write lock at once: a transaction that read first could
    // not take it later while another connection writes. The PostgreSQL
    // driver takes the writers' lock with its own BEGIN ("begin") only.
    const QString begin = engine_ == Engine::Sqlite ? QStringLiteral("begin immediate")
                          : writersLock             ? QStringLiteral("begin")
                                                    : QStringLiteral("begin transaction");
    const QString sql = depth_ == 0 ? begin : QStringLiteral("savepoint vesk_level_%1").arg(depth_);
    if (!checked(session, session.driver->execute(sql, {}, nullptr, nullptr, nullptr, error), error)) {
        if (depth_ == 0 && holdsWritersLock_)
            endHeldLock(false, nullptr);
        return failed();
    }
    ++depth_;
    owner_ = std::this_thread::get_id();
    if (level)
        *level = depth_;
    return true;
}

bool Connection::endHeldLock(bool commit, bool *stored)
{
    holdsWritersLock_ = false;
    Error failure;
    bool wrote = false;
    const bool ok = own_.driver && checked(own_, runEnding(own_, commit ? QStringLiteral("commit")
                                                                        : QStringLiteral("rollback"),
                                                             &failure, &wrote),
                                           &failure);
    if (!ok || !commit)
        rollBackEngine(own_);
    if (stored)
        *stored = ok && commit && wrote;
    return ok;
}

bool Connection::endTrans(bool commit, Error *error)
{
    std::lock_guard lock(guard_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id())
        return fail(error, hr::kUnspecified, kConnectionSource, QStringLiteral("没有活动的事务。"));
    Session &session = transactionSession();
    if (!session.driver) {
        if (--depth_ == 0 && holdsWritersLock_)
            endHeldLock(false, nullptr);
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
    if (commit && depth_ == 1 && session.driver->connectionLost()) {
        platform::noteRequestCommitEnds(false);
        session.broken = true;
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
    bool ok = checked(session, runEnding(session, sql, error, &stored), error);
    // The writers' lock held beside a restricted transaction goes with its
    // end, after it: the records kept beside it are committed once it
    // committed (should that commit fail, the write stands without them),
    // and rolled back with it.
    if (depth_ == 1 && holdsWritersLock_ && (ok || !commit)) {
        bool kept = false;
        endHeldLock(commit && ok, &kept);
        stored = stored || kept;
    }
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
        if (!ok && session.driver && !session.driver->inTransaction())
            ok = true;
        rollBackEngine(session);
    }
    --depth_;
    guard_.unlock();
    return ok;
}

bool Connection::runEnding(Session &session, const QString &sql, Error *error, bool *stored)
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
    const bool ok = session.driver->execute(sql, {}, nullptr, nullptr, nullptr, error);
    // The transaction's end notes its own commit.
    const bool wrote = session.driver->takeStoredWrite();
    if (stored)
        *stored = wrote;
    return ok;
}

void Connection::rollBackEngine(Session &session)
{
    for (int attempt = 0; attempt < 2 && session.driver && session.driver->inTransaction(); ++attempt) {
        Error ignored;
        runEnding(session, QStringLiteral("rollback"), &ignored);
    }
    if (!session.driver || !session.driver->inTransaction())
        return;
    // Closing the engine's connection undoes its transaction.
    session.driver->close();
    session.broken = true;
    session.failedReopens = 0;
}

void Connection::abandonTransaction()
{
    if (depth_ == 0 || owner_ != std::this_thread::get_id())
        return;
    Session &session = transactionSession();
    if (session.driver) {
        Error ignored;
        runEnding(session, QStringLiteral("rollback"), &ignored);
        rollBackEngine(session);
    }
    if (holdsWritersLock_)
        endHeldLock(false, nullptr);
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
    if (!ready(own_, error))
        return false;
    return checked(own_, own_.driver->tables(out, error), error);
}

bool Connection::primaryKey(const QString &table, QStringList *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(own_, error))
        return false;
    return checked(own_, own_.driver->primaryKey(table, columns, error), error);
}

bool Connection::generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(own_, error))
        return false;
    return checked(own_, own_.driver->generatedColumns(table, seen, columns, error), error);
}

bool Connection::filledColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error)
{
    std::lock_guard lock(guard_);
    if (!ready(own_, error))
        return false;
    return checked(own_, own_.driver->filledColumns(table, seen, columns, error), error);
}

QString Connection::quoteIdentifier(const QString &name) const
{
    std::lock_guard lock(guard_);
    return own_.driver ? own_.driver->quoteIdentifier(name) : QLatin1Char('"') + name + QLatin1Char('"');
}

QString Connection::passwordVerifier(const QString &user, const QString &password)
{
    std::lock_guard lock(guard_);
    Error ignored;
    return ready(own_, &ignored) ? own_.driver->passwordVerifier(user, password) : QString();
}

QString Connection::placeholder(int n) const
{
    std::lock_guard lock(guard_);
    return engine_ == Engine::Postgres ? QStringLiteral("$%1").arg(n) : QStringLiteral("?");
}

} // namespace platform::db
