/*
 * Drives the frame's toolbar and help-menu commands as a user would, and checks what each one
 * shows or changes: who may run it, which message boxes appear, which windows open modally, which
 * files and addresses are opened, and which settings and files result. Commands go through
 * Trigger, or through OnCommand where there is no button. Modal windows are answered by a
 * ModalWatch, file dialogs by a FileChoice, message boxes by the fixture's boxes recorder, and
 * shell opens by a ShellOpenRecorder. Each recorder is cleared or scoped, so a check sees only
 * what the step under test produced.
 */
#include "frame_commands_fixture.h"

#include "shell/about_dlg.h"
#include "shell/frame_dialogs.h"
#include "shell/link_static.h"

#include "data/backup_dialog.h"
#include "data/sql_window.h"
#include "platform/browser_host.h"
#include "platform/shell_open_recorder.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QDir>
#include <QImage>

using namespace vesk::test;

namespace {

// The refusal that the administrator-only commands show. It is compared whole, so any change to
// its wording must also be made here.
const QString NoRight = QStringLiteral("您没有管理员权限,不能进行该操作!");

TEST_F(FrameCommandTest, EveryCommandIsOnTheToolbarOrInTheHelpMenu)
{
    // Each id must be reachable as a toolbar button or a menu entry. Command searches the toolbar
    // first and then the menu bar, so an id found in either one passes.
    const int commands[] = {32771, 32772, 32773, 32774, 32775, 32776, 32778, 32779, 32780, 32781, 32782,
                            32783, 32865, 32866, 32867, 57670, 32868, 32869, 32871, 32872, 57664};
    for (const int id : commands)
        EXPECT_NE(Command(id), nullptr) << id;
}

// Only the commands for administrators test the right. The others open for
// everyone: what a user may then write is the executing side's to refuse.
TEST_F(FrameCommandTest, OnlyTheAdministratorsCommandsRefuseEveryoneElse)
{
    // Drops the administrator right, so the four commands in the loop must each refuse.
    frame->AdminFlag = 0;
    // Any file dialog would be answered with new.dvi. The checks after the loop show that no
    // dialog was asked for and no file was made, so the refusal comes before the dialog.
    FileChoice files(folder.file(QStringLiteral("new.dvi")));
    for (const int id : {32773, 32774, 32871, 32908}) {
        SCOPED_TRACE(id);
        // Cleared for each id, and a fresh watch is made for each id, so the checks see only that
        // command's boxes and windows.
        boxes.clear();
        ModalWatch watch;
        if (id == ID_CONVERT_DESIGNS)
            frame->OnCommand(id); // the view's hidden trigger; no button
        else
            ASSERT_TRUE(Trigger(id));
        // Lets events run for a while, so a window or box that a command posts late still shows
        // before the checks. An empty watch.shown then means no modal opened.
        runEventsFor(30);
        EXPECT_EQ(boxes.texts(), QStringList{NoRight});
        EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(u','));
    }
    EXPECT_TRUE(files.requests.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("new.dvi"))));

    QList<int> registered;
    for (const int id : {ID_NAVIGATE_SET, ID_AUTO_TRANSACTION})
        RegisterFrameDialog(id, [&registered, id](QWidget *) { registered << id; });
    boxes.clear();
    ModalWatch watch;
    // Five commands run as a non-administrator. Between them they must call the two registered
    // dialogs in that order, bring up CSqlWindow and CSystemParSet as modals, and show the debug
    // window, all without a single message box.
    for (const int id : {32781, 32782, 32865, 32866, 32783})
        ASSERT_TRUE(Trigger(id)) << id;
    for (const int id : {ID_NAVIGATE_SET, ID_AUTO_TRANSACTION})
        RegisterFrameDialog(id, {});
    EXPECT_EQ(registered, (QList<int>{ID_NAVIGATE_SET, ID_AUTO_TRANSACTION}));
    // The watch records class names in the order the modals came up, so this also fixes the order
    // of the commands' windows.
    EXPECT_EQ(watch.shown, (QStringList{QStringLiteral("CSqlWindow"), QStringLiteral("CSystemParSet")}));
    EXPECT_TRUE(frame->DebugWindow()->isVisible());
    // DebugFlag must read 1 once the debug window command has run.
    EXPECT_EQ(DebugFlag(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
}

TEST_F(FrameCommandTest, DialogsOfOtherPartsSayTheyAreMissingUntilRegistered)
{
    const struct {
        int id;
        const char *text;
    } commands[] = {{32775, "“权限管理”在此版本中尚不可用。"},
                    {32779, "“短信平台,发送短信”在此版本中尚不可用。"},
                    {32781, "“面板设计”在此版本中尚不可用。"},
                    {32865, "“事务设计”在此版本中尚不可用。"}};
    // With nothing registered, each command reports that its dialog is not available in this
    // version. Once a function is registered, the function is called with the frame as parent and
    // no box is shown.
    for (const auto &command : commands) {
        SCOPED_TRACE(command.id);
        boxes.clear();
        ASSERT_TRUE(Trigger(command.id));
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(command.text)});

        QWidget *parent = nullptr;
        RegisterFrameDialog(command.id, [&](QWidget *p) { parent = p; });
        boxes.clear();
        ASSERT_TRUE(Trigger(command.id));
        // Unregistered right after the trigger, so the next command and later tests start from the
        // unregistered state.
        RegisterFrameDialog(command.id, {});
        EXPECT_EQ(parent, frame.get());
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

TEST_F(FrameCommandTest, OthersChangeTheirOwnPasswordThroughTheRegisteredChange)
{
    frame->AdminFlag = 0;
    LoginState login = CurrentLogin();
    // A known digest, so the registered change can be checked to receive exactly this value.
    login.PasswordDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
    SetLoginState(login);

    ASSERT_TRUE(Trigger(ID_RIGHTS));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“修改密码”在此版本中尚不可用。")});

    // Cancelled or refused: nothing changes and nothing is said.
    QStringList given;
    bool changes = false;
    // The registered change gets the parent, the current digest and the user name. It writes a new
    // digest through the pointer and returns whether the change was accepted; the frame keeps the
    // new digest only on true.
    RegisterPasswordChange([&](QWidget *parent, const QString &digest, const QString &user, QString *newDigest) {
        EXPECT_EQ(parent, frame.get());
        given << digest << user;
        *newDigest = QStringLiteral("fedcba9876543210fedcba9876543210");
        // Returns false on the first call, so the written digest must be ignored even though the
        // function filled it in.
        return changes;
    });
    boxes.clear();
    ASSERT_TRUE(Trigger(ID_RIGHTS));
    EXPECT_EQ(given, (QStringList{QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("张三")}));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(CurrentLogin().PasswordDigest, QStringLiteral("0123456789abcdef0123456789abcdef"));

    // Accepted this time: the login takes the new digest, and one success box with its caption
    // follows.
    changes = true;
    ASSERT_TRUE(Trigger(ID_RIGHTS));
    RegisterPasswordChange({});
    EXPECT_EQ(CurrentLogin().PasswordDigest, QStringLiteral("fedcba9876543210fedcba9876543210"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改成功!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
}

TEST_F(FrameCommandTest, AdministratorWindowsOpen)
{
    // Each modal is closed after it is checked. The backup dialog must be opened for engine kind
    // 0, which is the kind of the fixture's SQLite file database.
    ModalWatch watch([](QWidget *window) {
        if (auto *backup = dynamic_cast<CBackupDlg *>(window)) {
            EXPECT_EQ(backup->DbKind, 0) << "the file engine's backups";
        }
        window->close();
    });
    ASSERT_TRUE(Trigger(ID_SQL_WINDOW));
    ASSERT_TRUE(Trigger(ID_BACKUP_RESTORE));
    EXPECT_EQ(watch.shown, (QStringList{QStringLiteral("CSqlWindow"), QStringLiteral("CBackupDlg")}));

    ASSERT_TRUE(Trigger(ID_DEBUG_WINDOW));
    EXPECT_TRUE(frame->DebugWindow()->isVisible());
    EXPECT_EQ(DebugFlag(), 1);

    // The transaction list shows a tip window rather than a modal, so it is checked by visibility.
    ASSERT_TRUE(Trigger(ID_TRANSACTION_LIST));
    EXPECT_TRUE(frame->TransactionTip()->isVisible());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(FrameCommandTest, NetworkClientsBackUpOnTheServerOnly)
{
    frame->AdminFlag = 0; // the mode is told before the rights
    SetNetworkMode(1);
    ModalWatch watch;
    ASSERT_TRUE(Trigger(ID_BACKUP_RESTORE));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("网络版数据库备份恢复只能在服务器上进行!")});
    // No modal appears: the backup dialog is not opened on a network client.
    EXPECT_TRUE(watch.shown.isEmpty());
}

TEST_F(FrameCommandTest, ExitAsksBeforeClosing)
{
    // The recorder answers the confirmation with no, so the frame must stay visible. The wait lets
    // a close that might have been queued take effect before the check.
    boxes.answerWith(platform::IDNO);
    ASSERT_TRUE(Trigger(ID_EXIT_SYSTEM));
    runEventsFor(20);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("真的要退出系统吗")});
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameCommandTest, HelpOpensTheHtmlHelpInTheBrowser)
{
    // The help page is looked for as Help/index.html under the test folder. An empty page is
    // enough, because only its path is checked.
    QDir().mkpath(folder.file(QStringLiteral("Help")));
    QFile page(folder.file(QStringLiteral("Help/index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    // Records shell opens instead of running them. Both help commands must ask for the same local
    // file URL, with no program named.
    platform::ShellOpenRecorder shell;
    ASSERT_TRUE(Trigger(ID_HELP_MENU));
    ASSERT_TRUE(Trigger(ID_HELP_FINDER));
    ASSERT_EQ(shell.requests().size(), 2);
    for (const auto &request : shell.requests()) {
        EXPECT_EQ(request.url, QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
        EXPECT_TRUE(request.program.isEmpty());
    }
    EXPECT_TRUE(boxes.texts().isEmpty());

    // No desktop program for the page: it shows in the program's own browser.
    shell.answerWith(false);
    // The failed open is still recorded, which makes the third request counted at the end of the
    // test.
    ASSERT_TRUE(Trigger(ID_HELP_FINDER));
    platform::BrowserHost *browser = nullptr;
    // Finds the first BrowserHost inside a visible top-level window titled for help, which is
    // where the frame shows the page when the desktop open fails.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowTitle() != QStringLiteral("帮助"))
            continue;
        for (QWidget *child : window->findChildren<QWidget *>())
            browser = browser ? browser : dynamic_cast<platform::BrowserHost *>(child);
    }
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Url(), QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    EXPECT_TRUE(browser->WaitForLoad(vesk::test::kPatienceMs));
    // Closed so the window does not stay open into the next step or test.
    browser->window()->close();

    // Without the file the user is told where it should be.
    page.remove();
    ASSERT_TRUE(Trigger(ID_HELP_MENU));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("index.html"))) << qPrintable(boxes.texts().first());
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    // Three requests: two from the first pair and one from the failed open. The call made without
    // the file adds none, because the user is told instead.
    EXPECT_EQ(shell.requests().size(), 3);
}

TEST_F(FrameCommandTest, WebSiteOpensOnlyWebAddressesAndMailGoesToTheMailProgram)
{
    // A program in the folder, which no setting may start.
    QFile program(folder.file(QStringLiteral("run.sh")));
    // A shell script in the test folder that would create a file named started if it were ever
    // run.
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\ntouch started\n");
    program.close();
    // Made executable, so if any setting were handed to the shell as a file it would run and
    // create started. The check after the loop rules this out.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    const struct {
        QString setting;
        QString opened; // empty: nothing opened
    } cases[] = {
        {QStringLiteral("http://www.example.com/首页"), QStringLiteral("http://www.example.com/%E9%A6%96%E9%A1%B5")},
        {QStringLiteral("HTTPS://example.com:8443/a?b=c"), QStringLiteral("https://example.com:8443/a?b=c")},
        {QStringLiteral("www.example.com"), QStringLiteral("http://www.example.com")},
        {QStringLiteral(""), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {folder.file(QStringLiteral("run.sh")), QString()},
        // A bare name that reads as a host is a web address, never a file.
        {QStringLiteral("run.sh"), QStringLiteral("http://run.sh")},
        {QStringLiteral("ftp://example.com"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        setting("NetAddress", c.setting);
        platform::ShellOpenRecorder shell;
        ASSERT_TRUE(Trigger(ID_WEB_SITE));
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(shell.requests().isEmpty());
        } else {
            ASSERT_EQ(shell.requests().size(), 1);
            // Compared fully encoded, so the percent-encoding of the path is checked and not only
            // the decoded text.
            EXPECT_EQ(shell.requests()[0].url.toString(QUrl::FullyEncoded), c.opened);
        }
    }
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("started"))));

    // The mail setting must become a mailto URL handed to the shell.
    setting("Email", QStringLiteral("service@example.com"));
    platform::ShellOpenRecorder shell;
    ASSERT_TRUE(Trigger(ID_SEND_MAIL));
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests()[0].url, QUrl(QStringLiteral("mailto:service@example.com")));
}

TEST_F(FrameCommandTest, BackgroundPictureIsCopiedIntoTheProgramFolder)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString chosen = folder.file(QStringLiteral("我的图片.bmp"));
    ASSERT_TRUE(picture.save(chosen, "BMP"));
    const QString target = folder.file(QStringLiteral("Res/background.jpg"));
    {
        // An empty path is what a cancelled dialog returns. The request must be an open dialog
        // with the pipe-separated filter, and no copy may be made.
        FileChoice files{QString()};
        ASSERT_TRUE(Trigger(ID_BACKGROUND_PICTURE));
        ASSERT_EQ(files.requests.size(), 1);
        EXPECT_FALSE(files.requests[0].save);
        EXPECT_EQ(files.requests[0].filter,
                  QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
        EXPECT_FALSE(QFile::exists(target)) << "cancelled";
    }
    // The picture is chosen this time, so it must be copied byte for byte to Res/background.jpg
    // under the folder, with no .part file left beside it.
    FileChoice files(chosen);
    ASSERT_TRUE(Trigger(ID_BACKGROUND_PICTURE));
    QFile copy(target);
    QFile original(chosen);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    // The copy keeps its BMP bytes under a .jpg name. QImage reads the format from the content, so
    // the file still loads.
    EXPECT_FALSE(QImage(target).isNull()) << "the picture is read by its content, whatever its name";
}

TEST_F(FrameCommandTest, AboutBoxShowsTheVersionAndTheInstallationsTexts)
{
    setting("CopyRight", QStringLiteral("版权所有 2024"));
    setting("CompanyName", QStringLiteral("示例软件公司"));
    setting("NetAddress", QStringLiteral("http://www.example.com"));
    setting("Tel", QStringLiteral("010-12345678"));
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QDir().mkpath(folder.file(QStringLiteral("Res")));
    ASSERT_TRUE(icon.save(folder.file(QStringLiteral("Res/MainIcon.ico")), "ICO"));
    // Both about commands must show the same dialog with the same texts.
    for (const int id : {ID_ABOUT_US, ID_APP_ABOUT}) {
        SCOPED_TRACE(id);
        QStringList texts;
        ModalWatch watch([&](QWidget *window) {
            auto *about = dynamic_cast<CAboutDlg *>(window);
            ASSERT_NE(about, nullptr);
            // Reads the labels by id, from IDC_VERSION through IDC_TEL. The five expected texts
            // below require that this range covers five labels, in that order.
            for (int control = CAboutDlg::IDC_VERSION; control <= CAboutDlg::IDC_TEL; ++control)
                texts << platform::controlById<QLabel>(about, control)->text();
            EXPECT_EQ(about->windowTitle(), QStringLiteral("关于我们"));
            EXPECT_EQ(about->Link()->GetURL(), QStringLiteral("http://www.example.com"));
            EXPECT_EQ(about->Link()->toolTip(), QStringLiteral("欢迎访问我们的网站"));
            // The pixels are read only when grabToPng returned data. Otherwise the image is null
            // and the pixel checks fail.
            const QImage shown = grabToPng(about, QStringLiteral("about_box")).isEmpty() ? QImage() : about->grab().toImage();
            // The program's icon at 16 by 16 pixels, at (20, 30).
            EXPECT_EQ(shown.pixelColor(20, 30), QColor(Qt::red));
            // The 16-pixel icon placed at (20, 30) covers x from 20 to 35 and y from 30 to 45. So
            // (35, 45) is its last red pixel, and (36, 46) lies just outside it.
            EXPECT_EQ(shown.pixelColor(35, 45), QColor(Qt::red));
            EXPECT_NE(shown.pixelColor(36, 46), QColor(Qt::red));
            // Clicking OK closes the dialog, as the watch requires of its answer.
            platform::controlById<QPushButton>(about, IDC_OK)->click();
        });
        ASSERT_TRUE(Trigger(id));
        EXPECT_EQ(watch.shown, QStringList{QStringLiteral("CAboutDlg")});
        EXPECT_EQ(texts, (QStringList{QStringLiteral("版本:7.3"), QStringLiteral("版权所有 2024"),
                                      QStringLiteral("示例软件公司"), QStringLiteral("http://www.example.com"),
                                      QStringLiteral("010-12345678")}));
    }
}

} // namespace
