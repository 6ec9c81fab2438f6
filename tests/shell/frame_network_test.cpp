#include "frame_fixture.h"

#include "core/protocol_test_server.h"

#include "core/protocol_socket.h"
#include "core/request_submission.h"
#include "core/server_addresses.h"

#include <QElapsedTimer>
#include <QTimer>

using vesk::test::runEventsFor;
using vesk::test::waitUntil;

namespace {

// The frame of a network client talking to a test application server.
class FrameNetworkTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        server.setHandler([](const CSendData &) {
            CGetData reply;
            reply.Status = 1;
            return reply;
        });
        SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
        SetCurrentServerAddress(QString());
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        server.releaseReplies();
        SetServerAddresses(ServerAddresses{});
        SetServerWaitTimeout(30000);
    }

    QList<qint32> commands() const
    {
        QList<qint32> list;
        for (const auto &exchange : server.exchanges())
            list << exchange.request->Command;
        return list;
    }

    ProtocolTestServer server;
};

TEST_F(FrameNetworkTest, ClosingSendsTheLogoutOnlyWhenConfirmed)
{
    CMainFrame &f = createFrame();
    SetNetworkMode(1);
    boxes.answerWith(platform::IDNO);
    EXPECT_FALSE(f.close());
    runEventsFor(100);
    EXPECT_TRUE(server.exchanges().empty());

    boxes.answerWith(platform::IDYES);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(boxes.count(), 2) << "no backup question for a network client";
    // Not waited for by the close; the shutdown gives it its moment.
    frame.reset();
    ASSERT_TRUE(waitUntil([&] { return !server.exchanges().empty(); }));
    const auto logout = server.exchanges().front().request;
    EXPECT_EQ(logout->Command, RequestCommand::Logout);
    EXPECT_EQ(logout->FileName, QStringLiteral("张三"));
    EXPECT_EQ(logout->KeyValue, QStringLiteral("0012"));
}

TEST_F(FrameNetworkTest, KeepAliveTimerSendsCommand55AndIsArmedAgain)
{
    CMainFrame &f = createFrame();
    SetNetworkMode(1);
    f.OnTimer(887);
    runEventsFor(50);
    EXPECT_TRUE(commands().isEmpty()) << "other timer ids are ignored";

    // The timer as the request layer arms it, only sooner.
    f.SetTimer(kKeepAliveTimerId, 30);
    ASSERT_TRUE(waitUntil([&] { return commands().size() == 1; }));
    EXPECT_EQ(commands(), QList<qint32>({RequestCommand::KeepAlive}));
    EXPECT_TRUE(f.hasTimer(kKeepAliveTimerId));
    runEventsFor(150);
    EXPECT_EQ(commands().size(), 1) << "re-armed with the long interval";

    CMainFrame::RequestDatabaseUpgrade();
    EXPECT_EQ(commands().last(), RequestCommand::SchemaUpgrade);
}

// The program ends while a window waits for the server: the worker stops at once
// and the wait with it, delivering nothing.
TEST_F(FrameNetworkTest, ShutdownStopsAWorkerThatWaitsForTheServer)
{
    createFrame();
    SetNetworkMode(1);
    server.holdReplies();
    CSendData request;
    request.Command = RequestCommand::Query;
    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([&] { return server.waitingReplies() == 1; }));
        ASSERT_EQ(RequestWorkerCount(), 1);
        clock.start();
        frame.reset();
    });
    SubmitRequestEx(0, frame->hwnd(), request);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    // Ended by the shutdown, not by its wait of 30 s for the reply.
    EXPECT_LT(clock.elapsed(), 20000);
}

} // namespace
