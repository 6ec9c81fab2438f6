#pragma once

#include "data/data_service_pool.h"
#include "server/connection_loop.h"
#include "server/file_exchange.h"
#include "server/frame_intake.h"
#include "server/memory_budget.h"
#include "server/request_queue.h"
#include "server/request_watchdog.h"
#include "platform/request_deadline.h"
#include "server/server_limits.h"
#include "server/server_requests.h"
#include "server/session_table.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The application server: listens on a TCP port; one thread reads every
// connection's request frame and writes its reply (ConnectionLoop); Workers
// threads, each leasing one executor of the pool (one database connection),
// answer whole requests, at most RequestsPerUser of one session or user at
// once, users taking turns (FairQueue), and one more is kept for users with
// nothing running; Transfers threads (and one more kept the same way) move
// the files of uploads and downloads, as many of one session or user at once,
// taking turns the same way. Sessions without the design right run restricted (see
// RequestRights); no statement runs longer than StatementTimeoutMs and no
// request longer than RequestTimeoutMs (an administrator's import: than
// ImportTimeoutMs). A request whose statement answers no interrupt is answered
// at its time all the same: its thread is given up, another takes its place on
// a connection of its own, and its owner's turn is held until it really ends.
class ApplicationServer {
public:
    struct Settings {
        QString ConnectionString;      // the init-string form of "Data.dlk"
        QString ListenAddress = QStringLiteral("0.0.0.0");
        quint16 Port = 0;              // 0: any free port (see port())
        ServerLimits Limits;
        std::chrono::milliseconds SessionIdleLimit = std::chrono::minutes(30);
        // LZARI costs far more time than it saves on a fast network.
        bool CompressReplies = true;
        int Workers = 8;                 // threads answering requests, one database connection each (and
                                         // one more, kept for users with nothing running)
        int Transfers = 8;               // threads moving uploaded and downloaded files
        int StatementTimeoutMs = 25000;  // every statement; 0: none
        int RequestTimeoutMs = 30000;    // all statements and scripts of one request; 0: none
        int ImportTimeoutMs = 600000;    // the same for an administrator's import (command 11); 0: none
        int RequestsPerUser = 2;         // requests of one session, and of one user, answered at once
        qint64 SqliteValueBytes = qint64(64) << 20;  // longest text or blob of an SQLite value
        qint64 SqliteMemoryBytes = qint64(1) << 30;  // what SQLite may allocate, every connection together
        int ScriptTimeMs = 1000;         // one script evaluation
        qint64 ScriptMemoryBytes = qint64(256) << 20; // what one evaluation may allocate
        QString ScriptHelper;            // vesk-script; empty: DefaultScriptHelperPath()
    };

    explicit ApplicationServer(Settings settings);
    ~ApplicationServer();
    ApplicationServer(const ApplicationServer &) = delete;
    ApplicationServer &operator=(const ApplicationServer &) = delete;

    // Opens the database and starts listening; false with errorText() when either
    // fails. A database that does not answer yet is no failure: the server
    // starts (see databaseWaitingFor()) and serves once it answers.
    bool Start();
    // Stops accepting, lets every thread finish its request and closes every
    // connection. A thread still inside its request once `within` has passed
    // (in a call that answers no interrupt, say) is not waited for: Stop then
    // answers false, the server is left as it is (a later Stop waits again),
    // and a process that is to end must end without destroying it. What was
    // acknowledged is committed by then; what such a request did was not.
    bool Stop(std::chrono::milliseconds within = std::chrono::milliseconds::max());

    quint16 port() const { return loop_ ? loop_->port() : 0; }
    const QString &errorText() const { return error_; }
    // Why the database is not ready yet; empty once it is.
    QString databaseWaitingFor() const { return pool_.WaitingFor(); }
    SessionTable &sessions() { return sessions_; }
    // Connections open now, and those closed at once for want of room.
    int activeConnections() const { return loop_ ? loop_->activeConnections() : 0; }
    int refusedConnections() const { return loop_ ? loop_->refusedConnections() : 0; }
    const MemoryBudget &memoryBudget() const { return budget_; }

private:
    // A request with its head as the queue read it.
    struct Request {
        ConnectionLoop::Job Job;
        RequestHead Head;
    };
    struct Transfer {
        ConnectionLoop::Job Job;
        FileExchange Exchange;
    };

    // What a worker thread answers now, shared with the watchdog.
    struct Running {
        quint64 Job = 0;
        int LimitMs = 0;
        bool Busy = false;
        bool GivenUp = false;
        bool Kept = false; // the thread's own: one that takes its place is kept as well
        std::shared_ptr<platform::RequestDeadlineScope::Commits> Commits; // of the request under way
    };

    // `kept`: the thread kept for users with nothing running (FairQueue::Take).
    void work(bool kept);
    void transfer(bool kept);
    // True when the request was given up: the thread then leaves its place.
    bool answer(Request queued, const QueueOwner &owner, const std::shared_ptr<Running> &running);
    std::unique_ptr<CGetData> answerInTime(CDataService &service, ConnectionLoop::Job &job,
                                           std::unique_ptr<CSendData> &request, const QueueOwner &owner,
                                           const std::shared_ptr<Running> &running, bool *committed);
    // The request's time limit: an administrator's import has one of its own.
    int timeLimitOf(CDataService &service, const CSendData &request);
    // On the watchdog's thread: the request is answered now and another
    // thread takes this one's place.
    // False while the request's commit is under way or its writes are
    // stored: it is asked again a little later.
    bool giveUp(const std::shared_ptr<Running> &running, std::shared_ptr<platform::db::Connection> connection);
    std::unique_ptr<CGetData> timeUpReply(int limitMs) const;
    // The reply of a request refused for the memory budget; one whose writes
    // are stored says that they are.
    std::unique_ptr<CGetData> refusedReply(const QString &refusal, bool committed) const;
    QueueOwner ownerOf(const RequestHead &head);
    QByteArray replyFrame(const CGetData &reply) const;

    Settings settings_;
    CDataServicePool pool_;
    SessionTable sessions_;
    ServerRequests requests_;
    MemoryBudget budget_;
    FairQueue<Request> queue_;
    FairQueue<Transfer> transfers_;
    std::unique_ptr<RequestWatchdog> watchdog_;
    std::unique_ptr<ConnectionLoop> loop_;
    QString error_;
    std::atomic<bool> stopping_{false};
    bool started_ = false;
    std::int64_t heapLimitBefore_ = 0;

    // Starts a thread of the server's: counted until its body returns.
    void startThread(std::function<void()> body);

    std::mutex runningMutex_;
    std::mutex threadsMutex_; // threads_, liveThreads_ and stopping_, against threads taking given-up ones' places
    std::condition_variable threadEnded_;
    std::vector<std::thread> threads_;
    int liveThreads_ = 0;
};
