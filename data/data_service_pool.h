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
        // A database that does not answer yet is waited for: the connections
        // open at their first statements once it answers, and the database is
        // made ready then (see WaitingFor()).
        bool WaitForDatabase = false;
    };

    CDataServicePool() = default;
    ~CDataServicePool();
    CDataServicePool(const CDataServicePool &) = delete;
    CDataServicePool &operator=(const CDataServicePool &) = delete;

    // Opens every connection; false with the first failure's words.
    bool Open(const QString &connectionString, const Options &options, QString *error);
    void Close();
    int size() const;
    // Why the database is not ready yet (it did not answer); empty once it is.
    QString WaitingFor() const;
    // One more executor, for a thread that takes the place of one whose
    // executor stays stuck (see Lease::Retire).
    void Grow();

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
        // The executor is closed and dropped instead of given back: a thread
        // took its place (see Grow) while its statement was stuck.
        void Retire();

    private:
        CDataServicePool *pool_;
        CDataService *service_;
    };

    // Waits until an executor is free. While the database has not been made
    // ready (it did not answer at Open), that is tried first.
    Lease Acquire();

private:
    // One executor over the pool's database; `first` makes the database ready,
    // `wait` leaves it waiting for a database that does not answer (*waiting,
    // which on entry says that another found it so: this one does not ask).
    std::unique_ptr<CDataService> openService(bool first, bool wait, bool *waiting, QString *error);
    // Makes the database ready for the pool's connections, on one of them.
    bool prepareDatabase(CDataService &service, QString *error);
    void giveBack(CDataService *service);
    void retire(CDataService *service);

    QString connectionString_;
    Options options_;
    std::vector<std::unique_ptr<CDataService>> services_;
    std::vector<CDataService *> free_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    // The database has not been made ready: why, and the one making it ready now.
    QString waitingFor_;
    std::mutex preparing_;
};
