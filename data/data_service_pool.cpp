#include "data/data_service_pool.h"

#include "platform/db/connection.h"

CDataServicePool::~CDataServicePool()
{
    Close();
}

bool CDataServicePool::Open(const QString &connectionString, const Options &options, QString *error)
{
    Close();
    for (int i = 0; i < std::max(options.Size, 1); ++i) {
        auto service = std::make_unique<CDataService>();
        CADOConnection &connection = service->m_MainConnection;
        bool ok = connection.Open(connectionString);
        const bool sqlite = ok && connection.GetConnection()->engine() == platform::db::Engine::Sqlite;
        // Write-ahead logging is a property of the file: the first connection sets it.
        if (ok && sqlite && i == 0)
            ok = connection.Execute(QStringLiteral("pragma journal_mode=wal"));
        platform::db::Error failure;
        if (ok && options.StatementTimeoutMs > 0
            && !connection.GetConnection()->setStatementTimeout(options.StatementTimeoutMs, &failure)) {
            connection.ReportError(failure);
            ok = false;
        }
        if (ok && options.ValueLimitBytes > 0 && !connection.GetConnection()->setValueLimit(options.ValueLimitBytes, &failure)) {
            connection.ReportError(failure);
            ok = false;
        }
        QString rightsFailure;
        // The database is made ready for restricted sessions once; the others only follow the policy.
        if (ok && options.SessionRights && !service->EnableSessionRights(true, i == 0, &rightsFailure)) {
            if (error)
                *error = rightsFailure;
            Close();
            return false;
        }
        if (!ok) {
            if (error)
                *error = connection.GetLastErrorText();
            Close();
            return false;
        }
        free_.push_back(service.get());
        services_.push_back(std::move(service));
    }
    return true;
}

void CDataServicePool::Close()
{
    std::unique_lock lock(mutex_);
    // Every lease comes back before its executor goes.
    returned_.wait(lock, [this] { return free_.size() == services_.size(); });
    free_.clear();
    services_.clear();
}

CDataServicePool::Lease CDataServicePool::Acquire()
{
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !free_.empty(); });
    CDataService *service = free_.back();
    free_.pop_back();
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

CDataServicePool::Lease::~Lease()
{
    if (pool_ && service_)
        pool_->giveBack(service_);
}

CDataServicePool::Lease::Lease(Lease &&other) noexcept
    : pool_(std::exchange(other.pool_, nullptr))
    , service_(std::exchange(other.service_, nullptr))
{
}
