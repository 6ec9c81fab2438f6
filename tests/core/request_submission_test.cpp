/*
 * Drives SubmitRequest, SubmitRequestEx and SubmitAwaitedRequest through the RequestLayerTest
 * fixture, either against its local executor or against a ProtocolTestServer chosen with
 * useServer. The tests check what reaches the executor or the server once identity words are
 * filled in, and how a reply's status is reported to message boxes, the status line and the debug
 * window. They also check how asynchronous replies travel: in network mode a worker fetches the
 * reply while the submission waits, and the reply reaches its window on the user-interface thread
 * before the next request leaves. Held replies and zero-delay timers let a test act while a
 * submission is still waiting.
 */
#include "protocol_test_server.h"
#include "request_test_support.h"

#include "core/protocol_client.h"
#include "core/reply_status.h"

#include "core/awaited_request.h"
#include "core/request_submission.h"
#include "core/request_wait.h"

#include "support/event_wait.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>

#include <sys/socket.h>

namespace {

using vesk::test::waitUntil;

// A query with the given SQL; route 0 goes to the server in network mode, 1 to the local executor,
// and 2 is refused, as NetworkModeRoutesByRoute shows.
CSendData requestFor(const QString &sql, qint32 route = 0)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.Route = route;
    request.SqlText = sql;
    return request;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Binding to port 0 lets the kernel choose a free port; the socket is closed without ever
    // listening, so nothing accepts on that port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(RequestLayerTest, IdentityWordsAreFilledInAndTheTokenStamped)
{
    // The words are replaced wherever they appear, including repeats, but only in this exact case;
    // the last case leaves lower- and upper-case forms alone.
    const struct {
        QString sql;
        QString expected;
    } cases[] = {
        {"select * from T where Name='CurUser()'", "select * from T where Name='张三'"},
        {"GroupLevel like 'CurLevel()%'", "GroupLevel like '0012%'"},
        {"Parent='CurParentLevel()' and L='CurLevel()'", "Parent='001' and L='0012'"},
        {"CurUser()CurUser()", "张三张三"},
        {"curuser() CURLEVEL()", "curuser() CURLEVEL()"},
    };
    // Each expected text is also the executor's answer key, so the submission returns 1 only if
    // the filled text matches it exactly.
    for (const auto &c : cases) {
        executor->answers.insert(c.expected, replyWith(1));
        CSendData request = requestFor(c.sql);
        CGetData reply;
        EXPECT_EQ(SubmitRequest(reply, request), 1) << qPrintable(c.sql);
        ASSERT_FALSE(executor->requests.empty());
        EXPECT_EQ(executor->requests.back()->SqlText, c.expected);
        // 77 is the token of the fixture's login, stamped on the copy the executor receives.
        EXPECT_EQ(executor->requests.back()->Token, 77);
        EXPECT_EQ(request.SqlText, c.expected) << "the caller's request carries the filled text";
    }
}

TEST_F(RequestLayerTest, AQuoteInTheUserNameStaysInsideTheLiteral)
{
    // A user name containing a quote: the filled text doubles the quote, so the literal still ends
    // at its closing quote.
    SetLoginState(LoginState{77, QStringLiteral("o'brien"), QStringLiteral("0012"), QStringLiteral("001"), {}});
    const QString expected = QStringLiteral("select * from T where Name='o''brien'");
    executor->answers.insert(expected, replyWith(1));
    CSendData request = requestFor(QStringLiteral("select * from T where Name='CurUser()'"));
    CGetData reply;
    EXPECT_EQ(SubmitRequest(reply, request), 1);
    ASSERT_FALSE(executor->requests.empty());
    EXPECT_EQ(executor->requests.back()->SqlText, expected);
}

TEST_F(RequestLayerTest, ReplyStatusGoesToStatusLineBoxAndDebugWindow)
{
    // Status 0 shows a box only when the reply has a message, joining the failure text and the
    // message with a line break; 7 ignores its message, and 42, which has no text, sets no status
    // line and writes an empty debug text.
    const struct {
        qint32 status;
        QString message;
        QString box;     // empty: no box
        QString line;    // empty: no status text
        QString debug;
    } cases[] = {
        {0, "表T不存在", "请求数据失败:\r\n表T不存在", "请求数据失败", "请求数据失败:\r\n表T不存在"},
        {0, "", "", "请求数据失败", "请求数据失败:\r\n"},
        {1, "", "", "请求数据成功", "请求数据成功"},
        {7, "ignored", "", "接收数据超时", "接收数据超时"},
        {10, "", "", "该用户已登陆", "该用户已登陆"},
        {42, "", "", "", ""},
    };
    SetDebugFlag(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        boxes.clear(), sink->clear(), mainWindow->debugTexts.clear();
        CGetData answer = replyWith(c.status, c.message);
        answer.NewKey = QStringLiteral("K9");
        executor->answers.insert(QStringLiteral("q"), answer);
        CSendData request = requestFor(QStringLiteral("q"));
        CGetData reply;
        // The call returns 1 for any status the executor answers with, including 0; the status is
        // only reported and copied into reply.
        EXPECT_EQ(SubmitRequest(reply, request), 1);
        EXPECT_EQ(reply.Status, c.status);
        EXPECT_EQ(reply.NewKey, QStringLiteral("K9"));
        if (c.box.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, c.box);
            EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes.last().buttons(), platform::MB_OK);
        }
        EXPECT_EQ(sink->texts(), c.line.isEmpty() ? QStringList() : QStringList{c.line});
        EXPECT_EQ(mainWindow->debugTexts, QStringList{c.debug});
    }

    // With the debug flag off, the same request writes no debug text.
    SetDebugFlag(0);
    mainWindow->debugTexts.clear();
    CSendData request = requestFor(QStringLiteral("q"));
    CGetData reply;
    SubmitRequest(reply, request);
    EXPECT_TRUE(mainWindow->debugTexts.isEmpty()) << "debug texts only while debugging";
}

// An expired login warns; a missing reply shows nothing. Both give 0 and leave the
// caller's reply as it was.
TEST_F(RequestLayerTest, FailedSubmissionsReturnZeroAndKeepTheReply)
{
    executor->answers.insert(QStringLiteral("expired"), replyWith(2, QStringLiteral("expired")));
    const struct {
        QString sql;
        QString box;
        QStringList line;
    } cases[] = {
        {"expired", "登陆身份过期,请重新登陆!", {"令牌过期"}},
        {"unanswered", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        boxes.clear(), sink->clear();
        CSendData request = requestFor(c.sql);
        CGetData reply;
        reply.Message = QStringLiteral("before");
        // 0 in both cases, and the caller's reply keeps its earlier Message, so nothing from the
        // failed exchange is copied in.
        EXPECT_EQ(SubmitRequest(reply, request), 0);
        EXPECT_EQ(reply.Message, QStringLiteral("before"));
        EXPECT_EQ(boxes.texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        }
        EXPECT_EQ(sink->texts(), c.line);
    }

    // Submitting with no executor set must still return 0 rather than produce an answer.
    SetLocalExecutor(nullptr); // before the data service exists
    CSendData request = requestFor(QStringLiteral("expired"));
    CGetData reply;
    EXPECT_EQ(SubmitRequest(reply, request), 0);
}

TEST_F(RequestLayerTest, ReminderTextReachesTheMainWindowBeforeTheReply)
{
    executor->answers.insert(QStringLiteral("tip"), replyWith(1, QString(), QStringLiteral("<Contents/>")));
    executor->answers.insert(QStringLiteral("plain"), replyWith(1));
    CSendData request = requestFor(QStringLiteral("tip"));
    CGetData reply;
    SubmitRequest(reply, request);
    EXPECT_EQ(mainWindow->tips, QStringList{QStringLiteral("<Contents/>")});

    request = requestFor(QStringLiteral("plain"));
    SubmitRequest(reply, request);
    // The plain reply carries an empty reminder, so tips keeps only the one from tip.
    EXPECT_EQ(mainWindow->tips.size(), 1) << "an empty reminder is not sent";

    request = requestFor(QStringLiteral("tip"));
    EXPECT_EQ(SubmitRequestEx(3, mainWindow->hwnd(), request), 1);
    // mid(1) drops the first recorded entry, so only this call's messages are compared: the
    // reminder ahead of the reply.
    EXPECT_EQ(mainWindow->order.mid(1), (QStringList{"WM_TRANSACTIONTIP", "WM_SOCKETRET"}));
}

TEST_F(RequestLayerTest, LocalAsynchronousReplyArrivesBeforeSubmitReturns)
{
    executor->answers.insert(QStringLiteral("q"), replyWith(2, QStringLiteral("expired")));
    RequestTestWindow panel;
    CSendData request = requestFor(QStringLiteral("q"));
    // With a local executor the asynchronous submission calls the window before it returns, on the
    // calling thread; status 2, which warns on the synchronous path, raises no box here.
    EXPECT_EQ(SubmitRequestEx(41, panel.hwnd(), request), 1);
    ASSERT_EQ(panel.replies.size(), 1u);
    EXPECT_EQ(panel.replies[0].kind, 41);
    EXPECT_EQ(panel.replies[0].reply.Status, 2) << "the window judges the status itself";
    EXPECT_EQ(panel.replies[0].thread, QThread::currentThread());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(sink->texts().isEmpty()) << "asynchronous replies set no status text";
    EXPECT_FALSE(mainWindow->hasTimer(kKeepAliveTimerId)) << "local mode never touches the keep-alive";
}

TEST_F(RequestLayerTest, NetworkModeRoutesByRoute)
{
    ProtocolTestServer server;
    useServer(server.port());
    executor->answers.insert(QStringLiteral("q"), replyWith(1));
    RequestTestWindow panel;

    CSendData request = requestFor(QStringLiteral("Name='CurUser()'"), 2);
    CGetData reply;
    // Route 2 is refused on both paths: the synchronous call returns 0, and after 50 ms of events
    // the asynchronous one has delivered nothing, with neither the executor nor the server
    // reached.
    EXPECT_EQ(SubmitRequest(reply, request), 0);
    SubmitRequestEx(1, panel.hwnd(), request);
    vesk::test::runEventsFor(50);
    EXPECT_TRUE(panel.replies.empty());
    EXPECT_TRUE(executor->requests.empty());
    EXPECT_EQ(server.connections(), 0);

    request = requestFor(QStringLiteral("q"), 1);
    // Route 1 goes to the local executor even while a server is in use.
    EXPECT_EQ(SubmitRequest(reply, request), 1);
    EXPECT_EQ(executor->requests.size(), 1u);
    EXPECT_EQ(server.connections(), 0);

    request = requestFor(QStringLiteral("Name='CurUser()'"), 0);
    // Route 0 goes to the server, which receives the filled text and the token.
    EXPECT_EQ(SubmitRequest(reply, request), 1);
    ASSERT_EQ(server.exchanges().size(), 1u);
    const CSendData &sent = *server.exchanges()[0].request;
    EXPECT_EQ(sent.SqlText, QStringLiteral("Name='张三'"));
    EXPECT_EQ(sent.Token, 77);
    EXPECT_EQ(executor->requests.size(), 1u);
}

// The server goes away after a successful request: the failed requests say so in
// the status line and never leave the success text of the one before.
TEST_F(RequestLayerTest, UnreachableServerReturnsZeroSaysSoAndRearmsKeepAlive)
{
    {
        ProtocolTestServer server;
        server.setHandler([](const CSendData &) { return replyWith(1, QString(), QStringLiteral("<Contents/>")); });
        useServer(server.port());
        CSendData request = requestFor(QStringLiteral("q"));
        CGetData reply;
        ASSERT_EQ(SubmitRequest(reply, request), 1);
        EXPECT_EQ(sink->texts().last(), QStringLiteral("请求数据成功"));
    }
    // The server ended with the block above; the port now points where nothing listens.
    useServer(closedPort());
    SetCurrentServerAddress(QString());
    sink->clear();
    CSendData request = requestFor(QStringLiteral("q"));
    CGetData reply;
    reply.Message = QStringLiteral("before");
    // The keep-alive timer is stopped first, so the check below shows that the failed submission
    // starts it again.
    mainWindow->KillTimer(kKeepAliveTimerId);
    EXPECT_EQ(SubmitRequest(reply, request), 0);
    EXPECT_EQ(reply.Message, QStringLiteral("before"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(sink->texts(), QStringList{QStringLiteral("连接服务器失败")});
    EXPECT_EQ(LastExchangeFailure(), ReplyStatus::ConnectFailed);
    EXPECT_TRUE(mainWindow->hasTimer(kKeepAliveTimerId));

    sink->clear();
    mainWindow->KillTimer(kKeepAliveTimerId);
    RequestTestWindow panel;
    // The asynchronous submission returns 1 because it was accepted; the connection failure comes
    // later from the worker, which delivers nothing to the panel and sets the same status text.
    EXPECT_EQ(SubmitRequestEx(1, panel.hwnd(), request), 1);
    EXPECT_TRUE(mainWindow->hasTimer(kKeepAliveTimerId)) << "re-armed at once";
    ASSERT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
    vesk::test::runEventsFor(20);
    EXPECT_TRUE(panel.replies.empty());
    EXPECT_EQ(sink->texts(), QStringList{QStringLiteral("连接服务器失败")});
}

// A window's request from the user-interface thread is answered in its turn: the
// submission waits for the reply, taking no user input (a busy cursor), and hands
// it to the window before it returns, on this thread.
TEST_F(RequestLayerTest, NetworkReplyIsHandedOverBeforeTheSubmissionReturns)
{
    ProtocolTestServer server;
    server.setHandler([](const CSendData &request) {
        CGetData reply = replyWith(1, QString(), QStringLiteral("<Contents/>"));
        reply.ResultXml = request.SqlText;
        return reply;
    });
    // Held replies keep the server waiting after it has recorded the request, so the zero-delay
    // timer, which runs while the submission waits, observes the submission mid-wait before it
    // releases the reply.
    server.holdReplies();
    useServer(server.port());

    bool repliedMeanwhile = true;
    bool waiting = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([&] { return server.waitingReplies() == 1; }));
        repliedMeanwhile = !mainWindow->replies.empty();
        waiting = RequestWait::Waiting() && QGuiApplication::overrideCursor()
                  && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        server.releaseReplies();
    });
    CSendData request = requestFor(QStringLiteral("for CurUser()"));
    EXPECT_EQ(SubmitRequestEx(12, mainWindow->hwnd(), request), 1);
    // These flags were set inside the timer callback: no reply had arrived yet, and the submission
    // was waiting with the wait cursor shown.
    EXPECT_FALSE(repliedMeanwhile);
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(RequestWait::Waiting());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_EQ(request.SqlText, QStringLiteral("for 张三"));
    ASSERT_EQ(mainWindow->replies.size(), 1u);
    const auto &got = mainWindow->replies[0];
    EXPECT_EQ(got.kind, 12);
    EXPECT_EQ(got.reply.ResultXml, QStringLiteral("for 张三"));
    EXPECT_EQ(got.thread, QApplication::instance()->thread());
    // The reminder message reaches the main window before the reply message.
    EXPECT_EQ(mainWindow->order, (QStringList{"WM_TRANSACTIONTIP", "WM_SOCKETRET"}));
    EXPECT_TRUE(mainWindow->hasTimer(kKeepAliveTimerId));
    EXPECT_EQ(sink->texts().last(), QStringLiteral("完成"));
    EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
}

// A request started while another is on its way (a timer's, another window's) goes
// to the server only once the first has been handed to its window: the server sees
// them in that order and the windows hear them in that order.
TEST_F(RequestLayerTest, ARequestStartedMeanwhileGoesOnceTheOneBeforeItIsHandedOver)
{
    ProtocolTestServer server;
    QStringList seen;
    QMutex seenMutex;
    server.setHandler([&](const CSendData &request) {
        QMutexLocker lock(&seenMutex);
        seen << request.SqlText;
        CGetData reply = replyWith(1, QString(), QStringLiteral("<Contents/>"));
        reply.ResultXml = request.SqlText;
        return reply;
    });
    // The first request is held at the server; the timer releases it and then submits the second
    // from inside the first one's wait.
    server.holdReplies();
    useServer(server.port());
    RequestTestWindow other;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([&] { return server.waitingReplies() == 1; }));
        server.releaseReplies();
        CSendData second = requestFor(QStringLiteral("second"));
        SubmitRequestEx(2, other.hwnd(), second);
        // The first was in before the second went out.
        EXPECT_EQ(mainWindow->replies.size(), 1u);
        EXPECT_EQ(other.replies.size(), 1u);
    });
    CSendData first = requestFor(QStringLiteral("first"));
    SubmitRequestEx(1, mainWindow->hwnd(), first);
    ASSERT_EQ(mainWindow->replies.size(), 1u);
    EXPECT_EQ(mainWindow->replies[0].reply.ResultXml, QStringLiteral("first"));
    ASSERT_EQ(other.replies.size(), 1u);
    EXPECT_EQ(other.replies[0].reply.ResultXml, QStringLiteral("second"));
    QMutexLocker lock(&seenMutex);
    // The handler runs on the server thread, so seen is written and read under seenMutex.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// The window closed while its request travels gets nothing; the reminder the reply
// carries still reaches the main window. A refusal of a write is said without it.
TEST_F(RequestLayerTest, ClosedWindowGetsNothingAndTheReminderStillArrives)
{
    ProtocolTestServer server;
    int status = 1;
    server.setHandler([&](const CSendData &) {
        CGetData reply = replyWith(status, QStringLiteral("唯一索引冲突"), QStringLiteral("<Contents/>"));
        reply.NoticeText = QStringLiteral("提醒");
        return reply;
    });
    server.holdReplies();
    useServer(server.port());
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "stored");
        status = refused ? 0 : 1;
        boxes.clear();
        // The window is destroyed while its request is held at the server; the submission keeps
        // only its handle.
        auto panel = std::make_unique<RequestTestWindow>();
        const HWND gone = panel->hwnd();
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(waitUntil([&] { return server.waitingReplies() == 1; }));
            panel.reset();
            server.releaseReplies();
        });
        CSendData request = requestFor(QStringLiteral("q"));
        SubmitAwaitedRequest(1, gone, request, QStringLiteral("保存失败"));
        // Held again so that the next round's timer finds its request waiting.
        server.holdReplies();
        EXPECT_FALSE(panel);
        // tips is not cleared between rounds, so it counts 1 after the stored round and 2 after
        // the refused one.
        EXPECT_EQ(mainWindow->tips.size(), refused ? 2 : 1);
        EXPECT_TRUE(mainWindow->replies.empty());
        // Only the refused round shows a box: the text given to SubmitAwaitedRequest, a line
        // break, and then the reply's message.
        EXPECT_EQ(boxes.texts(), refused ? QStringList{QStringLiteral("保存失败\r\n唯一索引冲突")} : QStringList());
    }
    EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
}

TEST_F(RequestLayerTest, WaitingForWorkersLetsTheirDeliveriesFinish)
{
    ProtocolTestServer server;
    useServer(server.port());
    // Four asynchronous submissions with no hold, so their workers may finish in any order.
    for (int kind = 0; kind < 4; ++kind) {
        CSendData request = requestFor(QStringLiteral("q"));
        SubmitRequestEx(kind, mainWindow->hwnd(), request);
    }
    // The workers hand their replies over with blocking sends to this very thread.
    EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
    // All four deliveries arrive while WaitForRequestWorkers runs.
    EXPECT_EQ(mainWindow->replyCount.load(), 4);
}

TEST_F(RequestLayerTest, StoppedWorkersEndPromptlyAndDeliverNothing)
{
    ProtocolTestServer server;
    // The server reads the request and then waits until it ends, so the worker stays in its long
    // wait.
    server.setReply(ProtocolTestServer::Reply::Never);
    useServer(server.port()); // waits of 30 s: only the stop ends them early

    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([&] { return server.waitingReplies() == 1; }));
        EXPECT_EQ(RequestWorkerCount(), 1);
        clock.start();
        // Called while the submission below is still waiting for its worker's reply.
        StopRequestWorkers();
    });
    CSendData request = requestFor(QStringLiteral("q"));
    SubmitRequestEx(1, mainWindow->hwnd(), request);
    EXPECT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
    // Ended by the stop, not by their waits of 30 s.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(mainWindow->replies.empty());
    // A stopped worker neither hands a reply over nor writes the completion text.
    EXPECT_FALSE(sink->texts().contains(QStringLiteral("完成")));

    // A submission after the stop starts no worker and delivers nothing.
    SubmitRequestEx(1, mainWindow->hwnd(), request);
    EXPECT_EQ(RequestWorkerCount(), 0) << "no new worker while stopping";
    EXPECT_TRUE(mainWindow->replies.empty());
}

} // namespace
