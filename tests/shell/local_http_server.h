#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A real HTTP server on 127.0.0.1 (a free port) for the client's tests. Each connection
// gets the next scripted reply: bytes sent in steps with pauses, so framing can be cut
// anywhere, and a server that stalls or never answers can be played. Every wait of its
// own is bounded, and it stops and joins its thread when destroyed.
class LocalHttpServer {
public:
    struct Step {
        QByteArray bytes;
        int delayMs = 0; // pause before these bytes
    };
    struct Reply {
        QList<Step> steps;
        bool close = true;  // close after the last step; else hold the connection open
        bool answer = true; // false: read the request and never answer
    };

    LocalHttpServer();
    ~LocalHttpServer();

    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    quint16 port() const { return port_; }
    // "127.0.0.1:port", the host part of a URL.
    QString host() const;

    // Replies for the next connections in order; once used up, every connection gets
    // the last one again.
    void enqueue(const Reply &reply);
    void enqueue(const QByteArray &wholeReply) { enqueue(Reply{{Step{wholeReply, 0}}}); }
    // Ends every held connection now.
    void release();

    QList<QByteArray> requests() const;
    int connectionCount() const { return connections_.load(); }

    // A reply with these headers and body, the Content-Length set.
    static QByteArray withLength(const QByteArray &body, const QByteArray &headers = {},
                                 const QByteArray &status = "200 OK");
    // The body in chunks of at most `chunkSize` bytes, last chunk and empty trailer.
    static QByteArray chunked(const QByteArray &body, int chunkSize,
                              const QByteArray &headers = {});
    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

private:
    void run();
    void serve(int connection);
    bool pause(int milliseconds); // false when stopped or released meanwhile

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> released_{0};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    Reply last_;
    QList<QByteArray> requests_;
    std::thread thread_;
};
