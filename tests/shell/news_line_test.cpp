#include "shell/news_fetch.h"
#include "shell/static_child_ctrl.h"
#include "shell/status_resources.h"

#include "local_http_server.h"
#include "support/event_wait.h"
#include "support/test_env.h"

#include "core/settings_file.h"
#include "platform/codepage.h"
#include "platform/window_registry.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <memory>

using vesk::test::runEventsFor;
using vesk::test::waitUntil;

namespace {

const QString Tip = QStringLiteral("欢迎使用本系统");

class NewsLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane_.resize(300, 16);
        pane_.show();
    }
    void TearDown() override
    {
        server_.release();
        // No fetch of one test may reach into the next.
        EXPECT_TRUE(waitUntil([] { return NewsFetchesRunning() == 0; }));
    }

    static void setting(const QString &key, const QString &value)
    {
        ASSERT_TRUE(WriteIniString("BaseSet", key, value));
    }

    // A news line as the frame makes it: icon, creation, then the company tip.
    std::unique_ptr<CStaticChildCtrl> createLine(int width = 120)
    {
        auto line = std::make_unique<CStaticChildCtrl>();
        line->SetIcon(IDI_STATUS_COMPANY);
        line->Create(QRect(0, 0, width, 16), &pane_);
        line->SetShownText(Tip);
        return line;
    }

    // Paints until the shown text changes; the position it had before that paint.
    static int paintUntilTextChanges(CStaticChildCtrl &line, int maxPaints = 2000)
    {
        const QString before = line.ShownText();
        for (int i = 0; i < maxPaints; ++i) {
            const int x = line.ScrollX();
            line.grab();
            if (line.ShownText() != before)
                return x;
        }
        ADD_FAILURE() << "the text never changed";
        return 0;
    }

    vesk::test::ProgramFolderScope folder_;
    LocalHttpServer server_;
    QWidget pane_;
};

TEST_F(NewsLineTest, SwitchedOffTheTipStandsStillWithoutTimersOrFetch)
{
    setting("GetNews", "0");
    setting("NewsServer", server_.host());
    auto line = createLine();
    const int x = line->ScrollX();
    for (int i = 0; i < 5; ++i)
        line->grab();
    runEventsFor(100);

    EXPECT_EQ(line->ScrollX(), x);
    EXPECT_FALSE(line->hasTimer(CStaticChildCtrl::ScrollTimer));
    EXPECT_FALSE(line->hasTimer(CStaticChildCtrl::FetchTimer));
    EXPECT_EQ(NewsFetchesRunning(), 0);
    EXPECT_EQ(server_.connectionCount(), 0);
    EXPECT_EQ(ReadIniString("BaseSet", "GetNews"), "0");
}

TEST_F(NewsLineTest, FetchedPageFollowsTheTipAsPlainTextAndIsFetchedAgainByTimer)
{
    const QString first = QStringLiteral("新闻一: 新版本发布");
    const QString second = QStringLiteral("新闻二");
    // Chunked, cut into small writes, with a cookie and a line break in the page: the
    // line must show the page text as it came, never the protocol around it.
    const QByteArray page = platform::toCodePage936(first.left(4) + "\r\n" + first.mid(4));
    LocalHttpServer::Reply reply;
    const QByteArray bytes = LocalHttpServer::chunked(page, 4, "Set-Cookie: s=1; path=/\r\n");
    for (qsizetype at = 0; at < bytes.size(); at += 7)
        reply.steps.append({bytes.mid(at, 7), 2});
    server_.enqueue(reply);
    server_.enqueue(LocalHttpServer::withLength(platform::toCodePage936(second)));
    setting("NewsServer", server_.host());

    auto line = createLine();
    EXPECT_EQ(ReadIniString("BaseSet", "GetNews"), "1") << "a missing switch is written on";
    EXPECT_TRUE(line->hasTimer(CStaticChildCtrl::ScrollTimer));
    EXPECT_TRUE(line->hasTimer(CStaticChildCtrl::FetchTimer));
    line->KillTimer(CStaticChildCtrl::ScrollTimer); // the test paints by itself

    ASSERT_TRUE(waitUntil([&] { return !line->PendingNews().isEmpty(); }));
    EXPECT_EQ(line->PendingNews(), first.left(4) + "\r\n" + first.mid(4));
    ASSERT_FALSE(server_.requests().isEmpty());
    EXPECT_TRUE(server_.requests().first().startsWith("GET //SoftNews.aspx?ID=1 HTTP/1.1\r\n"));
    EXPECT_EQ(line->ShownText(), Tip) << "the tip is not cut off";

    const int tipWidth = QFontMetrics(line->font()).horizontalAdvance(Tip);
    EXPECT_LT(paintUntilTextChanges(*line), -tipWidth) << "news came before the tip had left";
    EXPECT_EQ(line->ShownText(), first.left(4) + "\r\n" + first.mid(4));
    EXPECT_TRUE(line->PendingNews().isEmpty());
    EXPECT_EQ(line->ScrollX(), line->width() - 1) << "news starts at the right edge";

    line->OnTimer(CStaticChildCtrl::FetchTimer);
    ASSERT_TRUE(waitUntil([&] { return line->PendingNews() == second; }));
    paintUntilTextChanges(*line);
    EXPECT_EQ(line->ShownText(), second);
    EXPECT_EQ(server_.requests().size(), 2);
}

TEST_F(NewsLineTest, NoPageLeavesTheTipScrolling)
{
    const struct {
        const char *name;
        QString server;
        QByteArray reply;
    } cases[] = {
        {"unreachable server", QStringLiteral("127.0.0.1:%1").arg(LocalHttpServer::closedPort()), {}},
        {"error page", server_.host(), LocalHttpServer::withLength("Not Found", {}, "404 Not Found")},
        {"no HTTP", server_.host(), "garbage\r\n\r\n"},
        {"empty page", server_.host(), LocalHttpServer::withLength(" \r\n ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.reply.isEmpty())
            server_.enqueue(c.reply);
        setting("NewsServer", c.server);
        auto line = createLine(40);
        line->KillTimer(CStaticChildCtrl::ScrollTimer);
        ASSERT_TRUE(waitUntil([] { return NewsFetchesRunning() == 0; }));
        runEventsFor(20);
        EXPECT_TRUE(line->PendingNews().isEmpty());
        // Two full passes: the tip leaves and comes back in again.
        const int tipWidth = QFontMetrics(line->font()).horizontalAdvance(Tip);
        for (int i = 0; i < 2 * (line->width() + tipWidth + 2); ++i)
            line->grab();
        EXPECT_EQ(line->ShownText(), Tip);
    }
}

TEST_F(NewsLineTest, ScrollTimerMovesTheTextLeft)
{
    setting("NewsServer", ""); // no news server: the tip scrolls on its own
    auto line = createLine();
    const int start = line->width();
    EXPECT_TRUE(waitUntil([&] { return line->ScrollX() < start - 4; }));
    EXPECT_EQ(NewsFetchesRunning(), 0);
}

TEST_F(NewsLineTest, AClosedLineIsNeverReachedByItsFetch)
{
    // The server takes the request and keeps silent: the fetch waits in the socket
    // when the line goes, and must end at once without touching it.
    server_.enqueue(LocalHttpServer::Reply{{}, false, false});
    setting("NewsServer", server_.host());
    auto line = createLine();
    ASSERT_TRUE(waitUntil([&] { return server_.connectionCount() == 1; }));
    ASSERT_EQ(NewsFetchesRunning(), 1);
    line.reset();
    EXPECT_TRUE(waitUntil([] { return NewsFetchesRunning() == 0; }))
        << "the fetch outlived its line";
    server_.release();

    // A page that arrives for a window already gone is dropped by the handle.
    server_.enqueue(LocalHttpServer::withLength("late news"));
    auto gone = std::make_unique<CStaticChildCtrl>();
    const HWND hwnd = gone->hwnd();
    gone.reset();
    ASSERT_FALSE(platform::IsWindow(hwnd));
    StartNewsFetch(hwnd, server_.host() + "/SoftNews.aspx?ID=1", std::make_shared<std::atomic<bool>>(false));
    EXPECT_TRUE(waitUntil([] { return NewsFetchesRunning() == 0; }));
    EXPECT_EQ(server_.connectionCount(), 2);
}

} // namespace
