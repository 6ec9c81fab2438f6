/*
 * Runs a scripted HTTP server on a loopback port chosen by the kernel, served by one background
 * thread started in the constructor. `run` polls the listener in 10 ms slices and serves one
 * connection at a time. `serve` reads a request up to its blank line, records it, then takes the
 * next queued reply or repeats the last one. It sends the reply's steps with their pauses and may
 * then hold the connection open. The mutex guards the reply queue, the last reply and the recorded
 * requests, while atomics carry stopping, releasing and the connection count.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Poll timeout and sleep slice; it bounds how long a stop or release takes to be noticed.
constexpr int SliceMs = 10;
constexpr int RequestWaitMs = 5000;

// The port is left at 0 so the kernel picks a free one, and `getsockname` reads it back. On any
// failure the socket is closed and -1 is returned, leaving `port` unchanged.
int listenOnLoopback(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    listener_ = listenOnLoopback(port_);
    // This 500 reply answers connections made before anything is enqueued.
    last_ = Reply{{Step{withLength("no reply scripted", {}, "500 Internal Server Error"), 0}}};
    // Started last so the listener, port and default reply are set before `run` reads them.
    thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // Every wait in `run`, `serve` and `pause` checks `stop_` each slice, so the join does not
    // wait out a scripted delay.
    stop_ = true;
    thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

QString LocalHttpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void LocalHttpServer::enqueue(const Reply &reply)
{
    std::lock_guard lock(mutex_);
    replies_.push_back(reply);
}

void LocalHttpServer::release()
{
    // `pause` compares against the count it saw on entry. A release therefore ends pauses already
    // running, but not ones begun afterwards.
    ++released_;
}

QList<QByteArray> LocalHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LocalHttpServer::pause(int milliseconds)
{
    const int releasedBefore = released_.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        if (stop_ || released_.load() != releasedBefore)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(SliceMs));
    }
    return true;
}

void LocalHttpServer::run()
{
    // Connections are served one after another, so a held connection delays accepting the next
    // until it is released or times out.
    while (!stop_ && listener_ >= 0) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, SliceMs) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ++connections_;
        serve(connection);
        ::close(connection);
    }
}

void LocalHttpServer::serve(int connection)
{
    // The request: up to its empty line (the client sends no body).
    QByteArray request;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(RequestWaitMs);
    // Reading ends at the blank line, on stop, after 5 s, or when `recv` reports close or error.
    while (!request.contains("\r\n\r\n") && !stop_ && std::chrono::steady_clock::now() < until) {
        pollfd entry{connection, POLLIN, 0};
        if (::poll(&entry, 1, SliceMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
    }

    Reply reply;
    {
        std::lock_guard lock(mutex_);
        requests_.append(request);
        // Each reply popped from the queue becomes `last_`, so the last enqueued reply repeats for
        // every later connection.
        if (!replies_.empty()) {
            last_ = replies_.front();
            replies_.pop_front();
        }
        reply = last_;
    }
    if (reply.answer) {
        for (const Step &step : reply.steps) {
            if (step.delayMs > 0 && !pause(step.delayMs))
                return;
            // MSG_NOSIGNAL makes a peer that already closed produce an error return rather than
            // SIGPIPE.
            if (::send(connection, step.bytes.constData(), size_t(step.bytes.size()), MSG_NOSIGNAL)
                < 0)
                return;
        }
        if (reply.close)
            return;
    }
    // Held open until released, stopped, or a minute has passed.
    pause(60000);
}

QByteArray LocalHttpServer::withLength(const QByteArray &body, const QByteArray &headers,
                                       const QByteArray &status)
{
    // Example: body "abc" with the defaults gives "HTTP/1.1 200 OK\r\nContent-Length:
    // 3\r\n\r\nabc". Any `headers` must end each line with CRLF themselves.
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray LocalHttpServer::chunked(const QByteArray &body, int chunkSize, const QByteArray &headers)
{
    QByteArray out = "HTTP/1.1 200 OK\r\n" + headers + "Transfer-Encoding: chunked\r\n\r\n";
    // Example: a 10-byte body with chunkSize 4 gives chunks sized "4", "4" and "2", written in
    // hex. The loop advances by `chunkSize`, so it needs a positive value.
    for (qsizetype at = 0; at < body.size(); at += chunkSize) {
        const QByteArray piece = body.mid(at, chunkSize);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

quint16 LocalHttpServer::closedPort()
{
    // Stays 0 when listening failed; otherwise it is a port that was free and is now closed.
    quint16 port = 0;
    const int fd = listenOnLoopback(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
