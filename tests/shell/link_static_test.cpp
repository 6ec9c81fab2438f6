/*
 * Exercises the shell's link pieces. It checks which typed texts become web URLs, and which text
 * each shell failure code gets. It then drives a CLinkStatic through hover, a click and refused
 * clicks, with message-box and desktop-open recorders capturing every effect. Last, it builds an
 * about dialog with no settings to read.
 */
#include "shell/about_dlg.h"
#include "shell/link_static.h"
#include "shell/web_address.h"

#include "support/test_env.h"

#include "core/settings_file.h"
#include "platform/control_id.h"
#include "platform/message_box_recorder.h"
#include "platform/shell_open_recorder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

TEST(WebAddressTest, OnlyWebAddressesAreOpened)
{
    const struct {
        const char *text;
        const char *url; // empty: refused
    } cases[] = {
        {"http://www.example.com", "http://www.example.com"},
        {" https://example.com/a b ", "https://example.com/a%20b"},
        {"HTTP://Example.com", "http://example.com"},
        {"www.example.com", "http://www.example.com"},
        {"example.com:8080/x?y=1", "http://example.com:8080/x?y=1"},
        {"http://localhost:8080", "http://localhost:8080"},
        {"", ""},
        {"http://", ""},
        {"http:relative", ""},
        {"mailto:a@example.com", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"..\\Data.dlk", ""},
        {"C:\\Windows\\notepad.exe", ""},
        {"localhost", ""},
    };
    for (const auto &c : cases) {
        const QUrl url = WebAddressUrl(QString::fromUtf8(c.text));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.url)) << c.text;
        // `*c.url != 0` tests only the first character, so every case with an expected URL must
        // also come out valid.
        EXPECT_EQ(url.isValid(), *c.url != 0) << c.text;
    }
}

// Only the listed codes have their own text. Any other code, negative ones included, falls back to
// "Unknown Error (n) occurred." with the number put in.
TEST(LinkStaticTest, FailuresAreToldByTheShellsReason)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {5, "The operating system denied\naccess to the specified file."},
        {26, "A sharing violation occurred. "},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {33, "Unknown Error (33) occurred."},
        {-4, "Unknown Error (-4) occurred."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HyperlinkErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
}

// The global position is mapped from the widget so hover hit-testing sees a real place. A release
// carries no held buttons, while a press or move carries `button`.
QMouseEvent Mouse(QEvent::Type type, QWidget *widget, const QPointF &at, Qt::MouseButton button = Qt::NoButton)
{
    return QMouseEvent(type, at, widget->mapToGlobal(at), button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
}

TEST(LinkStaticTest, ClickOpensTheAddressAndTellsWhyItCannot)
{
    platform::MessageBoxRecorder boxes;
    platform::ShellOpenRecorder shell;
    CLinkStatic link;
    link.resize(160, 16);
    link.SetText(QStringLiteral("http://www.example.com"));
    link.SetURL(QStringLiteral("http://www.example.com"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("http://www.example.com"));
    link.SetTooltipText(QStringLiteral("欢迎访问我们的网站"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("欢迎访问我们的网站"));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    link.show();

    // Hovering underlines it until the mouse leaves.
    auto move = Mouse(QEvent::MouseMove, &link, QPointF(5, 5));
    QCoreApplication::sendEvent(&link, &move);
    EXPECT_TRUE(link.IsHovering());
    EXPECT_TRUE(link.font().underline());
    // x = 400 lies outside the 160-pixel width, so this move counts as leaving even without a
    // leave event.
    auto away = Mouse(QEvent::MouseMove, &link, QPointF(400, 5));
    QCoreApplication::sendEvent(&link, &away);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_FALSE(link.font().underline());

    // Taken before the click so the visited colour can be shown to differ from it.
    const QColor unvisited = link.palette().color(QPalette::WindowText);
    auto press = Mouse(QEvent::MouseButtonPress, &link, QPointF(5, 5), Qt::LeftButton);
    auto release = Mouse(QEvent::MouseButtonRelease, &link, QPointF(5, 5), Qt::LeftButton);
    QCoreApplication::sendEvent(&link, &press);
    QCoreApplication::sendEvent(&link, &release);
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests()[0].url, QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_TRUE(link.IsVisited());
    EXPECT_NE(link.palette().color(QPalette::WindowText), unvisited);
    EXPECT_EQ(boxes.count(), 0);

    // Each failure gives the address, whether the recorded desktop opener reports success, and the
    // expected code. An empty address (code 2) and a file address (code 5) are refused before the
    // desktop is asked. A web address that the desktop fails to open gives 31.
    const struct {
        const char *address;
        bool desktopOpens;
        int code;
    } failures[] = {{"", true, 2}, {"file:///etc/passwd", true, 5}, {"http://www.example.com", false, 31}};
    for (const auto &f : failures) {
        SCOPED_TRACE(f.address);
        boxes.clear();
        shell.answerWith(f.desktopOpens);
        link.SetURL(QString::fromUtf8(f.address));
        // Called directly, skipping the mouse events, so only the open-and-report path runs.
        link.OnClicked();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Unable to open hyperlink:\n\n") + HyperlinkErrorText(f.code));
        EXPECT_EQ(boxes.last().icon(), platform::MB_ICONWARNING);
    }
    // Two requests in total: the first mouse click, plus the failing web address from the loop.
    EXPECT_EQ(shell.requests().size(), 2) << "only the web address reached the desktop";
}

// Even with no settings, the version label carries its fixed text. Every other label stays empty,
// the link has no URL, and its tooltip is the default greeting.
TEST(AboutBoxTest, MissingSettingsLeaveTheTextsEmpty)
{
    vesk::test::ProgramFolderScope folder;
    CAboutDlg about;
    about.InitDialog();
    EXPECT_EQ(platform::controlById<QLabel>(&about, CAboutDlg::IDC_VERSION)->text(), QStringLiteral("版本:7.3"));
    for (const int id : {CAboutDlg::IDC_COPYRIGHT, CAboutDlg::IDC_COMPANY, CAboutDlg::IDC_NET_ADDRESS, CAboutDlg::IDC_TEL})
        EXPECT_EQ(platform::controlById<QLabel>(&about, id)->text(), QString()) << id;
    EXPECT_EQ(about.Link()->GetURL(), QString());
    EXPECT_EQ(about.Link()->toolTip(), QStringLiteral("欢迎访问我们的网站"));
}

} // namespace
