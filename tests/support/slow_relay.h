/*
 * Runs one acceptor thread that polls the listening socket and starts a thread per accepted
 * connection; each of those runs pass with its own connection to the server. A per-connection
 * shared atomic flag links the queued user-interface action to its pass thread: it starts false
 * while an action is pending and turns true only after the action has run. The destructor sets
 * stop_, joins the acceptor first and then every pass thread.
 */
#pragma once

// A relay on 127.0.0.1 between the client and the application server that makes
// the line slow: every reply of the server reaches the client `delayMs` after it
// came. What the user does while a reply travels is set with OnNextRequest: it runs
// on the user-interface thread once the next connection opens, and that
// connection's reply waits until it has run, so the action falls inside the wait
// for certain.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vesk::test {

class SlowRelay {
public:
    // When bind, listen or getsockname fails, port_ stays 0 and no acceptor starts, so port()
    // returns 0.
    SlowRelay(quint16 serverPort, int delayMs) : serverPort_(serverPort), delay_(delayMs)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener_, 64) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~SlowRelay()
    {
        // The acceptor and every pass loop check stop_ after their poll returns, within 50 or 20
        // ms, so the joins below return soon.
        stop_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        // Joined only after the acceptor, so no thread is added to links_ while this loop walks
        // it.
        for (std::thread &link : links_)
            link.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    int Requests() const { return requests_.load(); }
    // What the user does while the next request's reply is on its way.
    void OnNextRequest(std::function<void()> action)
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(action);
    }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    // Loops because send may take only part of the bytes; MSG_NOSIGNAL makes a closed peer return
    // false rather than raise SIGPIPE.
    static bool sendAll(int fd, const std::string &bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += size_t(n);
        }
        return true;
    }
    void acceptLoop()
    {
        while (!stop_) {
            pollfd fd{listener_, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++requests_;
            // True by default, so a connection with no pending action never waits for one.
            auto done = std::make_shared<std::atomic<bool>>(true);
            {
                std::lock_guard lock(mutex_);
                if (next_) {
                    done->store(false);
                    // std::exchange empties next_, so the action belongs to this one connection;
                    // later connections are not held until OnNextRequest is called again.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [action = std::exchange(next_, {}), done] {
                            action();
                            done->store(true);
                        },
                        Qt::QueuedConnection);
                }
            }
            // The lambda's copy of the shared pointer keeps the atomic alive for as long as pass
            // reads it by reference.
            links_.emplace_back([this, client, done] { pass(client, *done); });
        }
    }
    void pass(int client, const std::atomic<bool> &done)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(serverPort_);
        if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            std::string reply;
            bool serverDone = false;
            // The maximum time point means no reply byte has come yet. With a delay of 300 ms and
            // the first byte at 100 ms, the reply goes out at the first turn at or after 400 ms on
            // which done is true.
            auto came = std::chrono::steady_clock::time_point::max();
            char buffer[65536];
            while (!stop_) {
                if (!reply.empty() && done && std::chrono::steady_clock::now() >= came + delay_) {
                    if (!sendAll(client, reply))
                        break;
                    reply.clear();
                }
                // Ends only after the server closed and everything it sent has reached the client.
                if (serverDone && reply.empty())
                    break;
                pollfd fds[2] = {{client, POLLIN, 0}, {serverDone ? -1 : server, POLLIN, 0}};
                ::poll(fds, 2, 20);
                if (fds[0].revents) {
                    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                    // Bytes from the client reach the server at once; a closed client or a failed
                    // send ends the link.
                    if (n <= 0 || !sendAll(server, std::string(buffer, size_t(n))))
                        break;
                }
                if (fds[1].revents) {
                    const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        // came is never reset after a send, so bytes arriving after the first
                        // delay has passed go on at the next turn.
                        if (reply.empty() && came == std::chrono::steady_clock::time_point::max())
                            came = std::chrono::steady_clock::now();
                        reply.append(buffer, size_t(n));
                    } else {
                        // Zero or an error both mean the server is done; its descriptor becomes -1
                        // so poll skips it.
                        serverDone = true;
                    }
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    quint16 serverPort_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::function<void()> next_;
    std::thread acceptor_;
    std::list<std::thread> links_; // the acceptor's thread, then the destructor
};

} // namespace vesk::test
