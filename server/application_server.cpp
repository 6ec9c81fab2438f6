#include "server/application_server.h"

#include "core/protocol_socket.h"
#include "data/database_kind.h"
#include "reports/fill/report_fill_registration.h"
#include "server/server_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often the accept loop looks at the stop flag.
constexpr int kAcceptSliceMs = 100;
constexpr int kBacklog = 128;

} // namespace

ApplicationServer::ApplicationServer(Settings settings)
    : settings_(std::move(settings))
    , sessions_(settings_.SessionIdleLimit)
    , requests_(service_, sessions_)
{
}

ApplicationServer::~ApplicationServer()
{
    Stop();
}

bool ApplicationServer::Start()
{
    // Report requests are filled here, as the client fills them on its own database.
    RegisterReportFill();
    if (!service_.m_MainConnection.Open(settings_.ConnectionString)) {
        error_ = service_.m_MainConnection.GetLastErrorText();
        return false;
    }
    const int kind = DatabaseKindOf(settings_.ConnectionString);
    if (kind >= 0)
        SetDatabaseKind(kind);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(settings_.Port);
    if (::inet_pton(AF_INET, settings_.ListenAddress.toLatin1().constData(), &address.sin_addr) != 1) {
        error_ = QStringLiteral("not an IPv4 address: %1").arg(settings_.ListenAddress);
        return false;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
        || ::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener_, kBacklog) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        if (listener_ >= 0)
            ::close(std::exchange(listener_, -1));
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void ApplicationServer::Stop()
{
    stopping_.store(true);
    if (acceptThread_.joinable())
        acceptThread_.join();
    if (listener_ >= 0)
        ::close(std::exchange(listener_, -1));
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return active_.load() == 0; });
}

void ApplicationServer::acceptLoop()
{
    while (!stopping_.load()) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, kAcceptSliceMs) <= 0)
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue; // EMFILE and the like: the next round tries again
        if (active_.load() >= settings_.Limits.MaxConnections) {
            refused_.fetch_add(1);
            ::close(fd);
            continue;
        }
        active_.fetch_add(1);
        try {
            std::thread([this, fd] { serve(fd); }).detach();
        } catch (const std::system_error &) {
            ::close(fd);
            std::lock_guard lock(mutex_);
            active_.fetch_sub(1);
            idle_.notify_all();
        }
    }
}

void ApplicationServer::serve(int fd)
{
    try {
        ProtocolSocket socket(fd);
        ServeConnection(socket, requests_, settings_.Limits, [this] { return stopping_.load(); },
                        settings_.CompressReplies);
    } catch (const std::exception &) {
        // One request that could not be answered (out of memory, say) costs its
        // connection, never the server.
    }
    // The last touch of the server: Stop() returns only once every thread got here.
    std::lock_guard lock(mutex_);
    active_.fetch_sub(1);
    idle_.notify_all();
}
