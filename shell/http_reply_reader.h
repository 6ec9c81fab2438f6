#pragma once

#include <QByteArray>
#include <QList>

// One HTTP/1.x reply read from bytes as they arrive from the socket: the status line,
// the header block and the body, with chunked transfer coding undone. It says when the
// reply is complete by the reply's own framing (Content-Length, the last chunk and its
// trailer, or the peer's close), so the caller never has to guess from the text.
class HttpReplyReader {
public:
    enum class State {
        Incomplete, // more bytes are needed
        Complete,   // the reply is whole; body() is the page
        TooLarge,   // the reply announces or reaches more than the limit
        Malformed,  // not an HTTP reply, bad framing, or cut off before its end
    };

    static constexpr qsizetype DefaultLimit = 2097152;

    explicit HttpReplyReader(qsizetype limit = DefaultLimit);

    // Takes the next bytes of the reply; bytes after a complete reply are ignored.
    State feed(const char *data, qsizetype size);
    State feed(const QByteArray &bytes) { return feed(bytes.constData(), bytes.size()); }
    // The peer closed the connection: a reply whose body runs to the close is now
    // complete, any other unfinished reply is cut off.
    State finish();

    State state() const { return state_; }
    int statusCode() const { return status_; }
    bool isChunked() const { return chunked_; }
    // The announced Content-Length, -1 when the reply has none.
    qint64 contentLength() const { return contentLength_; }
    // The header lines after the status line, as received, without the empty line.
    QByteArray headerBlock() const { return headerBlock_; }
    // Values of the header with that name (any letter case), in order of arrival.
    QList<QByteArray> headerValues(const QByteArray &name) const;
    QByteArray headerValue(const QByteArray &name) const;
    QByteArray body() const { return body_; }

private:
    enum class Phase { Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    State parse();
    bool parseHeaders(qsizetype end);
    bool takeLine(QByteArray &line);
    State fail(State state);

    qsizetype limit_;
    qsizetype received_ = 0;
    QByteArray buffer_;   // bytes not yet consumed
    qsizetype pos_ = 0;   // start of the unconsumed part of buffer_
    Phase phase_ = Phase::Headers;
    State state_ = State::Incomplete;
    int status_ = 0;
    bool chunked_ = false;
    bool toClose_ = false; // body ends when the peer closes
    qint64 contentLength_ = -1;
    qint64 chunkLeft_ = 0;
    QByteArray headerBlock_;
    QByteArray body_;
};
