/*
 * Keeps a set of CDataService executors, each with its own main connection, and hands them out one
 * at a time. services_ owns every executor and free_ lists those not leased; both are guarded by
 * mutex_, and returned_ wakes Acquire and Close whenever the set changes. Open builds the
 * executors through openService, and the first one prepares the database. A Lease gives its
 * executor back when it is destroyed, and Retire drops it instead, so that Grow can add another.
 * While waitingFor_ is set, each Acquire retries preparing the database under preparing_.
 */
#include "data/data_service_pool.h"

#include "platform/db/connection.h"

CDataServicePool::~CDataServicePool()
{
    // Close waits until every lease is back, so destroying a pool with leased executors blocks
    // until they return.
    Close();
}

std::unique_ptr<CDataService> CDataServicePool::openService(bool first, bool wait, bool *waiting, QString *error)
{
    auto service = std::make_unique<CDataService>();
    CADOConnection &connection = service->m_MainConnection;
    // Once one connection found the database down, the others wait without asking.
    const bool attempt = !*waiting;
    *waiting = false;
    // With wait, a database that does not answer can still give ok with *waiting set; without it,
    // Open must reach the database.
    bool ok = wait ? connection.OpenOrWait(connectionString_, waiting, attempt) : connection.Open(connectionString_);
    platform::db::Error failure;
    // Each limit is set only when it is positive; a failure is reported on the connection, so its
    // last error text becomes the returned reason.
    if (ok && options_.StatementTimeoutMs > 0
        && !connection.GetConnection()->setStatementTimeout(options_.StatementTimeoutMs, &failure)) {
        connection.ReportError(failure);
        ok = false;
    }
    if (ok && options_.ValueLimitBytes > 0 && !connection.GetConnection()->setValueLimit(options_.ValueLimitBytes, &failure)) {
        connection.ReportError(failure);
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = connection.GetLastErrorText();
        return nullptr;
    }
    // A waiting connection still counts as opened; its reason is passed out so that Open can keep
    // it in waitingFor_.
    if (*waiting && error)
        *error = connection.GetLastErrorText();
    // The database is made ready once, by the first connection that reaches it;
    // the others only follow the policy.
    if (first && !*waiting) {
        // Only a first executor that reached the database prepares it. A waiting first one leaves
        // preparing to Acquire, and every other executor only turns on session rights.
        if (!prepareDatabase(*service, error))
            return nullptr;
    } else if (options_.SessionRights && !service->EnableSessionRights(true, false, error)) {
        return nullptr;
    }
    return service;
}

bool CDataServicePool::prepareDatabase(CDataService &service, QString *error)
{
    CADOConnection &connection = service.m_MainConnection;
    // Write-ahead logging is a property of the file.
    if (connection.GetConnection()->engine() == platform::db::Engine::Sqlite
        && !connection.Execute(QStringLiteral("pragma journal_mode=wal"))) {
        if (error)
            *error = connection.GetLastErrorText();
        return false;
    }
    return !options_.SessionRights || service.EnableSessionRights(true, true, error);
}

bool CDataServicePool::Open(const QString &connectionString, const Options &options, QString *error)
{
    Close();
    connectionString_ = connectionString;
    options_ = options;
    bool anyWaiting = false;
    QString waitingFor;
    // At least one executor is opened: a Size of 0 gives one.
    for (int i = 0; i < std::max(options.Size, 1); ++i) {
        // Once one connection is waiting, the later ones start with waiting set and do not try the
        // database themselves.
        bool waiting = anyWaiting;
        QString failure;
        std::unique_ptr<CDataService> service = openService(i == 0, options.WaitForDatabase, &waiting, &failure);
        if (!service) {
            if (error)
                *error = failure;
            // One failure discards every executor already opened, so the pool ends up either full
            // or empty.
            Close();
            return false;
        }
        if (waiting && !anyWaiting) {
            anyWaiting = true;
            waitingFor = failure;
        }
        std::lock_guard lock(mutex_);
        free_.push_back(service.get());
        services_.push_back(std::move(service));
    }
    std::lock_guard lock(mutex_);
    // A waiting pool without reason text gets "?", so that WaitingFor stays non-empty and Acquire
    // keeps retrying.
    waitingFor_ = anyWaiting ? (waitingFor.isEmpty() ? QStringLiteral("?") : waitingFor) : QString();
    return true;
}

void CDataServicePool::Close()
{
    std::unique_lock lock(mutex_);
    // Every lease comes back before its executor goes.
    returned_.wait(lock, [this] { return free_.size() == services_.size(); });
    free_.clear();
    services_.clear();
    waitingFor_.clear();
}

int CDataServicePool::size() const
{
    std::lock_guard lock(mutex_);
    return int(services_.size());
}

QString CDataServicePool::WaitingFor() const
{
    std::lock_guard lock(mutex_);
    return waitingFor_;
}

void CDataServicePool::Grow()
{
    bool waiting = false;
    // A database that went away meanwhile is waited for, as at the start.
    std::unique_ptr<CDataService> service = openService(false, true, &waiting, nullptr);
    // A failed open leaves the pool as it was, with no error reported.
    if (!service)
        return;
    {
        std::lock_guard lock(mutex_);
        free_.push_back(service.get());
        services_.push_back(std::move(service));
    }
    returned_.notify_all();
}

CDataServicePool::Lease CDataServicePool::Acquire()
{
    CDataService *service = nullptr;
    bool unprepared = false;
    {
        std::unique_lock lock(mutex_);
        // Waits without limit; the executor freed last is handed out first.
        returned_.wait(lock, [this] { return !free_.empty(); });
        service = free_.back();
        free_.pop_back();
        unprepared = !waitingFor_.isEmpty();
    }
    if (unprepared) {
        // One thread prepares at a time. The second WaitingFor check skips the work when another
        // thread finished it while this one waited.
        std::lock_guard preparing(preparing_);
        QString failure;
        // Tried again by the next request while the database does not answer.
        if (!WaitingFor().isEmpty() && prepareDatabase(*service, &failure)) {
            std::lock_guard lock(mutex_);
            waitingFor_.clear();
        }
    }
    return Lease(*this, *service);
}

void CDataServicePool::giveBack(CDataService *service)
{
    {
        std::lock_guard lock(mutex_);
        free_.push_back(service);
    }
    returned_.notify_all();
}

void CDataServicePool::retire(CDataService *service)
{
    std::unique_ptr<CDataService> gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = services_.begin(); it != services_.end(); ++it) {
            // The executor leaves services_ without going back on free_, so Close's comparison of
            // free against owned still balances.
            if (it->get() == service) {
                gone = std::move(*it);
                services_.erase(it);
                break;
            }
        }
    }
    // Closed outside the lock: a stuck connection may take its time.
    gone.reset();
    // Close may be waiting for the two counts to match, and this removal can make them equal.
    returned_.notify_all();
}

CDataServicePool::Lease::~Lease()
{
    if (pool_ && service_)
        pool_->giveBack(service_);
}

void CDataServicePool::Lease::Retire()
{
    if (pool_ && service_)
        pool_->retire(service_);
    // Cleared so that the destructor does not give the executor back.
    pool_ = nullptr;
    service_ = nullptr;
}

CDataServicePool::Lease::Lease(Lease &&other) noexcept
    : pool_(std::exchange(other.pool_, nullptr))
    , service_(std::exchange(other.service_, nullptr))
{
}
