/*
 * Tests the server's frame intake: a frame header and its body are fed in pieces, and small frames
 * complete while frames that are large on the wire or once decompressed stop early with their
 * request head until accept() lets the rest in. Bad lengths and oversized announced records fail.
 * The helpers build archived CSendData records, LZARI-pack them and feed them as a read loop
 * would, never giving more than wanted(). PeekRequestHead is also checked alone, and must agree
 * with the full archive reader on which records are requests.
 */
#include "core/lzari_coder.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/send_data.h"
#include "server/frame_intake.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using State = FrameIntake::State;

// Padding is the only thing that grows the record: 100 characters keeps it small, and 200000 makes
// it far larger than the 1024 bytes smallLimits allows before the sender is accepted.
QByteArray archivedRequest(qint32 token, qint32 command, qsizetype padding)
{
    CSendData r;
    r.Token = token;
    r.Command = command;
    r.Padding = QString(padding, u's');
    return ObjectToBytes(&r);
}

// The whole buffer is compressed in one call, and QByteArray(const char *, size) copies the result
// so it outlives the coder.
QByteArray packed(const QByteArray &bytes)
{
    LzariCoder coder;
    coder.CompressMemory(bytes.constData(), std::size_t(bytes.size()));
    return QByteArray(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize()));
}

// Feeds the bytes as the loop would, in pieces of at most `piece`; stops where
// the intake waits for a decision or is done.
State feedAll(FrameIntake &intake, const QByteArray &bytes, qsizetype piece, qsizetype *used = nullptr)
{
    qsizetype at = 0;
    // The loop stops when the bytes run out or wanted() reaches 0, which is how Complete,
    // NeedsToken and Failed all show here. n never exceeds wanted(), so with piece 7 and wanted()
    // 4 only 4 bytes go in, and the intake never sees bytes beyond what it asked for.
    while (at < bytes.size() && intake.wanted() > 0) {
        const qsizetype n = std::min({piece, intake.wanted(), bytes.size() - at});
        intake.feed(bytes.constData() + at, n);
        at += n;
    }
    // With used, a caller can call accept() and then resume from frame.mid(used).
    if (used)
        *used = at;
    return intake.state();
}

// Bytes that do not compress, so that a compressed frame is longer than its head.
QByteArray RandomLikeTail()
{
    QByteArray bytes(8000, Qt::Uninitialized);
    // A fixed seed makes the tail the same on every run; each byte is the low byte of the xorshift
    // state.
    quint32 x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

ServerLimits smallLimits()
{
    ServerLimits limits;
    // Frames may be up to 1 MiB on the wire and records up to 4 MiB decoded, with 1024 body bytes
    // allowed before a token is accepted.
    limits.MaxFrameLength = 1 << 20;
    limits.MaxRequestBytes = 4 << 20;
    limits.PreLoginFrameBytes = 1024;
    return limits;
}

TEST(FrameIntakeTest, SmallFramesCompleteAndLargeOnesWaitForTheirToken)
{
    const ServerLimits limits = smallLimits();
    const QByteArray small = archivedRequest(7, 2, 100);
    const QByteArray large = archivedRequest(4242, 2, 200000);
    const struct {
        const char *what;
        QByteArray frame;
        State state;
    } cases[] = {
        {"small plain", EncodeFrameHeader({qint32(small.size()), 0}) + small, State::Complete},
        {"small compressed", EncodeFrameHeader({qint32(packed(small).size()), 1}) + packed(small), State::Complete},
        {"large plain", EncodeFrameHeader({qint32(large.size()), 0}) + large, State::NeedsToken},
        // Small on the wire, large once decompressed: its sender must be known too.
        {"large compressed", EncodeFrameHeader({qint32(packed(large).size()), 1}) + packed(large), State::NeedsToken},
        {"length 0", EncodeFrameHeader({0, 0}), State::Failed},
        {"negative length", EncodeFrameHeader({-5, 0}) + "abc", State::Failed},
        {"past the longest frame", EncodeFrameHeader({(1 << 20) + 1, 0}) + "abc", State::Failed},
    };
    for (const auto &c : cases) {
        // Feeding one byte at a time, 7 bytes at a time (which splits the header) and all at once
        // must give the same state.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1 << 20)}) {
            FrameIntake intake(limits);
            EXPECT_EQ(feedAll(intake, c.frame, piece), c.state) << c.what << " in pieces of " << piece;
            if (c.state == State::NeedsToken) {
                ASSERT_TRUE(intake.head()) << c.what;
                EXPECT_EQ(intake.head()->Token, 4242);
                EXPECT_EQ(intake.head()->Command, 2);
            }
        }
    }
}

TEST(FrameIntakeTest, NothingBeyondTheFirstBytesIsHeldUntilTheSenderIsAccepted)
{
    const ServerLimits limits = smallLimits();
    const QByteArray large = archivedRequest(99, 3, 200000);
    const QByteArray frame = EncodeFrameHeader({qint32(large.size()), 0}) + large;
    FrameIntake intake(limits);
    qsizetype used = 0;
    ASSERT_EQ(feedAll(intake, frame, 4096, &used), State::NeedsToken);
    // Exactly the header plus PreLoginFrameBytes is read, and then wanted() drops to 0 until
    // accept().
    EXPECT_EQ(used, kFrameHeaderSize + limits.PreLoginFrameBytes);
    EXPECT_EQ(intake.wanted(), 0);
    EXPECT_EQ(intake.cost(), large.size() * 4);
    intake.accept();
    qsizetype rest = 0;
    // accept() must come first, or wanted() stays 0 and feedAll reads nothing.
    EXPECT_EQ(feedAll(intake, frame.mid(used), 4096, &rest), State::Complete);
    EXPECT_EQ(intake.takeBody(), large);

    // Arriving slowly, the head is looked at as soon as its bytes are there,
    // plain or compressed, and the rest continues from there once accepted.
    for (const qint32 compressed : {0, 1}) {
        // The incompressible tail keeps the packed body longer than the bytes needed for its head,
        // so the early stop is really tested.
        const QByteArray body = compressed ? packed(archivedRequest(99, 3, 200000) + RandomLikeTail()) : large;
        const QByteArray slow = EncodeFrameHeader({qint32(body.size()), compressed}) + body;
        FrameIntake trickled(limits);
        qsizetype taken = 0;
        ASSERT_EQ(feedAll(trickled, slow, 16, &taken), State::NeedsToken) << compressed;
        ASSERT_TRUE(trickled.head()) << compressed;
        EXPECT_EQ(trickled.head()->Token, 99);
        // The head must be found early: within 32 plain body bytes, or 256 compressed bytes plus
        // one 16-byte piece.
        EXPECT_LE(taken, kFrameHeaderSize + (compressed ? 256 + 16 : 32)) << compressed;
        trickled.accept();
        EXPECT_EQ(feedAll(trickled, slow.mid(taken), 4096), State::Complete) << compressed;
        EXPECT_EQ(trickled.takeBody(), body) << compressed;
    }
}

TEST(FrameIntakeTest, ARecordAnnouncedPastTheLimitIsRefusedBeforeDecoding)
{
    ServerLimits limits = smallLimits();
    QByteArray bomb = packed(QByteArray(5000, 'a'));
    // The first four bytes of the packed data are set, little-endian, to one more than
    // MaxRequestBytes, and the intake must fail on that announced size alone.
    qToLittleEndian<quint32>(quint32(limits.MaxRequestBytes + 1), bomb.data());
    FrameIntake intake(limits);
    EXPECT_EQ(feedAll(intake, EncodeFrameHeader({qint32(bomb.size()), 1}) + bomb, 512), State::Failed);
}

TEST(FrameIntakeTest, TheHeadIsPeekedOnlyFromARequestRecord)
{
    const QByteArray request = archivedRequest(-1, 0, 10);
    ASSERT_TRUE(PeekRequestHead(request, 0));
    EXPECT_EQ(PeekRequestHead(request, 0)->Token, -1);
    EXPECT_TRUE(PeekRequestHead(packed(request), 1));
    // The peek refuses a record cut to 20 bytes, bytes that are no archive, packed bytes of a
    // non-record, and a plain record flagged as compressed.
    EXPECT_FALSE(PeekRequestHead(request.left(20), 0));
    EXPECT_FALSE(PeekRequestHead(QByteArray("garbage that is long enough to look at"), 0));
    EXPECT_FALSE(PeekRequestHead(packed(QByteArray(100, 'x')), 1));
    EXPECT_FALSE(PeekRequestHead(request, 1));
}

TEST(FrameIntakeTest, TheHeadIsReadAsTheArchiveReadsTheWholeRecord)
{
    // The class header with the long tag reads as the usual one does; a class
    // index with nothing before it, or another class, is no request at all.
    const QByteArray request = archivedRequest(4321, 7, 300);
    const QByteArray classHeader = QByteArray::fromHex("ffff0100090043") + QByteArrayLiteral("SendData");
    // classHeader is the prefix archivedRequest writes, so fields is the record without it, and
    // each case puts a different header in front.
    const QByteArray fields = request.mid(classHeader.size());
    const struct {
        const char *label;
        QByteArray record;
        bool read;
    } cases[] = {
        {"the short tag", request, true},
        {"the long tag", QByteArray::fromHex("ff7fffff0000") + request.mid(2), true},
        {"a class index", QByteArray::fromHex("0180") + fields, false},
        {"a long class index", QByteArray::fromHex("ff7f01000080") + fields, false},
        {"another class", QByteArray::fromHex("ffff0100080043") + QByteArrayLiteral("GetData") + fields, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The full archive reader decides which records are requests, and the peek must agree with
        // it in both the plain and the packed form.
        const bool whole = ObjectCast<CSendData>(BytesToObject(c.record)) != nullptr;
        EXPECT_EQ(whole, c.read);
        for (const qint32 compressed : {0, 1}) {
            const std::optional<RequestHead> head = PeekRequestHead(compressed ? packed(c.record) : c.record, compressed);
            ASSERT_EQ(head.has_value(), c.read) << compressed;
            if (head) {
                EXPECT_EQ(head->Token, 4321);
                EXPECT_EQ(head->Command, 7);
            }
        }
    }
}

} // namespace
