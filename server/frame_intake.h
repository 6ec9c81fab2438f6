#pragma once

#include "core/protocol_frame.h"
#include "server/server_limits.h"

#include <QByteArray>

#include <optional>

// The first fields of a request record: who sends it and what it asks.
struct RequestHead {
    qint32 Token = 0;
    qint32 Command = 0;
};

// The token and command at the start of an archived request record (the
// bytes as sent, LZARI-compressed when `compressed` is 1). Reads only the
// first bytes; none when they are not the start of a request record.
std::optional<RequestHead> PeekRequestHead(const QByteArray &prefix, qint32 compressed);

// One request frame as it arrives, byte by byte, on a connection nobody has
// vouched for yet. It asks for no more than it will use next (wanted()), so
// nothing beyond the frame is ever read. Before a token is known to be good
// it holds at most PreLoginFrameBytes of the body; a larger frame (or one that
// announces a larger record) stops at NeedsToken with its head peeked as soon
// as its first bytes hold the head, and goes on only once its sender is
// accepted.
class FrameIntake {
public:
    enum class State { Header, Prefix, NeedsToken, Body, Complete, Failed };

    explicit FrameIntake(const ServerLimits &limits) : limits_(limits) {}

    State state() const { return state_; }
    // Bytes to read next; 0 unless the state is Header, Prefix or Body.
    qsizetype wanted() const;
    // Takes n bytes (at most wanted()); the new state.
    State feed(const char *data, qsizetype n);

    // At NeedsToken: the record's head (none: not a request record).
    const std::optional<RequestHead> &head() const { return head_; }
    // At NeedsToken: the sender may send the rest.
    void accept();

    const FrameHeader &header() const { return header_; }
    // The record's size once decompressed (the body's own size when plain).
    qint64 recordSize() const { return recordSize_; }
    // What the whole request will hold in memory at most: the body, the
    // record it unpacks to, and the executor's working copy of it.
    qint64 cost() const { return qint64(header_.Length) + 3 * recordSize_; }
    QByteArray takeBody() { return std::move(body_); }

private:
    State inPrefix();

    const ServerLimits &limits_;
    State state_ = State::Header;
    char headerBytes_[kFrameHeaderSize] = {};
    qsizetype headerRead_ = 0;
    FrameHeader header_;
    QByteArray body_;
    qint64 recordSize_ = 0;
    std::optional<RequestHead> head_;
};
