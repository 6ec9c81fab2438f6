/*
 * Checks the request layer's wire exchange against a local test server: frame headers, padding of
 * short requests, compression above 1024 bytes, the status texts posted to the sink, failover to
 * the second server, port bounds, file upload and download, wait time-outs and the receiver's
 * refusal of bad frames. The helpers build requests of an exact archived size, random payloads,
 * and decoded bodies for comparison. Fixture tests send through the server set by useServer, so
 * each one points the layer at its test server's port before its first request. Server addresses
 * and the current address are process-wide state, so one request's failover changes where the next
 * one goes.
 */
#include "protocol_test_server.h"
#include "request_test_support.h"

#include "core/lzari_coder.h"
#include "core/protocol_client.h"
#include "core/reply_status.h"
#include "core/settings_file.h"

#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/socket.h>

namespace {

using ProtocolClientTest = RequestLayerTest;

// A request whose archived form is exactly `size` bytes (the block adds one byte per byte).
CSendData requestOfSize(qsizetype size)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    // Archiving the empty request measures its fixed overhead, and Blob takes the rest, so size
    // must not be smaller than that overhead; the 180-byte case shows it fits under 180.
    request.Blob = QByteArray(size - ObjectToBytes(&request).size(), 'b');
    EXPECT_EQ(ObjectToBytes(&request).size(), size);
    return request;
}

QByteArray randomBytes(qsizetype size)
{
    // Every byte is overwritten below, so the uninitialized buffer is never read as it is;
    // bounded(256) yields 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray decompressed(const QByteArray &body)
{
    LzariCoder coder;
    // A failed decode is recorded but the function still returns whatever the coder holds, so the
    // caller's comparison fails too.
    EXPECT_TRUE(coder.DecompressMemory(body.constData(), std::size_t(body.size())));
    return QByteArray(reinterpret_cast<const char *>(coder.ResultData()), qsizetype(coder.ResultSize()));
}

TEST(ProtocolFrameTest, HeaderIsLengthThenFlagLittleEndian)
{
    const QByteArray header = EncodeFrameHeader(FrameHeader{0x01020304, 1});
    // 0x01020304 goes out low byte first as 04030201, then flag 1 as 01000000, eight bytes in all.
    EXPECT_EQ(header.toHex(), QByteArray("0403020101000000"));
    // All-ones length bytes read back as the signed value -1, and the flag keeps the whole 0xF0
    // rather than being reduced to 0 or 1.
    const FrameHeader back = DecodeFrameHeader(QByteArray::fromHex("fffffffff0000000").constData());
    EXPECT_EQ(back.Length, -1);
    EXPECT_EQ(back.Compressed, 0xF0);
}

TEST(ProtocolFrameTest, ShortRequestsArePaddedWithLettersUpTo400Bytes)
{
    for (const qsizetype size : {180, 250, 399, 400, 401, 1000}) {
        SCOPED_TRACE(size);
        CSendData request = requestOfSize(size);
        PadRequest(request);
        // The letter count is measured against the size before padding, for example 400 - 180 =
        // 220 letters, which add 440 bytes and give 620.
        const qsizetype letters = qMax<qsizetype>(0, 400 - size);
        EXPECT_EQ(request.Padding, QString(letters, u's'));
        if (size == 180) {
            EXPECT_EQ(ObjectToBytes(&request).size(), 620) << "each letter is two bytes of UTF-16";
        }
    }
}

TEST_F(ProtocolClientTest, BodiesOf1025BytesAndMoreAreCompressed)
{
    ProtocolTestServer server;
    useServer(server.port());
    const struct {
        qsizetype size;
        qint32 compress;
        qint32 sentFlag;
    } cases[] = {{620, 1, 0}, {1024, 1, 0}, {1025, 1, 1}, {20000, 1, 1}, {20000, 0, 0}, {20000, 7, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        CSendData request = requestOfSize(c.size);
        request.Compress = c.compress;
        // Archived before sending, so the expected body holds the Compress value as set, even
        // though the call rewrites request.Compress to the flag it sent.
        const QByteArray archived = ObjectToBytes(&request);
        const std::size_t before = server.exchanges().size();
        ASSERT_NE(SendServerRequest(request), nullptr);
        ASSERT_EQ(server.exchanges().size(), before + 1);
        const auto exchange = server.exchanges().back();
        EXPECT_EQ(exchange.header.Compressed, c.sentFlag);
        EXPECT_EQ(exchange.header.Length, exchange.body.size());
        EXPECT_EQ(c.sentFlag ? decompressed(exchange.body) : exchange.body, archived)
            << "the body keeps the Compress value it was archived with";
        EXPECT_EQ(request.Compress, c.sentFlag);
    }
}

TEST_F(ProtocolClientTest, ExchangeReportsEachStepAndReadsACompressedReply)
{
    ProtocolTestServer server;
    server.setHandler([](const CSendData &request) {
        CGetData reply = replyWith(1, QStringLiteral("好"));
        // The echoed SqlText proves the reply belongs to this request, and 3000 repeats of one
        // character make a body that compresses well.
        reply.ResultXml = QString(3000, u'行') + request.SqlText;
        reply.Blob = QByteArray(500, 'z');
        return reply;
    });
    useServer(server.port());
    CSendData request = requestOfSize(700);
    request.SqlText = QStringLiteral("!");
    const auto reply = SendServerRequest(request);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->ResultXml, QString(3000, u'行') + QStringLiteral("!"));
    EXPECT_EQ(reply->Message, QStringLiteral("好"));
    EXPECT_EQ(reply->Blob, QByteArray(500, 'z'));

    // The six texts must arrive in this order: connect, send, sent, wait, download, done.
    EXPECT_EQ(sink->texts(), (QStringList{"正在等待服务器响应", "正在请求数据", "发送请求数据成功",
                                          "正在等待返回数据", "正在下载数据", "下载数据完成"}));
    const auto exchange = server.exchanges().back();
    // The progress total announced for sending equals the frame body's length, and the last
    // reported position reaches it.
    EXPECT_EQ(sink->countOf(QStringLiteral("正在请求数据")), exchange.header.Length);
    const QList<int> sent = sink->positionsBetween(QStringLiteral("正在请求数据"), QStringLiteral("发送请求数据成功"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), exchange.header.Length);
    const int replyLength = sink->countOf(QStringLiteral("正在下载数据"));
    // The 3000 characters alone take 6000 bytes of UTF-16, so a smaller announced length means the
    // reply came compressed.
    EXPECT_LT(replyLength, 6000) << "the reply came compressed";
    const QList<int> received = sink->positionsBetween(QStringLiteral("正在下载数据"), QStringLiteral("下载数据完成"));
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.last(), replyLength);
    for (qsizetype i = 0; i < received.size(); ++i)
        EXPECT_LE(received[i] - (i ? received[i - 1] : 0), 1024) << "pieces of at most 1024 bytes";
}

TEST_F(ProtocolClientTest, BrokenRepliesGiveNoReply)
{
    ProtocolTestServer server;
    useServer(server.port());
    const struct {
        ProtocolTestServer::Reply reply;
        QString lastStatus;
    } cases[] = {
        {ProtocolTestServer::Reply::ZeroLength, "接收数据失败"},
        {ProtocolTestServer::Reply::Garbage, "接收数据失败"},
        {ProtocolTestServer::Reply::WrongRecord, "接收数据失败"},
    };
    // Each kind of broken reply must end on the same status text and the same failure code, with
    // no reply object.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastStatus.toStdString());
        sink->clear();
        server.setReply(c.reply);
        CSendData request = requestOfSize(500);
        EXPECT_EQ(SendServerRequest(request), nullptr);
        EXPECT_EQ(sink->texts().last(), c.lastStatus);
        EXPECT_EQ(LastExchangeFailure(), ReplyStatus::ReceiveFailed);
    }
}

TEST_F(ProtocolClientTest, SecondServerTakesOverAndBecomesTheCurrentAddress)
{
    ProtocolTestServer server;
    // Nothing listens on 127.0.0.2: the connection is refused at once.
    useServer(server.port(), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"));
    CSendData request = requestOfSize(500);
    ASSERT_NE(SendServerRequest(request), nullptr);
    EXPECT_EQ(CurrentServerAddress(), QStringLiteral("127.0.0.1"));

    // The current address is tried first, so the next request goes straight there.
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.2"), QString(), server.port()});
    ASSERT_NE(SendServerRequest(request), nullptr);
    // The refused attempts never reach the test server, so two connections mean exactly the two
    // successful requests.
    EXPECT_EQ(server.connections(), 2);

    // A successful exchange clears the last failure to 0.
    EXPECT_EQ(LastExchangeFailure(), 0);

    // Without a second server a failing primary ends the exchange.
    SetCurrentServerAddress(QString());
    EXPECT_EQ(SendServerRequest(request), nullptr);
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(LastExchangeFailure(), ReplyStatus::ConnectFailed);
}

// A port no server can listen on is refused, on the current address and by name
// alike: 65536 above the server's own port never reaches it.
TEST_F(ProtocolClientTest, APortBeyond65535ReachesNoServer)
{
    ProtocolTestServer server;
    CSendData request = requestOfSize(500);
    SetNetworkMode(1);
    // Adding 65536 or 131072 would wrap back to the server's port if the port were cut to 16 bits;
    // 0 is refused as well.
    for (const int port : {server.port() + 65536, server.port() + 131072, 0}) {
        SCOPED_TRACE(port);
        // Both paths are covered: an empty current address and an explicitly current one.
        for (const QString &current : {QString(), QStringLiteral("127.0.0.1")}) {
            SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), port});
            SetCurrentServerAddress(current);
            EXPECT_EQ(SendServerRequest(request), nullptr);
            EXPECT_EQ(LastExchangeFailure(), ReplyStatus::ConnectFailed);
        }
    }
    EXPECT_EQ(server.connections(), 0);
    // Its own port reaches it.
    useServer(server.port());
    EXPECT_NE(SendServerRequest(request), nullptr);
    EXPECT_EQ(server.connections(), 1);
    // 65535 is the highest accepted port.
    EXPECT_FALSE(IsServerPort(65536));
    EXPECT_TRUE(IsServerPort(65535));
}

TEST_F(ProtocolClientTest, NoServerConfiguredEndsAtOnce)
{
    SetNetworkMode(1);
    ProtocolSocket socket;
    // With no address configured the connect attempt stops before any network step.
    EXPECT_EQ(ConnectToServer(socket), ConnectResult::NotConfigured);
    CSendData request = requestOfSize(500);
    EXPECT_EQ(SendServerRequest(request), nullptr);
    // Only one status text is posted, so the exchange ends before any wait or send text.
    EXPECT_EQ(sink->texts(), QStringList{QStringLiteral("地址未设定")});
    EXPECT_EQ(LastExchangeFailure(), ReplyStatus::AddressNotSet);
    EXPECT_EQ(ResolveHostAddress(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    // A host name is resolved to its address, while a numeric address comes back unchanged.
    EXPECT_EQ(ResolveHostAddress(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
}

TEST_F(ProtocolClientTest, UploadSendsTheFileBetweenRequestAndReply)
{
    ProtocolTestServer server;
    useServer(server.port());
    QTemporaryDir dir;
    const QByteArray content = randomBytes(3000);
    const QString path = dir.filePath(QStringLiteral("in.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    CSendData request = requestOfSize(500);
    request.Command = RequestCommand::UploadFile;
    request.FileName = path;
    ASSERT_NE(SendServerRequest(request), nullptr);
    EXPECT_TRUE(server.exchanges().back().uploadWhole);
    EXPECT_EQ(server.exchanges().back().uploaded, content);
    EXPECT_EQ(sink->countOf(QStringLiteral("正在上传文件")), 3000);
    // Upload progress moves in 1024-byte steps, and the last step is the remainder: 1024, 2048,
    // 3000.
    EXPECT_EQ(sink->positionsBetween(QStringLiteral("正在上传文件"), QStringLiteral("文件上传完成")),
              (QList<int>{1024, 2048, 3000}));

    // A file that cannot be read is announced as 0 bytes; the reply still comes.
    sink->clear();
    request.FileName = dir.filePath(QStringLiteral("missing.bin"));
    ASSERT_NE(SendServerRequest(request), nullptr);
    // The server got no whole file, yet the exchange still returns a reply.
    EXPECT_FALSE(server.exchanges().back().uploadWhole);
    EXPECT_TRUE(sink->texts().contains(QStringLiteral("读取文件失败")));

    // A server that does not acknowledge gets no file.
    sink->clear();
    // With acknowledgement 0 the client skips the file phase entirely and goes on to the reply.
    server.setUploadAcknowledgement(0);
    request.FileName = path;
    ASSERT_NE(SendServerRequest(request), nullptr);
    EXPECT_FALSE(sink->texts().contains(QStringLiteral("正在上传文件")));
}

TEST_F(ProtocolClientTest, DownloadWritesTheFileInPiecesThenReadsTheReply)
{
    ProtocolTestServer server;
    const QByteArray content = randomBytes(3000);
    server.setDownloadContent(content);
    useServer(server.port());
    QTemporaryDir dir;
    // Backslash separators as stored; the client must turn them into a local path and create the
    // missing sub folder.
    const QString target = dir.path() + QStringLiteral("\\sub\\got.bin"); // a stored path

    CSendData request = requestOfSize(500);
    request.Command = RequestCommand::DownloadFile;
    request.KeyValue = target;
    ASSERT_NE(SendServerRequest(request), nullptr);
    QFile file(dir.filePath(QStringLiteral("sub/got.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the folder is created";
    EXPECT_EQ(file.readAll(), content);
    EXPECT_EQ(sink->countOf(QStringLiteral("正在下载文件")), 3000);
    const QList<int> pieces = sink->positionsBetween(QStringLiteral("正在下载文件"), QStringLiteral("下载文件完成"));
    ASSERT_FALSE(pieces.isEmpty());
    EXPECT_EQ(pieces.last(), 3000);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        EXPECT_LE(pieces[i] - (i ? pieces[i - 1] : 0), 1024);
    // The reply is read after the file, so the last text is the data download's, not the file's.
    EXPECT_EQ(sink->texts().last(), QStringLiteral("下载数据完成"));

    // Nothing to send: length 0, no file written, the reply follows.
    sink->clear();
    server.setDownloadContent(QByteArray());
    request.KeyValue = dir.filePath(QStringLiteral("other.bin"));
    ASSERT_NE(SendServerRequest(request), nullptr);
    // An empty download writes no file at all, not even an empty one.
    EXPECT_FALSE(QFile::exists(request.KeyValue));
    EXPECT_FALSE(sink->texts().contains(QStringLiteral("正在下载文件")));
}

TEST_F(ProtocolClientTest, StalledServerEndsTheExchangeAfterTheWaitTimeOut)
{
    ProtocolTestServer server;
    useServer(server.port());
    // 300 ms applies to both stalls: a server that never answers and one that sends half a body.
    SetServerWaitTimeout(300);
    for (const auto stall : {ProtocolTestServer::Reply::Never, ProtocolTestServer::Reply::HalfBody}) {
        server.setReply(stall);
        CSendData request = requestOfSize(500);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(SendServerRequest(request), nullptr);
        // Ended by the wait time-out set here, not the 30 s one.
        EXPECT_LT(clock.elapsed(), 20000);
        // The lower bound shows the exchange waited for the time-out and did not fail at once.
        EXPECT_GE(clock.elapsed(), 250);
        const QString last = sink->texts().last();
        EXPECT_TRUE(last == QStringLiteral("接收数据超时") || last == QStringLiteral("接收数据失败")) << qPrintable(last);
    }
}

TEST(ProtocolSocketTest, ReceiverRefusesBadLengthsAndHalfFrames)
{
    const QByteArray header0 = EncodeFrameHeader(FrameHeader{0, 0});
    const QByteArray headerNegative = EncodeFrameHeader(FrameHeader{-5, 0});
    // One byte over the 4096-byte limit passed to RecvFrame below.
    const QByteArray headerHuge = EncodeFrameHeader(FrameHeader{4097, 0});
    const QByteArray half = EncodeFrameHeader(FrameHeader{100, 0}) + QByteArray(50, 'x');
    // The last two cases send 50 of the 100 announced bytes and 5 of the 8 header bytes; because
    // the writer stays open, only the reader's 200 ms time-out can end them.
    for (const QByteArray &sent : {header0, headerNegative, headerHuge, half, header0.left(5)}) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ProtocolSocket writer(fds[0]);
        ProtocolSocket reader(fds[1]);
        reader.setTimeout(200);
        ASSERT_TRUE(writer.SendAll(sent));
        FrameHeader header;
        QByteArray body;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(RecvFrame(reader, header, body, 4096)) << sent.toHex().constData();
        EXPECT_FALSE(reader.isOpen()) << "a refused frame ends the connection";
        EXPECT_LT(clock.elapsed(), 30000) << "ended, not waited on";
    }
}

TEST(ServerAddressesTest, KeysComeFromTheSettingsFile)
{
    vesk::test::ProgramFolderScope folder;
    const QString section = QStringLiteral("BaseSet");
    ASSERT_TRUE(WriteIniString(section, QStringLiteral("Server"), QStringLiteral("app.example")));
    ASSERT_TRUE(WriteIniString(section, QStringLiteral("SecondServer"), QStringLiteral("10.0.0.2")));
    for (const auto &[text, port] : std::initializer_list<std::pair<QString, int>>{
             {"8080", 8080}, {"abc", 0}, {"", 0}, {"12x", 12}}) {
        ASSERT_TRUE(WriteIniString(section, QStringLiteral("Port"), text));
        const ServerAddresses loaded = LoadServerAddresses();
        EXPECT_EQ(loaded.Port, port) << qPrintable(text);
        // Loading also replaces the process-wide addresses, so the current set matches what was
        // just read.
        EXPECT_EQ(CurrentServerAddresses().Port, port);
    }
    EXPECT_EQ(CurrentServerAddresses().Server, QStringLiteral("app.example"));
    EXPECT_EQ(CurrentServerAddresses().SecondServer, QStringLiteral("10.0.0.2"));
    // Clears the process-wide addresses so later tests start with none configured.
    SetServerAddresses(ServerAddresses{});
}

} // namespace
