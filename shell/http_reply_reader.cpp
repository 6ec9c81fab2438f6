/*
 * Parses an HTTP/1.x reply incrementally. feed appends bytes and runs parse, a phase machine going
 * from Headers to either Body or ChunkSize, ChunkData, ChunkEnd and Trailer, and then Done. finish
 * handles the end of the connection. pos_ marks the read point in buffer_, which is compacted
 * after each feed. Any failure clears the data and sticks, and limit_ bounds both the total bytes
 * and the body.
 */
#include "shell/http_reply_reader.h"

namespace {

// Longest chunk-size or trailer line we wait for; real ones are a few bytes.
constexpr qsizetype MaxLineLength = 4096;

bool parseDecimal(const QByteArray &text, qint64 &value)
{
    // At most 18 digits keeps the value below 10^18, so it cannot overflow qint64.
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool parseHex(const QByteArray &text, qint64 &value)
{
    // Fifteen hex digits are 60 bits, which also fit in qint64.
    if (text.isEmpty() || text.size() > 15)
        return false;
    value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

HttpReplyReader::HttpReplyReader(qsizetype limit)
    : limit_(limit)
{
}

HttpReplyReader::State HttpReplyReader::feed(const char *data, qsizetype size)
{
    // Once the reply is complete or has failed, further bytes are ignored and the same state is
    // returned.
    if (state_ != State::Incomplete || size <= 0)
        return state_;
    // This counts raw bytes, headers and chunk framing included.
    received_ += size;
    buffer_.append(data, size);
    state_ = parse();
    // Completion wins over the limit: with a limit of 100, feeds of 60 and then 50 bytes that
    // finish the reply return Complete.
    if (state_ == State::Incomplete && received_ > limit_)
        return fail(State::TooLarge);
    // Drop what has been consumed so the buffer holds only the unread tail.
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    return state_;
}

HttpReplyReader::State HttpReplyReader::finish()
{
    if (state_ != State::Incomplete)
        return state_;
    // Only a body with no declared end may end at close; half-read headers or chunks are
    // malformed.
    if (phase_ == Phase::Body && toClose_) {
        phase_ = Phase::Done;
        return state_ = State::Complete;
    }
    return fail(State::Malformed);
}

HttpReplyReader::State HttpReplyReader::fail(State state)
{
    // A failed reply exposes no partial body.
    body_.clear();
    buffer_.clear();
    pos_ = 0;
    return state_ = state;
}

QList<QByteArray> HttpReplyReader::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    // Repeated headers each give a value, in order; trimmed also drops the trailing CR.
    for (const QByteArray &line : headerBlock_.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or with an empty name, are skipped.
        if (colon <= 0)
            continue;
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}

QByteArray HttpReplyReader::headerValue(const QByteArray &name) const
{
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

bool HttpReplyReader::takeLine(QByteArray &line)
{
    // Nothing is consumed until a whole line is present.
    const qsizetype end = buffer_.indexOf('\n', pos_);
    if (end < 0)
        return false;
    line = buffer_.mid(pos_, end - pos_);
    if (line.endsWith('\r'))
        line.chop(1);
    pos_ = end + 1;
    return true;
}

bool HttpReplyReader::parseHeaders(qsizetype end)
{
    const QByteArray block = buffer_.mid(pos_, end - pos_);
    const qsizetype firstBreak = block.indexOf('\n');
    QByteArray statusLine = firstBreak < 0 ? block : block.left(firstBreak);
    if (statusLine.endsWith('\r'))
        statusLine.chop(1);
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = statusLine.split(' ');
    qint64 code = 0;
    // The code must be exactly three digits: "HTTP/1.1 200 OK" gives 200; the reason phrase is not
    // checked.
    if (!statusLine.startsWith("HTTP/") || parts.size() < 2 || parts[1].size() != 3
        || !parseDecimal(parts[1], code))
        return false;
    status_ = int(code);
    headerBlock_ = firstBreak < 0 ? QByteArray() : block.mid(firstBreak + 1).trimmed();
    return true;
}

HttpReplyReader::State HttpReplyReader::parse()
{
    for (;;) {
        const qsizetype available = buffer_.size() - pos_;
        switch (phase_) {
        case Phase::Headers: {
            // A stream that does not start with "HTTP/" fails as soon as five bytes arrive,
            // without waiting for the blank line.
            if (available >= 5 && !buffer_.mid(pos_, 5).startsWith("HTTP/"))
                return fail(State::Malformed);
            qsizetype end = buffer_.indexOf("\r\n\r\n", pos_);
            qsizetype skip = 4;
            const qsizetype bare = buffer_.indexOf("\n\n", pos_);
            // Whichever terminator comes first wins; a CRLF pair contains no bare "\n\n", so the
            // two never collide.
            if (bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                skip = 2;
            }
            if (end < 0)
                return State::Incomplete;
            if (!parseHeaders(end))
                return fail(State::Malformed);
            pos_ = end + skip;
            // An interim reply (100 Continue) is followed by the real one.
            if (status_ >= 100 && status_ < 200 && status_ != 101) {
                headerBlock_.clear();
                continue;
            }

            const QList<QByteArray> codings = headerValues("Transfer-Encoding");
            const QList<QByteArray> lengths = headerValues("Content-Length");
            if (!codings.isEmpty()) {
                // Only the last coding decides, and it overrides any Content-Length: "gzip,
                // chunked" is chunked, while "chunked, gzip" is read until close.
                const QByteArray last = codings.last().split(',').last().trimmed().toLower();
                chunked_ = last == "chunked";
                toClose_ = !chunked_;
                phase_ = chunked_ ? Phase::ChunkSize : Phase::Body;
                continue;
            }
            if (!lengths.isEmpty()) {
                qint64 length = -1;
                for (const QByteArray &value : lengths) {
                    qint64 one = 0;
                    // Every value must match: "10" twice passes, "10" and "12" fail, and "10, 10"
                    // in one header fails to parse.
                    if (!parseDecimal(value, one) || (length >= 0 && one != length))
                        return fail(State::Malformed);
                    length = one;
                }
                contentLength_ = length;
                // An oversized declared length fails before any body is read.
                if (length > limit_)
                    return fail(State::TooLarge);
                phase_ = length == 0 ? Phase::Done : Phase::Body;
                continue;
            }
            if (status_ == 204 || status_ == 304) {
                phase_ = Phase::Done;
                continue;
            }
            // With no framing, the body runs to the connection's close and only finish ends it.
            toClose_ = true;
            phase_ = Phase::Body;
            continue;
        }
        case Phase::Body:
            if (toClose_) {
                body_.append(buffer_.constData() + pos_, available);
                pos_ += available;
                return State::Incomplete;
            } else {
                // Reading never goes past the declared length; any bytes after it stay unread in
                // the buffer.
                const qint64 left = contentLength_ - body_.size();
                const qsizetype take = qsizetype(qMin<qint64>(left, available));
                body_.append(buffer_.constData() + pos_, take);
                pos_ += take;
                if (body_.size() < contentLength_)
                    return State::Incomplete;
                phase_ = Phase::Done;
                continue;
            }
        case Phase::ChunkSize: {
            QByteArray line;
            if (!takeLine(line))
                return available > MaxLineLength ? fail(State::Malformed) : State::Incomplete;
            const qsizetype semicolon = line.indexOf(';');
            qint64 size = 0;
            // Extensions after ";" are ignored: "1a;name=x" is 26 bytes.
            if (!parseHex((semicolon < 0 ? line : line.left(semicolon)).trimmed(), size))
                return fail(State::Malformed);
            // The limit is checked against the body so far plus this chunk, before its data
            // arrives.
            if (body_.size() + size > limit_)
                return fail(State::TooLarge);
            chunkLeft_ = size;
            phase_ = size == 0 ? Phase::Trailer : Phase::ChunkData;
            continue;
        }
        case Phase::ChunkData: {
            // Chunk data may span several feeds; chunkLeft_ holds what remains.
            const qsizetype take = qsizetype(qMin<qint64>(chunkLeft_, available));
            body_.append(buffer_.constData() + pos_, take);
            pos_ += take;
            chunkLeft_ -= take;
            if (chunkLeft_ > 0)
                return State::Incomplete;
            phase_ = Phase::ChunkEnd;
            continue;
        }
        case Phase::ChunkEnd: {
            QByteArray line;
            if (!takeLine(line))
                return available > 2 ? fail(State::Malformed) : State::Incomplete;
            if (!line.isEmpty())
                return fail(State::Malformed);
            phase_ = Phase::ChunkSize;
            continue;
        }
        case Phase::Trailer: {
            QByteArray line;
            if (!takeLine(line))
                return available > MaxLineLength ? fail(State::Malformed) : State::Incomplete;
            // Trailer lines are discarded until the empty line.
            if (line.isEmpty())
                phase_ = Phase::Done;
            continue;
        }
        case Phase::Done:
            return State::Complete;
        }
    }
}
