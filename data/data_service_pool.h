#pragma once

#include "data/data_service.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Executors over one database, each with a connection of its own, for threads
// that execute requests side by side: a thread leases one for a request and
// gives it back, so one slow statement holds one connection, never the others.
// SQLite files are switched to write-ahead logging, where readers and the one
// writer do not wait for each other.
class CDataServicePool {
public:
    struct Options {
        int Size = 8;
        int StatementTimeoutMs = 0; // every statement of the pool's connections; 0: none
        qint64 ValueLimitBytes = 0; // longest text or blob of a value (SQLite); 0: the engine's own
        // Rights of sessions enforced on every connection (see CDataService::EnableSessionRights).
        bool SessionRights = true;
    };

    CDataServicePool() = default;
    ~CDataServicePool();
    CDataServicePool(const CDataServicePool &) = delete;
    CDataServicePool &operator=(const CDataServicePool &) = delete;

    // Opens every connection; false with the first failure's words.
    bool Open(const QString &connectionString, const Options &options, QString *error);
    void Close();
    int size() const { return int(services_.size()); }

    // One executor, the calling thread's until the lease goes.
    class Lease {
    public:
        Lease(CDataServicePool &pool, CDataService &service) : pool_(&pool), service_(&service) {}
        ~Lease();
        Lease(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;

        CDataService &operator*() const { return *service_; }
        CDataService *operator->() const { return service_; }

    private:
        CDataServicePool *pool_;
        CDataService *service_;
    };

    // Waits until an executor is free.
    Lease Acquire();

private:
    void giveBack(CDataService *service);

    std::vector<std::unique_ptr<CDataService>> services_;
    std::vector<CDataService *> free_;
    std::mutex mutex_;
    std::condition_variable returned_;
};
