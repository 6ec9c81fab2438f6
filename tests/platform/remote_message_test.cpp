/*
 * Tests the local-socket channel through which another process posts a registered window message
 * to a RemoteMessageServer's window. A server is built from a window handle and the message names
 * it accepts, and it must listen before deliverRemoteMessage can reach it. Each delivery is given
 * the program folder that names the server. Client calls run on a worker through offThread while
 * the test thread stays free to serve the socket, and rawExchange sends hand-made bytes to check
 * refusals.
 */
#include "platform/registered_message.h"
#include "platform/remote_message.h"
#include "recording_window.h"
#include "support/event_wait.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using vesk::test::waitUntil;

namespace {

// The only name the servers here accept.
const QString developSign = QStringLiteral("WM_DEVELOPSIGN");

// Runs `call` on a worker while this thread serves the socket; its result.
template <class F>
auto offThread(F call)
{
    // Calling get() at once would block the thread the server needs for its reply, so waitUntil
    // polls until the worker is done and get() follows.
    auto result = std::async(std::launch::async, call);
    EXPECT_TRUE(waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

// Sends raw bytes to the server and returns its one-byte reply (-1 for none).
int rawExchange(const QString &serverName, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(vesk::test::kPatienceMs))
        return -1;
    socket.write(bytes);
    socket.waitForBytesWritten(vesk::test::kPatienceMs);
    // The reply may already be buffered once the write completes; only when it is not is a wait
    // needed.
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(vesk::test::kPatienceMs))
        return -1;
    char reply = -1;
    return socket.getChar(&reply) ? int(reply) : -1;
}

TEST(RemoteMessageTest, AcceptedMessagesReachTheWindowWithTheirParameters)
{
    vesk::test::ProgramFolderScope folder;
    RecordingWindow window;
    platform::RemoteMessageServer server(window.hwnd(), {developSign});
    ASSERT_TRUE(server.listen()) << qPrintable(server.errorString());
    EXPECT_EQ(server.serverName(), platform::remoteMessageServerName());

    const QString home = folder.path();
    // The name is sent in lower case, yet it matches the accepted name.
    EXPECT_TRUE(offThread([home] { return platform::deliverRemoteMessage(QStringLiteral("wm_developsign"), 5, -3, home); }));
    // The test waits here because the message may reach the window after the delivery call
    // returns.
    ASSERT_TRUE(waitUntil([&] { return window.messages.size() == 1; }));
    EXPECT_EQ(window.messages[0].msg, platform::RegisterWindowMessage(developSign));
    EXPECT_EQ(window.messages[0].wParam, 5u);
    EXPECT_EQ(window.messages[0].lParam, -3);

    // A message the client does not take from outside (its lParam would be a pointer).
    EXPECT_FALSE(offThread([home] { return platform::deliverRemoteMessage(QStringLiteral("WM_SETDEBUGMESSAGE"), 0, 0x1234, home); }));
    vesk::test::runEventsFor(20);
    EXPECT_EQ(window.messages.size(), 1);
}

TEST(RemoteMessageTest, MalformedRequestsAreRefused)
{
    vesk::test::ProgramFolderScope folder;
    RecordingWindow window;
    platform::RemoteMessageServer server(window.hwnd(), {developSign});
    ASSERT_TRUE(server.listen());
    const QString name = server.serverName();
    // The bytes are the magic, the name length 14 as two big-endian bytes, the 14 name bytes, then
    // sixteen zero bytes; the server replies 1 to accept and 0 to refuse.
    const QByteArray valid = QByteArray("VSKM") + QByteArray("\x00\x0e", 2) + "WM_DEVELOPSIGN" + QByteArray(16, '\0');
    // The too-long case declares 4096 bytes of name and sends that many plus sixteen.
    const struct {
        const char *what;
        QByteArray bytes;
        int reply;
    } cases[] = {
        {"valid", valid, 1},
        {"wrong magic", QByteArray("HTTP") + valid.mid(4), 0},
        {"empty name", QByteArray("VSKM") + QByteArray(2 + 16, '\0'), 0},
        {"name too long", QByteArray("VSKM") + QByteArray("\x10\x00", 2) + QByteArray(4096 + 16, 'A'), 0},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = c.bytes;
        EXPECT_EQ(offThread([name, bytes] { return rawExchange(name, bytes); }), c.reply) << c.what;
    }
    // The valid one arrived, nothing else.
    ASSERT_TRUE(waitUntil([&] { return window.messages.size() == 1; }));
    vesk::test::runEventsFor(20);
    EXPECT_EQ(window.messages.size(), 1);
}

TEST(RemoteMessageTest, OneClientPerProgramFolderAndNoneWithoutOne)
{
    vesk::test::ProgramFolderScope folder;
    const QString home = folder.path();
    // Nobody listens yet, so delivery fails, waiting no longer than the 500 given.
    EXPECT_FALSE(platform::deliverRemoteMessage(developSign, 0, 0, home, 500)) << "nobody listens";

    auto window = std::make_unique<RecordingWindow>();
    platform::RemoteMessageServer first(window->hwnd(), {developSign});
    ASSERT_TRUE(first.listen());
    // The same program folder gives the same name, so the second server cannot take it while the
    // first listens.
    platform::RemoteMessageServer second(window->hwnd(), {developSign});
    EXPECT_FALSE(second.listen()) << "took the socket of a running client";
    EXPECT_FALSE(second.errorString().isEmpty());
    EXPECT_TRUE(offThread([home] { return platform::deliverRemoteMessage(developSign, 0, 1, home); }));

    // The window is gone but the server still runs: the message cannot be posted.
    window.reset();
    EXPECT_FALSE(offThread([home] { return platform::deliverRemoteMessage(developSign, 0, 1, home); }));
}

TEST(RemoteMessageTest, ASocketLeftByADeadClientIsReplaced)
{
    vesk::test::ProgramFolderScope folder;
    // The path where a server for this folder keeps its socket file.
    const QString path = QDir::tempPath() + QLatin1Char('/') + platform::remoteMessageServerName();
    // Bound and closed without unlinking: what a crashed client leaves behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // This leaves room in sun_path for the terminating zero, which the zero-initialised address
    // already holds.
    ASSERT_LT(size_t(encoded.size()), sizeof(address.sun_path));
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    RecordingWindow window;
    platform::RemoteMessageServer server(window.hwnd(), {developSign});
    ASSERT_TRUE(server.listen()) << qPrintable(server.errorString());
    const QString home = folder.path();
    EXPECT_TRUE(offThread([home] { return platform::deliverRemoteMessage(developSign, 0, 1, home); }));
}

TEST(RemoteMessageTest, NamesAreStablePerFolder)
{
    const QString a = platform::remoteMessageServerName(QStringLiteral("/opt/vesk"));
    EXPECT_EQ(a, platform::remoteMessageServerName(QStringLiteral("/opt/vesk/")));
    EXPECT_NE(a, platform::remoteMessageServerName(QStringLiteral("/opt/vesk2")));
    // The user id leads the name, so different users get different socket names.
    EXPECT_TRUE(a.startsWith(QStringLiteral("vesk-%1-").arg(::getuid())));
}

} // namespace
