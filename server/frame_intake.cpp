#include "server/frame_intake.h"

#include "core/archive.h"
#include "core/lzari_coder.h"
#include "core/send_data.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The most a request record's head can take as the archive reads it: the long
// tag with its dword, schema, the class name's length and "CSendData", then
// Token and Command.
constexpr qsizetype kMostHeadBytes = 2 + 4 + 2 + 2 + 9 + 8;

// Compressed bytes that always decode to more than the record's head: the
// coder spends at most 17 bits on a symbol and reads 17 bits ahead.
constexpr qsizetype kCompressedHeadBytes = 256;

} // namespace

std::optional<RequestHead> PeekRequestHead(const QByteArray &prefix, qint32 compressed)
{
    QByteArray start;
    if (compressed == 1) {
        if (prefix.size() < 5)
            return std::nullopt;
        // The coder's output does not depend on the length it is told to make:
        // asking for the first bytes only decodes just those.
        QByteArray shortened = prefix;
        const quint32 announced = qFromLittleEndian<quint32>(prefix.constData());
        qToLittleEndian<quint32>(std::min<quint32>(announced, quint32(kMostHeadBytes)), shortened.data());
        LzariCoder coder;
        if (!coder.DecompressMemory(shortened.constData(), std::size_t(shortened.size())))
            return std::nullopt;
        start = QByteArray(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize()));
    } else {
        start = prefix.left(kMostHeadBytes);
    }
    // Read as the executor reads the whole record, whichever tag its writer chose.
    try {
        CArchive ar(start.constData(), start.size());
        if (ar.ReadObjectClass() != &CSendData::classCSendData)
            return std::nullopt;
        RequestHead head;
        head.Token = ar.ReadInt();
        head.Command = ar.ReadInt();
        return head;
    } catch (const CArchiveException &) {
        return std::nullopt;
    }
}

qsizetype FrameIntake::wanted() const
{
    switch (state_) {
    case State::Header:
        return kFrameHeaderSize - headerRead_;
    case State::Prefix:
        return std::min<qint64>(header_.Length, limits_.PreLoginFrameBytes) - body_.size();
    case State::Body:
        return header_.Length - body_.size();
    default:
        return 0;
    }
}

FrameIntake::State FrameIntake::feed(const char *data, qsizetype n)
{
    if (n <= 0 || n > wanted())
        return state_ = State::Failed;
    if (state_ == State::Header) {
        std::memcpy(headerBytes_ + headerRead_, data, size_t(n));
        headerRead_ += n;
        if (headerRead_ < kFrameHeaderSize)
            return state_;
        header_ = DecodeFrameHeader(headerBytes_);
        if (header_.Length < 1 || header_.Length > limits_.MaxFrameLength)
            return state_ = State::Failed;
        body_.reserve(std::min<qint64>(header_.Length, limits_.PreLoginFrameBytes));
        return state_ = State::Prefix;
    }
    body_.append(data, n);
    if (state_ == State::Body)
        return state_ = wanted() > 0 ? State::Body : State::Complete;
    return state_ = inPrefix();
}

// A frame that needs no token is taken whole; one that needs a token stops as
// soon as its head can be read, so that a sender without a good token is
// turned away after its first bytes.
FrameIntake::State FrameIntake::inPrefix()
{
    const bool whole = body_.size() >= qint64(header_.Length);
    recordSize_ = header_.Length;
    if (header_.Compressed == 1) {
        if (body_.size() < 4)
            return whole ? State::Failed : State::Prefix;
        recordSize_ = qFromLittleEndian<quint32>(body_.constData());
        if (recordSize_ > limits_.MaxRequestBytes)
            return State::Failed;
    }
    if (header_.Length <= limits_.PreLoginFrameBytes && recordSize_ <= limits_.PreLoginFrameBytes)
        return whole ? State::Complete : State::Prefix;
    const qsizetype headBytes = header_.Compressed == 1 ? kCompressedHeadBytes : kMostHeadBytes;
    if (!whole && wanted() > 0 && body_.size() < headBytes)
        return State::Prefix;
    head_ = PeekRequestHead(body_, header_.Compressed);
    return State::NeedsToken;
}

void FrameIntake::accept()
{
    if (state_ != State::NeedsToken)
        return;
    state_ = body_.size() < header_.Length ? State::Body : State::Complete;
    if (state_ == State::Body)
        body_.reserve(header_.Length);
}
