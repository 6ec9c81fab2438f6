#pragma once

#include "core/protocol_frame.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// Each wait of an exchange with the application server (connecting, room to send,
// data to receive) ends after this many milliseconds; 30000 unless set.
int ServerWaitTimeout();
void SetServerWaitTimeout(int milliseconds);

// Transfers go in pieces of this size so that the progress bar moves.
constexpr qsizetype kTransferPieceSize = 1024;

// One TCP connection of the protocol, on a non-blocking descriptor whose every wait is
// bounded by the socket's time-out. Each operation that fails closes the socket (a send
// to a peer that has answered excepted, see SendAll); later operations then fail at once. Used by the client and by servers alike.
class ProtocolSocket {
public:
    using Progress = std::function<void(qint64 total)>;

    ProtocolSocket();
    // Takes over a connected descriptor (an accepted connection).
    explicit ProtocolSocket(int fd);
    ~ProtocolSocket();
    ProtocolSocket(ProtocolSocket &&other) noexcept;
    ProtocolSocket &operator=(ProtocolSocket &&other) noexcept;
    ProtocolSocket(const ProtocolSocket &) = delete;
    ProtocolSocket &operator=(const ProtocolSocket &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    // Milliseconds per wait; ServerWaitTimeout() at construction.
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }
    int timeout() const { return timeout_; }
    // Asked during every wait; true ends the wait as a failure.
    void setStopCheck(std::function<bool()> stop) { stop_ = std::move(stop); }
    // Bytes sent and received so far (a stop check may hold a peer to a rate).
    qint64 bytesMoved() const { return moved_; }

    // A new IPv4 TCP socket; false when none could be created.
    bool Create();
    // Connects to a dotted IPv4 address; false (socket closed) when the address is no
    // such text, the connection is refused or it does not complete within the time-out.
    bool Connect(const QString &dottedAddress, quint16 port);
    bool SetOption(int level, int name, const void *value, unsigned length);

    bool WaitWritable();
    bool WaitReadable();
    // As WaitReadable, except that a wait that runs out leaves the socket open
    // (*timedOut then says so), for the caller to decide whether to wait again.
    bool WaitReadable(bool *timedOut);

    // Sends every byte in pieces of at most pieceSize, reporting the running total
    // after each piece. When the peer stops taking the bytes but has answered
    // already, the socket stays open for the answer to be read (AnswerWaiting()).
    bool SendAll(const char *data, qint64 size, const Progress &progress = {},
                 qsizetype pieceSize = kTransferPieceSize);
    bool SendAll(const QByteArray &bytes, const Progress &progress = {})
    {
        return SendAll(bytes.constData(), bytes.size(), progress);
    }
    // Receives exactly size bytes in pieces of at most pieceSize.
    bool RecvAll(char *into, qint64 size, const Progress &progress = {},
                 qsizetype pieceSize = kTransferPieceSize);

    // Whether the peer's answer is there to be read now: a server that refuses a
    // request answers and closes before it has taken the whole body.
    bool AnswerWaiting() const;

    // One receive of at most size bytes after waiting for data; 0 when the peer
    // closed, -1 on failure (socket closed either way).
    qint64 RecvSome(char *into, qint64 size);

    // The 4-byte little-endian values of the file sub-exchanges.
    bool SendInt32(qint32 value);
    bool RecvInt32(qint32 &value);

private:
    enum class Ready { Yes, TimedOut, Failed };
    Ready waitFor(short events);
    bool fail();
    // Moves size bytes by repeated steps of at most pieceSize, waiting for `events`
    // whenever a step would block.
    bool transfer(qint64 size, short events, const Progress &progress, qsizetype pieceSize,
                  const std::function<ssize_t(qint64 done, qint64 piece)> &step);

    int fd_ = -1;
    int timeout_;
    std::function<bool()> stop_;
    qint64 moved_ = 0;
};

// A frame: header, then body.
bool SendFrame(ProtocolSocket &socket, const FrameBody &body, const ProtocolSocket::Progress &progress = {});

// The header of the next frame; false (socket closed) when it does not arrive whole or
// announces a length below 1 or above maxLength.
bool RecvFrameHeader(ProtocolSocket &socket, FrameHeader &header, qint32 maxLength = kMaxFrameLength);

// A whole frame: header, then the body it announces.
bool RecvFrame(ProtocolSocket &socket, FrameHeader &header, QByteArray &body,
               qint32 maxLength = kMaxFrameLength, const ProtocolSocket::Progress &progress = {});
