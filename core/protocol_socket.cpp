/*
 * Wraps one non-blocking IPv4 TCP descriptor so that every connect, send and receive waits through
 * waitFor. waitFor polls in slices of at most 100 ms up to the socket's time-out and asks the stop
 * check before each slice. transfer drives SendAll and RecvAll piece by piece, and most failures
 * close the descriptor so that later calls fail at once. The frame helpers at the end put a header
 * and its body on top of these calls.
 */
#include "core/protocol_socket.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace {

// Shared by all threads; each socket copies it once at construction, so a change reaches only
// sockets made afterwards.
std::atomic<int> waitTimeout{30000};

// A wait is cut into slices so that a stop request ends it within a moment.
constexpr int kWaitSliceMs = 100;

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

int ServerWaitTimeout()
{
    return waitTimeout.load();
}

void SetServerWaitTimeout(int milliseconds)
{
    waitTimeout.store(milliseconds);
}

ProtocolSocket::ProtocolSocket()
    : timeout_(ServerWaitTimeout())
{
}

ProtocolSocket::ProtocolSocket(int fd)
    : fd_(fd)
    , timeout_(ServerWaitTimeout())
{
    // An accepted descriptor is made non-blocking so that send and recv return EAGAIN instead of
    // blocking and waitFor does all the waiting.
    if (fd_ >= 0)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

ProtocolSocket::~ProtocolSocket()
{
    close();
}

// The source is left with -1, so its destructor closes nothing; the byte count is not carried
// over.
ProtocolSocket::ProtocolSocket(ProtocolSocket &&other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , timeout_(other.timeout_)
    , stop_(std::move(other.stop_))
{
}

ProtocolSocket &ProtocolSocket::operator=(ProtocolSocket &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        timeout_ = other.timeout_;
        stop_ = std::move(other.stop_);
    }
    return *this;
}

void ProtocolSocket::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

// Closes and returns false, so that failure paths can end with a single return fail().
bool ProtocolSocket::fail()
{
    close();
    return false;
}

bool ProtocolSocket::Create()
{
    close();
    // Non-blocking from the start, so connect returns EINPROGRESS and its completion is waited for
    // under the time-out.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd_ >= 0;
}

bool ProtocolSocket::SetOption(int level, int name, const void *value, unsigned length)
{
    return fd_ >= 0 && ::setsockopt(fd_, level, name, value, socklen_t(length)) == 0;
}

ProtocolSocket::Ready ProtocolSocket::waitFor(short events)
{
    if (fd_ < 0)
        return Ready::Failed;
    using Clock = std::chrono::steady_clock;
    // A negative time-out counts as zero: the first poll waits 0 ms and the wait then ends as
    // TimedOut.
    const auto deadline = Clock::now() + std::chrono::milliseconds(qMax(0, timeout_));
    for (;;) {
        if (stop_ && stop_())
            return Ready::Failed;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd_, events, 0};
        // Each poll lasts at most one slice, so a 30000 ms time-out is roughly 300 polls with a
        // stop check before each.
        const int result = ::poll(&entry, 1, int(std::clamp<qint64>(left, 0, kWaitSliceMs)));
        if (result > 0)
            return (entry.revents & POLLNVAL) ? Ready::Failed : Ready::Yes;
        if (result < 0 && errno != EINTR)
            return Ready::Failed;
        // A poll that ends with time still left, or one interrupted by a signal, goes round again.
        if (result == 0 && left <= 0)
            return Ready::TimedOut;
    }
}

bool ProtocolSocket::Connect(const QString &dottedAddress, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_pton accepts only dotted IPv4 text, so a host name fails here.
    if (fd_ < 0 || ::inet_pton(AF_INET, dottedAddress.toLatin1().constData(), &address.sin_addr) != 1)
        return fail();
    if (::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return true;
    // An interrupted connect is still under way and is treated like EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR)
        return fail();
    if (waitFor(POLLOUT) != Ready::Yes)
        return fail();
    int error = 0;
    socklen_t length = sizeof error;
    // A writable socket does not mean the connect succeeded; its outcome is read from SO_ERROR.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return fail();
    return true;
}

bool ProtocolSocket::WaitWritable()
{
    return waitFor(POLLOUT) == Ready::Yes || fail();
}

bool ProtocolSocket::WaitReadable()
{
    return waitFor(POLLIN) == Ready::Yes || fail();
}

bool ProtocolSocket::WaitReadable(bool *timedOut)
{
    const Ready ready = waitFor(POLLIN);
    *timedOut = ready == Ready::TimedOut;
    // A time-out returns true with the socket open, so a caller must read *timedOut before it
    // treats true as data to read.
    return ready == Ready::Yes || *timedOut || fail();
}

bool ProtocolSocket::transfer(qint64 size, short events, const Progress &progress, qsizetype pieceSize,
                              const std::function<ssize_t(qint64 done, qint64 piece)> &step)
{
    qint64 done = 0;
    while (done < size) {
        if (fd_ < 0)
            return false;
        // Example: 2500 bytes in pieces of 1024 take steps of 1024, 1024 and 452, with progress
        // reported at 1024, 2048 and 2500.
        const ssize_t n = step(done, qMin<qint64>(pieceSize, size - done));
        if (n > 0) {
            done += n;
            moved_ += n;
            if (progress)
                progress(done);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && wouldBlock(errno)) {
            if (waitFor(events) != Ready::Yes)
                return fail();
        } else {
            // A step that returns 0, or fails for another reason, ends the transfer. A send to a
            // peer whose answer is already waiting returns false but keeps the socket open so that
            // the answer can still be read.
            return events == POLLOUT && AnswerWaiting() ? false : fail();
        }
    }
    // A size of 0 moves nothing and only reports whether the socket is open.
    return fd_ >= 0;
}

bool ProtocolSocket::AnswerWaiting() const
{
    if (fd_ < 0)
        return false;
    char first;
    // MSG_PEEK leaves the byte for the receive that follows, and MSG_DONTWAIT keeps this check
    // from waiting.
    return ::recv(fd_, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

bool ProtocolSocket::SendAll(const char *data, qint64 size, const Progress &progress, qsizetype pieceSize)
{
    return transfer(size, POLLOUT, progress, pieceSize, [&](qint64 done, qint64 piece) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        return ::send(fd_, data + done, size_t(piece), MSG_NOSIGNAL);
    });
}

bool ProtocolSocket::RecvAll(char *into, qint64 size, const Progress &progress, qsizetype pieceSize)
{
    return transfer(size, POLLIN, progress, pieceSize, [&](qint64 done, qint64 piece) {
        return ::recv(fd_, into + done, size_t(piece), 0);
    });
}

qint64 ProtocolSocket::RecvSome(char *into, qint64 size)
{
    for (;;) {
        if (waitFor(POLLIN) != Ready::Yes) {
            fail();
            return -1;
        }
        // May return fewer bytes than asked for; callers must loop when they need an exact count.
        const ssize_t n = ::recv(fd_, into, size_t(size), 0);
        if (n > 0) {
            moved_ += n;
            return n;
        }
        if (n < 0 && (errno == EINTR || wouldBlock(errno)))
            continue;
        fail();
        return n == 0 ? 0 : -1;
    }
}

bool ProtocolSocket::SendInt32(qint32 value)
{
    char bytes[4];
    // Uses the same byte order as the frame header, so 1 goes out as the bytes 01 00 00 00.
    qToLittleEndian<qint32>(value, bytes);
    return SendAll(bytes, 4);
}

bool ProtocolSocket::RecvInt32(qint32 &value)
{
    char bytes[4];
    if (!RecvAll(bytes, 4))
        return false;
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

bool SendFrame(ProtocolSocket &socket, const FrameBody &body, const ProtocolSocket::Progress &progress)
{
    const QByteArray header = EncodeFrameHeader(FrameHeader{qint32(body.Bytes.size()), body.Compressed});
    return socket.SendAll(header) && socket.SendAll(body.Bytes, progress);
}

bool RecvFrameHeader(ProtocolSocket &socket, FrameHeader &header, qint32 maxLength)
{
    char bytes[kFrameHeaderSize];
    if (!socket.RecvAll(bytes, kFrameHeaderSize))
        return false;
    header = DecodeFrameHeader(bytes);
    // The length is checked before any buffer is sized from it. On a bad length the socket is
    // closed, because the stream position can no longer be trusted.
    if (header.Length < 1 || header.Length > maxLength) {
        socket.close();
        return false;
    }
    return true;
}

bool RecvFrame(ProtocolSocket &socket, FrameHeader &header, QByteArray &body, qint32 maxLength,
               const ProtocolSocket::Progress &progress)
{
    if (!RecvFrameHeader(socket, header, maxLength))
        return false;
    body = QByteArray(header.Length, Qt::Uninitialized);
    return socket.RecvAll(body.data(), body.size(), progress);
}
