/*
 * A single thread runs an epoll loop over a listening socket, an eventfd that other threads use to
 * wake it, and every accepted connection, each named in its events by an id. A connection is read
 * through its FrameIntake, handed whole to the Dispatch hook while it sits Busy and unwatched,
 * then written one reply and closed, so each connection carries one request. Workers answer
 * through Reply or Close, which queue a message under messagesMutex_ and wake the loop, and the
 * loop acts on it in takeMessages. After each wait the loop closes connections past their
 * deadlines. Listen must succeed before Start, and Stop joins the thread before closing the
 * descriptors.
 */
#include "server/connection_loop.h"

#include "core/reply_status.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBacklog = 128;
// The longest the loop sleeps between two looks at the deadlines.
constexpr int kTickMs = 100;
// Each recv and send moves at most this many bytes, and readFrom's stack buffer has this size.
constexpr qsizetype kPiece = 64 * 1024;

} // namespace

// Held by unique_ptr in connections_, so a reference to it stays valid while other entries come
// and go, until closeConnection erases it.
struct ConnectionLoop::Connection {
    Connection(const ServerLimits &limits) : Intake(limits) {}

    // Reading while the frame arrives, Busy while a worker holds the request (not registered with
    // epoll), Writing while the one reply goes out, after which the connection closes.
    enum class Phase { Reading, Busy, Writing };

    quint64 Id = 0;
    int Fd = -1;
    QString Peer;
    Phase Stage = Phase::Reading;
    unsigned Watched = 0; // epoll events registered; 0: not registered
    FrameIntake Intake;
    // Budget share of the incoming frame from afterPrefix; it moves into the Job at dispatch, and
    // a reply's own share replaces it in takeMessages.
    MemoryBudget::Reservation Reservation;
    // Reset at accept, when the body is admitted and when writing starts; the read deadlines and
    // the rate check count from it.
    Clock::time_point Start;         // of the phase's transfer
    Clock::time_point LastProgress;
    qint64 Moved = 0;                // bytes of the phase's transfer
    QByteArray Out;
    qint64 Sent = 0;
};

ConnectionLoop::ConnectionLoop(const ServerLimits &limits, MemoryBudget &budget, Hooks hooks)
    : limits_(limits)
    , budget_(budget)
    , hooks_(std::move(hooks))
{
}

ConnectionLoop::~ConnectionLoop()
{
    Stop();
}

// On failure the descriptors already opened stay set; Stop, which the destructor also runs, closes
// them.
bool ConnectionLoop::Listen(const QString &address, quint16 port, QString *error)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &in.sin_addr) != 1) {
        *error = QStringLiteral("不是IPv4地址:%1").arg(address);
        return false;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int one = 1;
    if (listener_ < 0 || epoll_ < 0 || wakeFd_ < 0
        || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
        || ::bind(listener_, reinterpret_cast<const sockaddr *>(&in), sizeof in) != 0
        || ::listen(listener_, kBacklog) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    socklen_t length = sizeof in;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&in), &length);
    // With port 0 the kernel picks a free port; getsockname reads it back so port() reports the
    // real one.
    port_ = ntohs(in.sin_port);
    // Events carry the connection id; 0 is the listener, 1 the wake-up.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = 0;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event);
    event.data.u64 = 1;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &event);
    // Ids 0 and 1 name the listener and the eventfd, so connections start at 2.
    nextId_ = 2;
    return true;
}

void ConnectionLoop::Start()
{
    thread_ = std::thread([this] { run(); });
}

// The wake-up makes epoll_wait return at once instead of at its tick; run closes every connection
// before it returns. A second call finds the thread not joinable and the descriptors at -1, and
// does nothing more.
void ConnectionLoop::Stop()
{
    stopping_.store(true);
    wake();
    if (thread_.joinable())
        thread_.join();
    for (const int fd : {listener_, epoll_, wakeFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
    listener_ = epoll_ = wakeFd_ = -1;
}

// The reservation travels with the frame, so the reply's memory stays counted until its connection
// closes.
void ConnectionLoop::Reply(quint64 id, QByteArray frame, MemoryBudget::Reservation held)
{
    {
        std::lock_guard lock(messagesMutex_);
        messages_.push_back({id, true, std::move(frame), std::move(held)});
    }
    wake();
}

void ConnectionLoop::Close(quint64 id)
{
    {
        std::lock_guard lock(messagesMutex_);
        messages_.push_back({id, false, QByteArray(), {}});
    }
    wake();
}

// Adds 1 to the eventfd counter; several wake-ups before the loop reads merge into one event.
void ConnectionLoop::wake()
{
    if (wakeFd_ >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void ConnectionLoop::run()
{
    std::vector<epoll_event> events(256);
    while (!stopping_.load()) {
        // On EINTR n is -1 and no event is handled; deadlines are still checked.
        const int n = ::epoll_wait(epoll_, events.data(), int(events.size()), kTickMs);
        for (int i = 0; i < n && !stopping_.load(); ++i) {
            const quint64 id = events[size_t(i)].data.u64;
            if (id == 0) {
                acceptAll();
                continue;
            }
            if (id == 1) {
                quint64 count = 0;
                // Reading resets the counter, otherwise the level-triggered eventfd would keep
                // reporting.
                [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &count, sizeof count);
                takeMessages();
                continue;
            }
            const auto it = connections_.find(id);
            // An event can name a connection closed earlier in the same batch; it is skipped.
            if (it == connections_.end())
                continue;
            Connection &c = *it->second;
            if (c.Stage == Connection::Phase::Writing)
                writeTo(c);
            else if (c.Stage == Connection::Phase::Reading)
                readFrom(c);
        }
        enforceDeadlines(Clock::now());
    }
    // Ids are copied first because closeConnection erases from the map being walked.
    std::vector<quint64> ids;
    for (const auto &item : connections_)
        ids.push_back(item.first);
    for (const quint64 id : ids)
        closeConnection(id);
}

void ConnectionLoop::acceptAll()
{
    // The listener is non-blocking, so every pending connection is taken in one go.
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // EAGAIN, or EMFILE and the like: the next round tries again
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        const QString address = QString::fromLatin1(text);
        const auto held = perAddress_.find(address);
        bool room = held == perAddress_.end() || held->second < limits_.MaxConnectionsPerAddress;
        if (room) {
            // The quarter kept for requests under way is never taken by connections
            // that have shown nothing yet: the oldest of those gives way.
            const int share = limits_.MaxConnections - limits_.MaxConnections / 4;
            const int waiting = int(std::count_if(connections_.begin(), connections_.end(),
                                                  [this](const auto &item) { return unvouched(*item.second); }));
            if (active_.load() >= limits_.MaxConnections || waiting >= share)
                room = displaceUnvouched() && active_.load() < limits_.MaxConnections;
        }
        // Closing another connection may have dropped this address's count.
        int &from = perAddress_[address];
        if (!room) {
            // An address that operator[] just inserted with 0 is removed again, so refused peers
            // leave no entries.
            if (from == 0)
                perAddress_.erase(address);
            refused_.fetch_add(1);
            ::close(fd);
            continue;
        }
        ++from;
        auto c = std::make_unique<Connection>(limits_);
        c->Id = nextId_++;
        c->Fd = fd;
        c->Peer = address;
        c->Start = c->LastProgress = Clock::now();
        Connection &ref = *c;
        connections_.emplace(c->Id, std::move(c));
        active_.fetch_add(1);
        watch(ref, EPOLLIN);
    }
}

// A reading connection that has not yet been through afterPrefix: its header, its prefix, or its
// head awaiting admission.
bool ConnectionLoop::unvouched(const Connection &c) const
{
    if (c.Stage != Connection::Phase::Reading)
        return false;
    const FrameIntake::State state = c.Intake.state();
    return state == FrameIntake::State::Header || state == FrameIntake::State::Prefix
           || state == FrameIntake::State::NeedsToken;
}

// Picks the address with most such connections (the first in map order on a tie), closes its
// oldest by Start, and counts it as refused; false only when there is none, so oldest is never
// null below.
bool ConnectionLoop::displaceUnvouched()
{
    std::map<QString, int> waiting;
    for (const auto &[id, c] : connections_) {
        if (unvouched(*c))
            ++waiting[c->Peer];
    }
    if (waiting.empty())
        return false;
    const QString heaviest =
        std::max_element(waiting.begin(), waiting.end(), [](const auto &a, const auto &b) { return a.second < b.second; })
            ->first;
    const Connection *oldest = nullptr;
    for (const auto &[id, c] : connections_) {
        if (c->Peer == heaviest && unvouched(*c) && (!oldest || c->Start < oldest->Start))
            oldest = c.get();
    }
    closeConnection(oldest->Id);
    refused_.fetch_add(1);
    return true;
}

// A registered descriptor is modified, so the new set replaces the old, as EPOLLIN gives way to
// EPOLLOUT in startWriting.
void ConnectionLoop::watch(Connection &c, unsigned events)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = c.Id;
    ::epoll_ctl(epoll_, c.Watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.Fd, &event);
    c.Watched = events;
}

void ConnectionLoop::unwatch(Connection &c)
{
    if (c.Watched)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.Fd, nullptr);
    c.Watched = 0;
}

// wanted caps each recv so no byte beyond what the intake asks for is read. EINTR returns like
// EAGAIN; the level-triggered socket is reported again.
void ConnectionLoop::readFrom(Connection &c)
{
    const quint64 id = c.Id;
    // Whether the connection is still there after a step that may close it.
    const auto alive = [this, id] { return connections_.count(id) > 0; };
    char piece[kPiece];
    for (;;) {
        const qsizetype wanted = std::min<qsizetype>(kPiece, c.Intake.wanted());
        if (wanted <= 0)
            return;
        const ssize_t n = ::recv(c.Fd, piece, size_t(wanted), 0);
        // Zero is the peer's orderly close.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            closeConnection(id);
            return;
        }
        if (n < 0)
            return;
        // Moved feeds the rate check of the read deadlines.
        c.Moved += n;
        c.LastProgress = Clock::now();
        switch (c.Intake.feed(piece, n)) {
        case FrameIntake::State::Failed:
            // Not a frame this server reads: no reply.
            closeConnection(id);
            return;
        case FrameIntake::State::NeedsToken:
            // afterPrefix may close the connection or switch it to Writing through refuse; c may
            // be gone, so alive() is asked before touching it.
            afterPrefix(c);
            if (!alive() || c.Stage != Connection::Phase::Reading)
                return;
            // A small body of a large record is whole already.
            if (c.Intake.state() == FrameIntake::State::Complete) {
                dispatch(c);
                return;
            }
            break;
        case FrameIntake::State::Complete:
            dispatch(c);
            return;
        default:
            break;
        }
    }
}

void ConnectionLoop::dispatch(Connection &c)
{
    // Unwatched, a Busy connection's later bytes or hangup are not reported; its descriptor stays
    // open and goes with the Job.
    unwatch(c);
    c.Stage = Connection::Phase::Busy;
    Job job;
    job.Id = c.Id;
    job.Fd = c.Fd;
    job.Peer = c.Peer;
    job.Header = c.Intake.header();
    job.Body = c.Intake.takeBody();
    job.Reservation = std::move(c.Reservation);
    hooks_.Dispatch(std::move(job));
}

// A frame too large to take on trust: its sender must hold a session, and the
// whole request must fit into the memory budget, before the rest is read.
void ConnectionLoop::afterPrefix(Connection &c)
{
    // A missing head closes without any reply. Without an Admit hook every large frame is answered
    // as expired.
    const std::optional<RequestHead> &head = c.Intake.head();
    if (!head) {
        closeConnection(c.Id);
        return;
    }
    QString holder;
    const Admission admission = hooks_.Admit ? hooks_.Admit(head->Token, c.Peer, &holder) : Admission::Expired;
    if (admission == Admission::ShutOut) {
        closeConnection(c.Id);
        return;
    }
    if (admission == Admission::Expired) {
        refuse(c, ReplyStatus::TokenExpired, QString());
        return;
    }
    // The frame is its sender's from its first bytes: however many a user
    // trickles in, they hold no more than that user's share.
    c.Reservation = budget_.TryReserve(c.Intake.cost(), holder);
    // No bytes reserved means the budget, or the holder's share of it, had no room for the whole
    // request.
    if (c.Reservation.bytes() == 0) {
        refuse(c, ReplyStatus::Failed, QStringLiteral("服务器繁忙:正在接收的请求已占满内存,请稍后再试"));
        return;
    }
    c.Intake.accept();
    // The body's own deadline: from here on at the least transfer rate.
    c.Start = Clock::now();
    c.Moved = 0;
}

// The reply goes at once and the connection closes once it is written: the
// rest of the body is never read, so a sender without a good token holds its
// place no longer than its first bytes took. A peer still sending finds the
// reply waiting when its sending fails.
void ConnectionLoop::refuse(Connection &c, qint32 status, const QString &message)
{
    startWriting(c, hooks_.RefusalReply ? hooks_.RefusalReply(status, message) : QByteArray());
}

void ConnectionLoop::startWriting(Connection &c, QByteArray frame)
{
    // An empty frame, as refuse sends when there is no RefusalReply hook, closes at once.
    if (frame.isEmpty()) {
        closeConnection(c.Id);
        return;
    }
    c.Stage = Connection::Phase::Writing;
    c.Out = std::move(frame);
    c.Sent = 0;
    c.Start = c.LastProgress = Clock::now();
    c.Moved = 0;
    watch(c, EPOLLOUT);
    // The first send is tried at once; only what the socket does not take waits for EPOLLOUT.
    writeTo(c);
}

void ConnectionLoop::writeTo(Connection &c)
{
    while (c.Sent < c.Out.size()) {
        const ssize_t n = ::send(c.Fd, c.Out.constData() + c.Sent, size_t(std::min<qint64>(kPiece, c.Out.size() - c.Sent)),
                                 MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // A send of zero bytes, or a failure other than a retry, closes the connection.
        if (n <= 0) {
            closeConnection(c.Id);
            return;
        }
        c.Sent += n;
        c.Moved += n;
        c.LastProgress = Clock::now();
    }
    closeConnection(c.Id);
}

void ConnectionLoop::takeMessages()
{
    // Swapping under the lock lets Reply and Close go on queueing while frames are written.
    std::deque<Message> taken;
    {
        std::lock_guard lock(messagesMutex_);
        taken.swap(messages_);
    }
    for (Message &m : taken) {
        const auto it = connections_.find(m.Id);
        // A later message for an id already answered or closed, such as a late reply after a
        // time-up reply, finds the connection Writing or gone and is dropped.
        if (it == connections_.end() || it->second->Stage != Connection::Phase::Busy)
            continue;
        if (m.HasFrame) {
            it->second->Reservation = std::move(m.Held);
            startWriting(*it->second, std::move(m.Frame));
        }
        else
            closeConnection(m.Id);
    }
}

// For example, with FirstFrameMs 5000 and MinTransferRate 1000, at 8 s after Start at least 3000
// bytes must have moved. A rate of 0 or less turns the check off.
bool ConnectionLoop::slowerThanAllowed(const Connection &c, Clock::time_point now) const
{
    const auto grace = std::chrono::milliseconds(limits_.FirstFrameMs);
    if (now - c.Start <= grace || limits_.MinTransferRate <= 0)
        return false;
    const double seconds = std::chrono::duration<double>(now - c.Start - grace).count();
    return double(c.Moved) < double(limits_.MinTransferRate) * seconds;
}

// Busy connections never expire here; workers answer them. Ids are gathered first because closing
// erases from the map.
void ConnectionLoop::enforceDeadlines(Clock::time_point now)
{
    std::vector<quint64> expired;
    for (const auto &[id, c] : connections_) {
        bool late = false;
        switch (c->Stage) {
        case Connection::Phase::Reading:
            if (c->Intake.state() == FrameIntake::State::Body)
                late = now - c->Start > std::chrono::milliseconds(limits_.RequestDeadlineMs) || slowerThanAllowed(*c, now);
            else
                late = now - c->Start > std::chrono::milliseconds(limits_.FirstFrameMs);
            break;
        case Connection::Phase::Writing:
            late = now - c->LastProgress > std::chrono::milliseconds(limits_.WaitTimeoutMs) || slowerThanAllowed(*c, now);
            break;
        case Connection::Phase::Busy:
            break;
        }
        if (late)
            expired.push_back(id);
    }
    for (const quint64 id : expired)
        closeConnection(id);
}

// Unknown ids are ignored, so closing an id twice does nothing. Removing it from epoll before
// close keeps stale registrations out.
void ConnectionLoop::closeConnection(quint64 id)
{
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    Connection &c = *it->second;
    unwatch(c);
    ::close(c.Fd);
    const auto address = perAddress_.find(c.Peer);
    if (address != perAddress_.end() && --address->second <= 0)
        perAddress_.erase(address);
    connections_.erase(it);
    active_.fetch_sub(1);
}
