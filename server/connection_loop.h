#pragma once

#include "core/protocol_frame.h"
#include "server/frame_intake.h"
#include "server/memory_budget.h"
#include "server/server_limits.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// The listening socket and every connection nobody is working on: one thread
// accepts, reads request frames and writes replies for all of them, waiting on
// all sockets at once. A slow or silent peer costs its own connection only,
// never the accept or another connection's turn; a thread of the server takes
// a connection only once its whole request frame has arrived.
//
// Limits: MaxConnections in all and MaxConnectionsPerAddress from one address
// (more are closed as soon as accepted), FirstFrameMs for the frame header and
// the first body bytes, PreLoginFrameBytes read before a large frame's token
// is known good, the memory budget for large frames (each within its sender's
// share), RequestDeadlineMs and MinTransferRate for the rest of a body and
// for a reply.
//
// A large frame's token is checked as soon as its first bytes show it; a
// frame whose token is no good is answered at once and its connection closed,
// never read to its end. A quarter of the connections is kept for requests
// under way: connections still waiting for their first frame, without a
// token shown good, hold at most three quarters, and a new connection past
// that takes the place of the oldest of them (from the address holding most).
class ConnectionLoop {
public:
    enum class Admission { Served, Expired, ShutOut };

    // A whole request frame and its connection, handed to the server.
    struct Job {
        quint64 Id = 0;
        int Fd = -1; // still the loop's: use it, never close it
        QString Peer;
        FrameHeader Header;
        QByteArray Body;
        MemoryBudget::Reservation Reservation;
    };

    struct Hooks {
        // Each whole frame, called on the loop's thread.
        std::function<void(Job)> Dispatch;
        // Whether the sender of a large frame may send its body: a session's
        // token; Expired is told so (status 2), ShutOut closed without a word.
        // Served sets `holder`: whose share of the memory budget the frame takes.
        std::function<Admission(qint32 token, const QString &peer, QString *holder)> Admit;
        // The reply frame to a large frame refused before its body was kept:
        // status 2 without a session, else status 0 with the text.
        std::function<QByteArray(qint32 status, const QString &message)> RefusalReply;
    };

    ConnectionLoop(const ServerLimits &limits, MemoryBudget &budget, Hooks hooks);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop &) = delete;
    ConnectionLoop &operator=(const ConnectionLoop &) = delete;

    bool Listen(const QString &address, quint16 port, QString *error);
    quint16 port() const { return port_; }
    void Start();
    // Closes every connection; later Reply and Close calls are ignored.
    void Stop();

    // From any thread, for a connection handed out in a Job: send the frame,
    // then close; or close without a reply.
    void Reply(quint64 id, QByteArray frame, MemoryBudget::Reservation held = {});
    void Close(quint64 id);

    int activeConnections() const { return active_.load(); }
    // Connections closed for want of room: at once, or to make room for a newer one.
    int refusedConnections() const { return refused_.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    void run();
    void acceptAll();
    void readFrom(Connection &c);
    void writeTo(Connection &c);
    void afterPrefix(Connection &c);
    // Connections still waiting for their first frame without a token shown good.
    bool unvouched(const Connection &c) const;
    // Closes the oldest unvouched connection of the address holding most; false when there is none.
    bool displaceUnvouched();
    void dispatch(Connection &c);
    void refuse(Connection &c, qint32 status, const QString &message);
    void startWriting(Connection &c, QByteArray frame);
    void closeConnection(quint64 id);
    void takeMessages();
    void enforceDeadlines(Clock::time_point now);
    bool slowerThanAllowed(const Connection &c, Clock::time_point now) const;
    void watch(Connection &c, unsigned events);
    void unwatch(Connection &c);
    void wake();

    const ServerLimits limits_;
    MemoryBudget &budget_;
    Hooks hooks_;
    int listener_ = -1;
    int epoll_ = -1;
    int wakeFd_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> active_{0};
    std::atomic<int> refused_{0};
    quint64 nextId_ = 1;
    std::map<quint64, std::unique_ptr<Connection>> connections_;
    std::map<QString, int> perAddress_;

    struct Message {
        quint64 Id;
        bool HasFrame;
        QByteArray Frame;
        MemoryBudget::Reservation Held; // the reply's share of the budget, until it is written
    };
    std::mutex messagesMutex_;
    std::deque<Message> messages_;
};
