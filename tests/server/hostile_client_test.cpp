/*
 * Opens raw sockets to a server started with tight limits and sends it bad frames, half-sent or
 * trickled frames, a flood of connections, and uploads with no session or over the size limit.
 * After each hostile step it checks that only the offending connection was dropped, and that an
 * ordinary request still gets status 1. SetUp sets every limit before startServer, so the server
 * runs with these numbers. expectServerAnswers is the shared recovery check that each test calls
 * after its hostile step.
 */
#include "core/get_data.h"
#include "core/lzari_coder.h"
#include "core/object_encoding.h"
#include "core/protocol_frame.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "server_fixture.h"
#include "support/event_wait.h"

#include <QDir>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vesk::test::compressed;
using vesk::test::frame;
using vesk::test::RawClient;
using vesk::test::ServerTest;

class HostileClientTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // When the base fixture skipped or failed fatally, no server is started and the tests
        // below have nothing to connect to.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A 400 ms wait never runs out for the trickling client, which sends a byte every 200 ms,
        // so only the 1500 ms request deadline can cut it off.
        limits.WaitTimeoutMs = 400;
        limits.RequestDeadlineMs = 1500;
        limits.FirstFrameMs = 1500;
        // 1 << 20 is 1 MiB; the "length past the limit" case announces (1 << 20) + 1, one byte
        // over this.
        limits.MaxFrameLength = 1 << 20;
        // 4 << 20 is 4 MiB, below the 16 MiB that the compressed bomb announces.
        limits.MaxRequestBytes = 4 << 20;
        // The oversized upload announces (1 << 20) + 1, one byte past this.
        limits.MaxUploadBytes = 1 << 20;
        // With 8 places, at least 32 of the 40 flooding connections (40 - 8) must be refused.
        limits.MaxConnections = 8;
        startServer();
    }

    // A normal client still gets its answer.
    void expectServerAnswers(const char *after)
    {
        // Goes through the fixture's own submit rather than a RawClient, so a pass shows the
        // server still takes and serves a fresh, well-formed request.
        const auto reply = submit(request(RequestCommand::UserList));
        ASSERT_TRUE(reply) << "no answer after " << after;
        EXPECT_EQ(reply->Status, 1) << after;
    }

    // Serialized bytes of a record, used as a frame body when frames are built by hand.
    QByteArray archived(const CObject &object) { return ObjectToBytes(&object); }
};
VESK_SERVER_TEST_SUITE(HostileClientTest);

TEST_P(HostileClientTest, BadFramesCostOnlyTheirConnection)
{
    // A record of the reply kind, sent where the server expects a request.
    CGetData notARequest;
    CSendData request = ServerTest::request(RequestCommand::UserList);
    // A compressed stream that announces 16 MiB: within the coder's own bounds, past the server's.
    QByteArray bomb = compressed(vesk::test::RandomBytes(100 << 10));
    // Overwrites the first four bytes of the compressed stream with 16 MiB, little-endian, while
    // the stream holds only 100 KiB of data.
    qToLittleEndian<quint32>(16u << 20, bomb.data());
    QByteArray garbled = archived(request);
    // Damages one byte in the middle and drops the last three, so the record is both corrupt and
    // short.
    garbled[garbled.size() / 2] = '\xff';
    garbled.truncate(garbled.size() - 3);

    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"length 0", frame(QByteArray(), 0)},
        {"negative length", frame(QByteArray("abc"), 0, -5)},
        {"length past the limit", frame(QByteArray(64, 'a'), 0, (1 << 20) + 1)},
        {"body that does not decompress", frame(QByteArray("\x10\x00\x00\x00garbage", 11), 1)},
        {"compressed body announcing too much", frame(bomb, 1)},
        {"reply record instead of a request", frame(archived(notARequest), 0)},
        {"truncated request record", frame(garbled, 0)},
        {"random bytes", frame(vesk::test::RandomBytes(5000), 0)},
        {"compressed random bytes", frame(vesk::test::RandomBytes(5000), 1)},
    };
    // Each case gets a fresh connection that must be closed with no reply, followed by a normal
    // request that must still be answered, so one bad frame costs only its own connection.
    for (const Case &c : cases) {
        RawClient client(server->port());
        ASSERT_TRUE(client.connected()) << c.what;
        client.send(c.bytes);
        EXPECT_TRUE(client.closedSilently(vesk::test::kPatienceMs)) << c.what;
        expectServerAnswers(c.what);
    }
}

TEST_P(HostileClientTest, StalledAndTricklingClientsAreCutOff)
{
    // A complete, valid frame; the cases below send only parts of it.
    const QByteArray whole = frame(archived(request(RequestCommand::UserList)), 0);
    {
        RawClient half(server->port());
        // Sends half the frame, so the body can never complete.
        half.send(whole.left(whole.size() / 2));
        const auto start = Clock::now();
        EXPECT_TRUE(half.closedSilently(vesk::test::kPatienceMs)) << "half a frame";
        // Closed by its first-frame time of 1.5 s, however loaded the machine:
        // kept open it would stay so.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    }
    {
        RawClient header(server->port());
        header.send(whole.left(5)); // not even the header
        EXPECT_TRUE(header.closedSilently(vesk::test::kPatienceMs)) << "half a header";
    }
    {
        // A byte every 200 ms never lets a wait run out; the request deadline does.
        RawClient trickle(server->port());
        const auto start = Clock::now();
        bool open = true;
        // The loop ends at the end of the frame, when a send fails, or after 60 s. At 200 ms a
        // byte, the 1.5 s deadline passes by the eighth byte (1500 / 200 = 7.5).
        for (qsizetype i = 0; i < whole.size() && open && Clock::now() - start < std::chrono::seconds(60); ++i) {
            open = trickle.send(whole.mid(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // Fails only if the connection is still open after the loop, still takes one more byte,
        // and is not closed within a further second. Any sign of the cut-off is enough to pass.
        EXPECT_FALSE(open && trickle.send(QByteArray(1, 'x')) && !trickle.closedSilently(1000)) << "trickle";
        // Closed by its deadline of 1.5 s, long before the trickle could end.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    }
    expectServerAnswers("stalled clients");
}

TEST_P(HostileClientTest, AFloodOfConnectionsMeetsTheCap)
{
    // The clients are held by unique_ptr, so flood.clear() closes all of their sockets at once.
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 40; ++i)
        flood.push_back(std::make_unique<RawClient>(server->port()));
    const auto end = Clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
    // Refusals can lag behind the connects, so this polls until 32 have been refused or patience
    // runs out.
    while (server->refusedConnections() < 32 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The cap holds even while the flood is still connected.
    EXPECT_LE(server->activeConnections(), limits.MaxConnections);
    EXPECT_GE(server->refusedConnections(), 32);
    // The stalled ones time out and free their places.
    flood.clear();
    expectServerAnswers("a flood");
    // The answered connection's thread may still be winding down.
    const auto settled = Clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
    while (server->activeConnections() > 1 && Clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(server->activeConnections(), 1);
}

TEST_P(HostileClientTest, FileTransfersNeedASessionAndKeepTheirLimit)
{
    // Without a session: no acknowledgement, status 2, nothing stored.
    CSendData upload = request(RequestCommand::UploadFile);
    // An invented token with no session behind it.
    upload.Token = 12345;
    upload.KeyValue = QStringLiteral("a.txt");
    {
        RawClient client(server->port());
        client.send(frame(archived(upload), 0));
        // The server first sends a 4-byte little-endian acknowledgement; without a session it must
        // be 0, and only then does the reply frame follow.
        const QByteArray ack = client.receive(4, vesk::test::kPatienceMs);
        ASSERT_EQ(ack.size(), 4);
        EXPECT_EQ(qFromLittleEndian<qint32>(ack.constData()), 0);
        // The reply is read by hand: first the header, then a body of the length the header gives,
        // decompressed if the header says so.
        const QByteArray header = client.receive(kFrameHeaderSize, vesk::test::kPatienceMs);
        ASSERT_EQ(header.size(), kFrameHeaderSize);
        const FrameHeader h = DecodeFrameHeader(header.constData());
        const auto reply =
            ObjectCast<CGetData>(UnpackFrameBody(client.receive(h.Length, vesk::test::kPatienceMs), h.Compressed));
        ASSERT_TRUE(reply);
        // Status 2 is the answer for a request that has no session.
        EXPECT_EQ(reply->Status, 2);
    }
    logIn();
    // Same upload, now with the token of a real session, so only the announced length can get it
    // refused.
    upload.Token = CurrentLogin().Token;
    {
        // An announced length past the limit: the connection goes, no file stays.
        RawClient client(server->port());
        client.send(frame(archived(upload), 0));
        // Pauses so that the request frame and the announced length arrive separately.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QByteArray length(4, Qt::Uninitialized);
        // Announces one byte more than MaxUploadBytes, which is 1 << 20.
        qToLittleEndian<qint32>((1 << 20) + 1, length.data());
        client.send(length);
        // The result is not checked here; what counts is that no file is left in Temporary
        // afterwards.
        client.closedSilently(vesk::test::kPatienceMs);
    }
    const auto end = Clock::now() + std::chrono::milliseconds(vesk::test::kPatienceMs);
    // Removing a partial file may happen after the close, so this polls until Temporary is empty
    // or patience runs out.
    while (!QDir(folder.file(QStringLiteral("Temporary"))).isEmpty() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Temporary"))).isEmpty());
    expectServerAnswers("an oversized upload");
}

} // namespace
