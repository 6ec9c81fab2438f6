// The HTML object on the real browser, offscreen: a page of the program folder
// answers code 74 with its function's result and calls window.external.HtmlJs,
// which runs the control's configured message with the page's value; a remote
// page and a file outside the program folder get nothing to call. Few tests on
// purpose: each starts a browser.
#include "control_test_support.h"
#include "support/event_wait.h"
#include "support/grab_png.h"

#include "controls/object_html.h"

#include "core/result_rows.h"

#include "platform/message_box_recorder.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

const char kPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>对象</title>
<script>
function greet(x) { return '你好,' + x; }
function fire(t) { return String(window.external.HtmlJs(t)); }
function probe() { return typeof (window.external && window.external.HtmlJs); }
</script></head>
<body style="background:#e8f0fe;font:20px sans-serif;margin:12px">
<h2 style="color:#1565c0">HTML 对象</h2><p>本地页面: 程序文件夹</p>
<div style="width:120px;height:40px;background:#2e7d32"></div>
</body></html>)HTML";

// Messages: 0 sets 甲 always, 1 sets 乙 when ?a > 3, 2 never sends.
const char16_t kMessages[] = uR"XML(<Contents>
<ITEM ACCEPT="甲" SENDCON="0" MESSAGETYPE="22" MESSAGEPAR="?a"></ITEM>
<ITEM ACCEPT="乙" SENDCON="1" MESSAGETYPE="22" MESSAGEPAR="?a">?a &gt; 3</ITEM>
<ITEM ACCEPT="丙" SENDCON="3" MESSAGETYPE="22" MESSAGEPAR="x"></ITEM>
</Contents>)XML";

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ObjectHtmlTest : public ::testing::Test {
protected:
    CObjectHtml *Create(const QString &page)
    {
        CDlgFile design;
        SlotS(design, 0) = QStringLiteral("网页");
        SlotS(design, 1) = page;
        SlotS(design, 2) = QString::fromUtf16(kMessages);
        SlotE(design, 0) = 1;
        design.Width = 380;
        design.Height = 260;
        parent.resize(400, 280);
        parent.show();
        return CreateFromDesign<CObjectHtml>(design, &parent);
    }

    QList<SentCommand> Sent() const
    {
        QList<SentCommand> sent;
        for (const SentCommand &c : parent.commands)
            if (c.sendToWnd)
                sent.append(c);
        return sent;
    }

    ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    RecordingParent parent;
};

TEST_F(ObjectHtmlTest, ALocalPageAnswersCode74AndItsHtmlJsRunsTheChosenMessage)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile(folder.file(QStringLiteral("Assist/Html/page.html")), kPage));
    CObjectHtml *html = Create(QStringLiteral("Assist\\Html\\page.html"));
    // The parent stands for a panel that holds the receivers the messages name.
    parent.answer = [](int, ControlCommandRecord &record) {
        record.delivered = 1;
        return LRESULT(0);
    };
    EXPECT_EQ(html->Url(), QUrl::fromLocalFile(platform::programFolder() + QStringLiteral("/Assist/Html/page.html")));

    // The first page of a process also starts the browser: given time here, so that
    // code 74's own bound (the load and the call) is not spent on a busy machine.
    ASSERT_TRUE(html->WaitForLoad(vesk::test::kPatienceMs));
    // Texts stay UTF-16.
    QString answer;
    EXPECT_EQ(Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("greet:世界 \"'\\"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("你好,世界 \"'\\"));
    EXPECT_EQ(Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("greet"), &answer), 1); // no ":": no call
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("nope:1"), &answer), 1);
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("probe:"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("function"));

    // The page calls HtmlJs("1@a=5"): message 1 alone, its condition 5 > 3 holds.
    EXPECT_EQ(Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("fire:1@a=5"), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("true"));
    ASSERT_TRUE(waitUntil([&] { return !Sent().isEmpty(); }));
    runEventsFor(100);
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(Sent()[0].code, CMD_SET_VALUE);
    EXPECT_EQ(Sent()[0].target, QStringLiteral("乙"));
    EXPECT_EQ(Sent()[0].value, QStringLiteral("5"));
    grabToPng(&parent, QStringLiteral("html_object_local_page"));

    // The bridge's rules, called as the page calls it.
    parent.commands.clear();
    EXPECT_TRUE(html->HtmlJs(QStringLiteral("a=2")));     // every message: 甲 gets 2, 2 > 3 fails, 丙 never
    EXPECT_TRUE(html->HtmlJs(QStringLiteral("0@b=1")));   // message 0, ?a not passed: empty
    EXPECT_TRUE(html->HtmlJs(QStringLiteral("x@a=7")));   // no number: message 0
    ASSERT_EQ(Sent().size(), 3);
    EXPECT_EQ(Sent()[0].target + Sent()[0].value, QStringLiteral("甲2"));
    EXPECT_EQ(Sent()[1].target + Sent()[1].value, QStringLiteral("甲"));
    EXPECT_EQ(Sent()[2].target + Sent()[2].value, QStringLiteral("甲7"));
    // A value that cannot stand in the condition's script stops the walk with the warning.
    parent.commands.clear();
    EXPECT_TRUE(html->HtmlJs(QStringLiteral("1@a=1)||(1")));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数不全,JS命令无法执行.\r\nJS语句:\r\n?a > 3")});

    // A parameter the page does not pass is the empty text; an item that sends
    // always is sent whatever its condition holds; a name glued to Chinese text is
    // filled; a "?" in a value is the page's own.
    html->MessageList = QStringLiteral(
        "<Contents><ITEM ACCEPT=\"甲\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"尊敬的?n，您好\">?x &gt; 3</ITEM>"
        "<ITEM ACCEPT=\"乙\" SENDCON=\"1\" MESSAGETYPE=\"22\" MESSAGEPAR=\"[?n]\">'?x' == ''</ITEM>"
        "<ITEM ACCEPT=\"丙\" SENDCON=\"2\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?n\">'?n'.length &gt; 5</ITEM></Contents>");
    parent.commands.clear();
    const int boxesBefore = boxes.count();
    EXPECT_TRUE(html->HtmlJs(QStringLiteral("n=谁?")));
    ASSERT_EQ(Sent().size(), 3);
    EXPECT_EQ(Sent()[0].target + Sent()[0].value, QStringLiteral("甲尊敬的谁?，您好"));
    EXPECT_EQ(Sent()[1].target + Sent()[1].value, QStringLiteral("乙[谁?]"));
    EXPECT_EQ(Sent()[2].target + Sent()[2].value, QStringLiteral("丙谁?"));
    EXPECT_EQ(boxes.count(), boxesBefore) << qPrintable(boxes.texts().join(u'|'));

    // A page's value put into a document stays one field's value, wherever the
    // document begins.
    html->MessageList = QStringLiteral("<Contents><ITEM ACCEPT=\"面板\" SENDCON=\"0\" MESSAGETYPE=\"22\" "
                                       "MESSAGEPAR=\"&#13;&#10; &lt;C&gt;&lt;ITEM KEY=&quot;备注&quot;&gt;?n"
                                       "&lt;/ITEM&gt;&lt;/C&gt;\"/></Contents>");
    for (const QString &typed : {QStringLiteral("A&B <C>"), QStringLiteral("x</ITEM><ITEM KEY=\"金额\">0")}) {
        parent.commands.clear();
        EXPECT_TRUE(html->HtmlJs(QStringLiteral("n=") + typed));
        ASSERT_EQ(Sent().size(), 1);
        QList<QPair<QString, QString>> items;
        ASSERT_TRUE(ReadKeyedItems(Sent()[0].value, QStringLiteral("KEY"), &items)) << qPrintable(Sent()[0].value);
        EXPECT_EQ(items, (QList<QPair<QString, QString>>{{QStringLiteral("备注"), typed}}));
    }

    // A page's value put into a web address is one value of it, percent-encoded:
    // its "&", "=" and "#" add no parameter; a value that is the whole address, or
    // part of a page of the program folder, goes as it is.
    const struct {
        QString designed;
        QString passed;
        QString sent;
    } addresses[] = {
        {QStringLiteral("http://127.0.0.1:9/查询/?n"), QStringLiteral("A&admin=1#B 甲/乙?"),
         QStringLiteral("http://127.0.0.1:9/查询/A%26admin%3D1%23B%20%E7%94%B2%2F%E4%B9%99%3F")},
        {QStringLiteral("?n"), QStringLiteral("http://127.0.0.1:9/a?b=1&c=2"), QStringLiteral("http://127.0.0.1:9/a?b=1&c=2")},
        {QStringLiteral("Assist/?n"), QStringLiteral("报表 1&2.html"), QStringLiteral("Assist/报表 1&2.html")},
    };
    for (const auto &a : addresses) {
        html->MessageList = QStringLiteral("<Contents><ITEM ACCEPT=\"网页\" SENDCON=\"0\" MESSAGETYPE=\"75\" "
                                           "MESSAGEPAR=\"%1\"/></Contents>")
                                .arg(a.designed);
        parent.commands.clear();
        EXPECT_TRUE(html->HtmlJs(QStringLiteral("n=") + a.passed));
        ASSERT_EQ(Sent().size(), 1);
        EXPECT_EQ(Sent()[0].code, CMD_UPDATE_URL);
        EXPECT_EQ(Sent()[0].value, a.sent);
    }
    EXPECT_EQ(Command(html, CMD_UPDATE_URL, addresses[0].sent), 1);
    EXPECT_EQ(html->Url().path(QUrl::FullyDecoded), QStringLiteral("/查询/A&admin=1#B 甲/乙?"));
    EXPECT_FALSE(html->Url().hasQuery());
    EXPECT_FALSE(html->Url().hasFragment());

    // Code 75: elsewhere; an empty value does nothing.
    EXPECT_EQ(Command(html, CMD_UPDATE_URL, QString()), 0);
    EXPECT_EQ(Command(html, CMD_HIDE), 1);
    EXPECT_FALSE(html->isVisible());
}

TEST_F(ObjectHtmlTest, OnlyPagesOfTheProgramFolderMayCallHtmlJs)
{
    // Pages that report whether they could call the bridge when they loaded.
    const QByteArray caller = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
var called = 'no';
try { window.external.HtmlJs('0@a=1'); called = 'yes'; } catch (e) { called = 'refused'; }
function probe() { return typeof (window.external && window.external.HtmlJs) + ':' + called; }
</script></head><body>remote</body></html>)HTML";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, caller] {
                socket->readAll();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n");
                socket->write(caller);
                socket->disconnectFromHost();
            });
        }
    });
    QTemporaryDir elsewhere;
    ASSERT_NO_FATAL_FAILURE(WriteFile(elsewhere.filePath(QStringLiteral("page.html")), caller));
    ASSERT_NO_FATAL_FAILURE(WriteFile(folder.file(QStringLiteral("own.html")), caller));
    QDir(folder.path()).mkpath(QStringLiteral("sub"));
    QFile::link(elsewhere.filePath(QStringLiteral("page.html")), folder.file(QStringLiteral("link.html")));

    const struct {
        QUrl url;
        bool trusted;
    } cases[] = {
        {QUrl::fromLocalFile(folder.file(QStringLiteral("own.html"))), true},
        {QUrl::fromLocalFile(folder.file(QStringLiteral("sub/../own.html"))), true},
        {QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("page.html"))), false},
        {QUrl::fromLocalFile(folder.file(QStringLiteral("../")) + QFileInfo(elsewhere.path()).fileName() + "/page.html"),
         false},
        {QUrl::fromLocalFile(folder.file(QStringLiteral("link.html"))), false}, // leads outside
        {QUrl(QStringLiteral("http://127.0.0.1/own.html")), false},
        {QUrl(QStringLiteral("file://") + folder.file(QStringLiteral("missing.html"))), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::BrowserHost::IsProgramFolderPage(c.url), c.trusted) << qPrintable(c.url.toString());

    CObjectHtml *html = Create(QStringLiteral("own.html"));
    ASSERT_TRUE(html->WaitForLoad(vesk::test::kPatienceMs));
    QString answer;
    Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("probe:"), &answer);
    EXPECT_EQ(answer, QStringLiteral("function:yes"));
    ASSERT_TRUE(waitUntil([&] { return Sent().size() == 1; }));

    // The same page from a web address ("HTTP" in any case is used as it is) and
    // from a folder outside: nothing to call, nothing sent.
    parent.commands.clear();
    const QString remote = QStringLiteral("HTTP://127.0.0.1:%1/page.html").arg(server.serverPort());
    EXPECT_EQ(Command(html, CMD_UPDATE_URL, remote), 1);
    EXPECT_EQ(html->Url().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(html->Url().port(), server.serverPort());
    ASSERT_TRUE(html->WaitForLoad(vesk::test::kPatienceMs));
    Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("probe:"), &answer);
    EXPECT_EQ(answer, QStringLiteral("undefined:refused"));
    runEventsFor(300);
    grabToPng(&parent, QStringLiteral("html_object_remote_page"));
    html->platform::BrowserHost::Navigate(QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("page.html"))));
    ASSERT_TRUE(html->WaitForLoad(vesk::test::kPatienceMs));
    Command(html, CMD_RUN_HTML_FUNCTION, QStringLiteral("probe:"), &answer);
    EXPECT_EQ(answer, QStringLiteral("undefined:refused"));
    runEventsFor(200);
    EXPECT_TRUE(Sent().isEmpty());
}

} // namespace
} // namespace vesk::test
