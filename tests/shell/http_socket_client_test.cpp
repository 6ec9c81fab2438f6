/*
 * Tests drive CHttpSocketClient against a LocalHttpServer that plays back queued replies, each a
 * list of steps (bytes, then a pause), optionally closing the connection afterwards. The checks
 * cover the exact request bytes the client sent, the page text it returns, whether it saw chunked
 * framing, and how long each call took. Elapsed times are compared with half of kLongTimeoutMs, so
 * a case that ends by its framing, failure, short time-out or stop flag is told apart from one
 * that waited out the long time-out. Cookies and the referrer are state kept by one client across
 * its calls.
 */
#include "shell/http_socket_client.h"

#include "local_http_server.h"

#include "platform/codepage.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Reply = LocalHttpServer::Reply;
using Step = LocalHttpServer::Step;

// A wait no exchange of these tests meets unless it waits for it: what ends by
// its framing, its failure, a short time-out or the stop flag ends within half
// of it, however loaded the machine.
constexpr int kLongTimeoutMs = 120000;

// The reply cut into pieces of `size` bytes, each sent after a short pause, so the
// client reads them one by one; the connection stays open afterwards unless `close`.
Reply inPieces(const QByteArray &bytes, int size, bool close = false)
{
    Reply reply;
    // For 10 bytes and size 3 this yields steps of 3, 3, 3 and 1 bytes, since mid() clips the last
    // piece to what is left.
    for (qsizetype at = 0; at < bytes.size(); at += size)
        reply.steps.append(Step{bytes.mid(at, size), 3});
    reply.close = close;
    return reply;
}

// The exact bytes the client is expected to send: fixed Accept, Accept-Language and User-Agent
// lines, then Host and Keep-Alive, then `extra`, then the blank line. `extra` must end its own
// lines with CRLF, because it is inserted just before that blank line.
QString requestText(const QString &path, const QString &host, const QString &extra = {})
{
    return QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1\r\n")
        + QStringLiteral("Accept: text/html, application/xml;q=0.9, application/xhtml+xml, */*\r\n"
                         "Accept-Language: zh-cn\r\n"
                         "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; );\r\n")
        + QStringLiteral("Host: ") + host + QStringLiteral("\r\nConnection: Keep-Alive\r\n") + extra
        + QStringLiteral("\r\n");
}

TEST(HttpSocketClientTest, SendsTheFixedRequestWithThePathAsGiven)
{
    LocalHttpServer server;
    server.enqueue(LocalHttpServer::withLength("ok"));
    const QString host = server.host();
    // The expected path is whatever follows the host text as given, with or without a scheme, and
    // "/" when nothing follows.
    const struct {
        QString url;
        QString path;
    } cases[] = {
        {"http://" + host + "/SoftNews.aspx?ID=1", "/SoftNews.aspx?ID=1"},
        {host + "//SoftNews.aspx?ID=1", "//SoftNews.aspx?ID=1"},
        {host, "/"},
        // The host's text inside the path stays where it is.
        {host + "/go?to=" + host + "/x", "/go?to=" + host + "/x"},
    };
    for (const auto &c : cases) {
        CHttpSocketClient client;
        QString reply;
        ASSERT_TRUE(client.GetByHost(c.url, reply)) << qPrintable(c.url);
        EXPECT_EQ(reply, "ok");
        EXPECT_FALSE(client.IsConnected()) << "one connection per request";
        EXPECT_EQ(QString::fromLatin1(server.requests().last()), requestText(c.path, host))
            << qPrintable(c.url);
    }
}

TEST(HttpSocketClientTest, PageIsTheBodyWhateverTheFraming)
{
    // `news` is UTF-8 text and `gbk` is the same text in code page 936. Every case expects the
    // page as Unicode, so bodies without a declared charset must be decoded from code page 936.
    const QByteArray news = "公司新闻: 新版本已发布";
    const QByteArray gbk = platform::toCodePage936(QString::fromUtf8(news));
    const QByteArray utf8Type = "Content-Type: text/plain; charset=UTF-8\r\n";
    const struct {
        const char *name;
        Reply reply;
        QString page;
        bool chunked;
    } cases[] = {
        {"length", Reply{{Step{LocalHttpServer::withLength(gbk, "Server: t\r\n"), 0}}, false}, news,
         false},
        {"length zero, connection kept open",
         Reply{{Step{LocalHttpServer::withLength(""), 0}}, false}, "", false},
        {"chunks read three bytes at a time", inPieces(LocalHttpServer::chunked(gbk, 5), 3), news,
         true},
        {"chunk marker text inside the data",
         inPieces(LocalHttpServer::chunked("x0\r\n\r\ny", 4), 2), "x0\r\n\r\ny", true},
        {"chunk extension and trailer",
         Reply{{Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "4;name=v\r\nnews\r\n0\r\nX-Trailer: t\r\n\r\n",
                     0}},
               false},
         "news", true},
        {"body up to the close", Reply{{Step{"HTTP/1.1 200 OK\r\n\r\n" + gbk, 0}}, true}, news, false},
        {"declared UTF-8", Reply{{Step{LocalHttpServer::withLength(news, utf8Type), 0}}, false}, news,
         false},
        {"interim reply first",
         Reply{{Step{"HTTP/1.1 100 Continue\r\n\r\n" + LocalHttpServer::withLength(gbk), 0}}, false},
         news, false},
        {"headers cut inside the empty line",
         inPieces(LocalHttpServer::withLength(" \r\n" + gbk + "\r\n "), 38), news, false},
    };
    // A fresh server and client for each case, so no connection, queued reply or cookie carries
    // from one case to the next.
    for (const auto &c : cases) {
        LocalHttpServer server;
        server.enqueue(c.reply);
        // A time-out far beyond what a loaded machine takes to read a page: the
        // page ends by its framing long before.
        CHttpSocketClient client;
        client.SetTimeout(kLongTimeoutMs);
        client.SetTotalTimeout(kLongTimeoutMs);
        // Starts as non-empty, so the check shows the reply is overwritten even when the page is
        // empty.
        QString reply = "before";
        QElapsedTimer clock;
        clock.start();
        // Each case checks the same request path; only the reply's framing differs.
        ASSERT_TRUE(client.GetByHost(server.host() + "/SoftNews.aspx?ID=1", reply)) << c.name;
        EXPECT_EQ(reply, c.page) << c.name;
        EXPECT_EQ(client.IsChunked(), c.chunked) << c.name;
        EXPECT_LT(clock.elapsed(), kLongTimeoutMs / 2) << c.name << ": waited for a time-out, not the framing";
        server.release();
    }
}

TEST(HttpSocketClientTest, CookiesAndReferrerCarryToTheNextRequest)
{
    LocalHttpServer server;
    server.enqueue(LocalHttpServer::withLength(
        "1", "Set-Cookie: sid=1; path=/\r\nSet-Cookie: id=7\r\nset-cookie: bad\r\n"));
    server.enqueue(LocalHttpServer::withLength("2", "Set-Cookie: sid=2; HttpOnly\r\n"));
    server.enqueue(LocalHttpServer::withLength("3"));

    CHttpSocketClient client;
    const QString first = server.host() + "/a";
    const QString second = "http://" + server.host() + "/b";
    QString reply;
    ASSERT_TRUE(client.GetByHost(first, reply));
    // Cookies are listed as name=value pairs, each ended by ';', in the order they first arrived.
    EXPECT_EQ(client.Cookies(), "sid=1;id=7;");
    ASSERT_TRUE(client.GetByHost(second, reply));
    // sid keeps its place before id but takes the newer value, and the HttpOnly attribute is
    // dropped.
    EXPECT_EQ(client.Cookies(), "sid=2;id=7;") << "one cookie per name, the newer value";
    ASSERT_TRUE(client.GetByHost(server.host() + "/c", reply));
    EXPECT_EQ(reply, "3");

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(QString::fromLatin1(requests[0]), requestText("/a", server.host()));
    // The Referer is the previous URL exactly as passed, with or without a scheme, and it comes
    // before the Cookie line.
    EXPECT_EQ(QString::fromLatin1(requests[1]),
              requestText("/b", server.host(), "Referer: " + first + "\r\nCookie: sid=1;id=7;\r\n"));
    EXPECT_EQ(QString::fromLatin1(requests[2]),
              requestText("/c", server.host(), "Referer: " + second + "\r\nCookie: sid=2;id=7;\r\n"));
}

// The request goes in code page 936: a path code page 936 holds is sent as its
// bytes; one with a character it lacks is not sent at all (a "?" would ask for
// another page), and a cookie that could not go back is not kept.
TEST(HttpSocketClientTest, WhatCodePage936CannotCarryIsNeverSentAsQuestionMarks)
{
    LocalHttpServer server;
    // Only sid is expected to survive; the cookie with the 0xFF bytes is discarded.
    server.enqueue(LocalHttpServer::withLength("1", "Set-Cookie: sid=1\r\nSet-Cookie: bad=\xFF\xFF\r\n"));
    server.enqueue(LocalHttpServer::withLength("2"));
    CHttpSocketClient client;
    QString reply;
    ASSERT_TRUE(client.GetByHost(server.host() + QStringLiteral("/新闻"), reply));
    EXPECT_EQ(client.Cookies(), QStringLiteral("sid=1;"));
    ASSERT_EQ(server.requests().size(), 1);
    // The whole request, including the Chinese path, is expected as code page 936 bytes.
    EXPECT_EQ(server.requests()[0], platform::toCodePage936(requestText(QStringLiteral("/新闻"), server.host())));

    // Each of these paths has a character that code page 936 lacks.
    for (const QString &path : {QStringLiteral("/Größe"), QStringLiteral("/뉴스"), QStringLiteral("/a?b=😀")}) {
        CHttpSocketClient other;
        reply = QStringLiteral("unchanged");
        EXPECT_FALSE(other.GetByHost(server.host() + path, reply)) << qPrintable(path);
    }
    EXPECT_EQ(server.requests().size(), 1);
    // One connection in total shows these requests were refused before any connection was made.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(HttpSocketClientTest, FailuresEndInBoundedTimeWithTheReplyTextAsDocumented)
{
    Reply trickle;
    // Announces 100 bytes but sends only 40, one byte every 100 ms. No single wait reaches the
    // long per-read time-out, so only the 600 ms total limit ends the call.
    trickle.steps.append(Step{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", 0});
    for (int i = 0; i < 40; ++i)
        trickle.steps.append(Step{"x", 100});

    const struct {
        const char *name;
        Reply reply;
        bool refused;
        int timeout;
        int totalTimeout;
        bool result;
    } cases[] = {
        {"refused connection", {}, true, kLongTimeoutMs, kLongTimeoutMs, false},
        {"error status", Reply{{Step{LocalHttpServer::withLength("Not here", {}, "404 Not Found"), 0}}},
         false, kLongTimeoutMs, kLongTimeoutMs, false},
        {"cut before the announced length",
         Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", 0}}, true}, false, kLongTimeoutMs,
         kLongTimeoutMs, false},
        {"no HTTP at all", Reply{{Step{"hello\r\n\r\nworld", 0}}, true}, false, kLongTimeoutMs, kLongTimeoutMs,
         false},
        {"bad chunk size",
         Reply{{Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n", 0}}, false},
         false, kLongTimeoutMs, kLongTimeoutMs, false},
        {"silent server", Reply{{}, false, false}, false, 300, kLongTimeoutMs, false},
        {"headers without end", Reply{{Step{"HTTP/1.1 200 OK\r\nServer: t\r\n", 0}}, false}, false,
         300, kLongTimeoutMs, false},
        // Bytes every 100 ms never meet the wait for each; only the whole time ends it.
        {"trickling server", trickle, false, kLongTimeoutMs, 600, false},
        {"page above 2 MB",
         Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\n\r\nabc", 0}}, false}, false,
         kLongTimeoutMs, kLongTimeoutMs, true},
    };
    for (const auto &c : cases) {
        LocalHttpServer server;
        server.enqueue(c.reply);
        const QString host =
            c.refused ? QStringLiteral("127.0.0.1:%1").arg(LocalHttpServer::closedPort()) : server.host();
        CHttpSocketClient client;
        client.SetTimeout(c.timeout);
        client.SetTotalTimeout(c.totalTimeout);
        QString reply = "before";
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(client.GetByHost(host + "/SoftNews.aspx?ID=1", reply), c.result) << c.name;
        // Every case, the successful oversized page included, empties the reply text.
        EXPECT_EQ(reply, "") << c.name;
        // Ended by the failure or the short time-out of its case, never the long one.
        EXPECT_LT(clock.elapsed(), kLongTimeoutMs / 2) << c.name;
        // A referrer is set only when the call returned true.
        EXPECT_EQ(client.Referrer().isEmpty(), !c.result) << c.name << ": only a page becomes referrer";
        server.release();
    }

    CHttpSocketClient client;
    QString reply = "before";
    // Name resolution fails before anything is sent, and the reply keeps its old text, unlike the
    // failures above.
    EXPECT_FALSE(client.GetByHost("nosuchhost.invalid/SoftNews.aspx?ID=1", reply));
    EXPECT_EQ(reply, "before") << "an unresolved host leaves the reply text";
    // A URL that carries a line break and an extra header must fail.
    EXPECT_FALSE(client.GetByHost("127.0.0.1:1/a\r\nX-Injected: 1", reply));
    // With no open connection the call fails and empties the reply.
    EXPECT_FALSE(client.SendAndReceive("GET / HTTP/1.1\r\n\r\n", reply)) << "not connected";
    EXPECT_EQ(reply, "");
}

TEST(HttpSocketClientTest, StopFlagEndsAWaitAtOnce)
{
    LocalHttpServer server;
    // A reply with no steps that is never closed, so the client would wait out the long time-out.
    server.enqueue(Reply{{}, false, false});
    auto stop = std::make_shared<std::atomic<bool>>(false);
    CHttpSocketClient client;
    client.SetTimeout(kLongTimeoutMs);
    client.SetTotalTimeout(kLongTimeoutMs);
    client.SetStopFlag(stop);
    // The flag is set 150 ms in, from another thread, while the client is blocked reading. The
    // shared_ptr copy keeps the flag alive for the thread.
    std::thread stopper([stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        *stop = true;
    });
    QElapsedTimer clock;
    clock.start();
    QString reply;
    EXPECT_FALSE(client.GetByHost(server.host() + "/x", reply));
    EXPECT_LT(clock.elapsed(), kLongTimeoutMs / 2) << "ended by the stop, not the time-out";
    // A still-joinable std::thread would call std::terminate when destroyed, so the thread is
    // joined before the test returns.
    stopper.join();
    server.release();
}

} // namespace
