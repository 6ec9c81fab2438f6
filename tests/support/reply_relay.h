#pragma once

// A relay on 127.0.0.1 between the client and the application server, which can
// hold a reply back: every byte passes at once, except what the server sends on a
// connection the relay was told to hold, which waits until the test releases it.
// Each asynchronous request of the client opens a connection of its own, so a test
// holds the reply of one request and lets a later one overtake it: the order of the
// replies is certain, not a matter of timing.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk::test {

class ReplyRelay {
public:
    explicit ReplyRelay(quint16 serverPort)
        : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener_, 64) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        port_ = ntohs(address.sin_port);
        if (::pipe2(wake_, O_CLOEXEC) != 0)
            return;
        thread_ = std::thread([this] { run(); });
    }

    ~ReplyRelay()
    {
        stop_.store(true);
        poke();
        if (thread_.joinable())
            thread_.join();
        for (Link &link : links_) {
            ::close(link.client);
            ::close(link.server);
        }
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0)
                ::close(fd);
    }

    ReplyRelay(const ReplyRelay &) = delete;
    ReplyRelay &operator=(const ReplyRelay &) = delete;

    // 0 when the relay could not listen.
    quint16 port() const { return thread_.joinable() ? port_ : 0; }

    // The next connection the client opens has its reply held back.
    void HoldNext()
    {
        std::lock_guard lock(mutex_);
        ++toHold_;
    }

    // No connection opened from now on is held.
    void HoldNoMore()
    {
        std::lock_guard lock(mutex_);
        toHold_ = 0;
    }

    // How many connections were held so far (counted when they are opened).
    int HeldCount() const { return held_.load(); }
    // How many connections the client opened through the relay so far.
    int ConnectionCount() const { return accepted_.load(); }

    // Runs on the user-interface thread each time a connection is held, with the
    // number held so far, in whatever event loop runs there next (the wait of the
    // request's own submission, or the test's): what the user does while that
    // reply is held.
    void WhileHeld(std::function<void(int held)> action)
    {
        std::lock_guard lock(mutex_);
        whileHeld_ = std::move(action);
    }

    // Every reply held so far goes on to the client.
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            releaseAll_ = true;
        }
        poke();
    }

    // The reply held first of those still held goes on to the client.
    void ReleaseOldest()
    {
        {
            std::lock_guard lock(mutex_);
            ++releaseOldest_;
        }
        poke();
    }

private:
    struct Link {
        int client = -1;
        int server = -1;
        bool held = false;
        bool serverDone = false;
        std::string waiting; // the server's bytes not yet passed on
    };

    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void poke()
    {
        if (wake_[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
        }
    }

    static bool writeAll(int fd, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(serverPort_);
        if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        Link link;
        link.client = client;
        link.server = server;
        std::function<void(int)> whileHeld;
        {
            std::lock_guard lock(mutex_);
            if (toHold_ > 0) {
                --toHold_;
                link.held = true;
                whileHeld = whileHeld_;
            }
        }
        ++accepted_;
        links_.push_back(std::move(link));
        if (links_.back().held) {
            const int held = ++held_;
            if (whileHeld && QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [whileHeld, held] { whileHeld(held); }, Qt::QueuedConnection);
        }
    }

    // Passes what is waiting on when the link is not held; false once the link is done.
    static bool flush(Link &link)
    {
        if (link.held)
            return true;
        if (!link.waiting.empty()) {
            if (!writeAll(link.client, link.waiting.data(), link.waiting.size()))
                return false;
            link.waiting.clear();
        }
        return !link.serverDone;
    }

    void run()
    {
        char buffer[65536];
        while (!stop_.load()) {
            {
                std::lock_guard lock(mutex_);
                if (releaseAll_) {
                    releaseAll_ = false;
                    releaseOldest_ = 0;
                    for (Link &link : links_)
                        link.held = false;
                }
                for (Link &link : links_) {
                    if (releaseOldest_ == 0)
                        break;
                    if (link.held) {
                        link.held = false;
                        --releaseOldest_;
                    }
                }
                releaseOldest_ = 0; // nothing more held to release

            }
            for (auto it = links_.begin(); it != links_.end();) {
                if (!flush(*it)) {
                    ::close(it->client);
                    ::close(it->server);
                    it = links_.erase(it);
                } else {
                    ++it;
                }
            }
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Link &link : links_) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.serverDone ? -1 : link.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
                return;
            if (fds[0].revents) {
                [[maybe_unused]] const auto got = ::read(wake_[0], buffer, sizeof buffer);
            }
            if (fds[1].revents & POLLIN)
                accept();
            size_t at = 2;
            for (auto it = links_.begin(); it != links_.end() && at + 1 < fds.size(); at += 2) {
                bool done = false;
                if (fds[at].revents) {
                    const ssize_t n = ::recv(it->client, buffer, sizeof buffer, 0);
                    if (n > 0)
                        done = !writeAll(it->server, buffer, size_t(n));
                    else
                        done = true; // the client gave up: nothing to hold for it
                }
                if (!done && fds[at + 1].revents) {
                    const ssize_t n = ::recv(it->server, buffer, sizeof buffer, 0);
                    if (n > 0)
                        it->waiting.append(buffer, size_t(n));
                    else
                        it->serverDone = true;
                }
                if (done) {
                    ::close(it->client);
                    ::close(it->server);
                    it = links_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    quint16 serverPort_;
    quint16 port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> held_{0};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    int toHold_ = 0;
    bool releaseAll_ = false;
    int releaseOldest_ = 0;
    std::function<void(int)> whileHeld_;
    std::list<Link> links_; // the relay's thread alone
};

} // namespace vesk::test
