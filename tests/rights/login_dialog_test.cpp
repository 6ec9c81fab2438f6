/*
 * Drives the login dialog CLogin against the test environment's database and request workers. It
 * checks what the dialog leaves behind: the login state, the frame members filled through
 * LoginFrame, message boxes, window geometry and splash drawing. Tests build a dialog, wait for
 * its user list (and for the connection tests where the status label matters), type and click
 * through control ids, then read the results. The second group registers a login runner and runs
 * it modally through RunRegisteredLogin, clicking from a polling timer because the modal loop
 * blocks the test code. Settings are written with SetBaseSet before a dialog is built; tests that
 * exit swap in a quit handler and restore it afterwards.
 */
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/request_workers.h"
#include "data/data_link_file.h"
#include "data/startup_connection.h"
#include "data/system_schema.h"
#include "login_test_support.h"
#include "platform/control_id.h"
#include "platform/dialog_units.h"
#include "rights/login_dialog.h"
#include "rights/login_registration.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "shell/login_runner.h"
#include "shell/placeholder_view.h"
#include "shell/vesk_app.h"
#include "shell/vesk_view.h"
#include "shell/view_class.h"

#include <QDeadlineTimer>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

using namespace vesk::test;

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    // count points at the caller's int, which must stay alive while the filter is installed.
    EventCounter(QEvent::Type type, int *count)
        : type_(type)
        , count_(count)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++*count_;
        // Returning false lets every event reach its object, so counting changes nothing.
        return false;
    }

private:
    QEvent::Type type_;
    int *count_;
};

// The members of a main frame that the login fills.
struct FrameMembers {
    QList<MenuNodeItem> nodes;
    // The sentinels -1 and "unset" show whether the login wrote a member at all.
    int adminFlag = -1;
    QString autoSet = QStringLiteral("unset");
    QString navigateName = QStringLiteral("unset");
    QStringList reopened;

    // The frame holds pointers into this object and a lambda capturing this, so FrameMembers must
    // outlive any dialog built from it.
    LoginFrame targets()
    {
        LoginFrame frame;
        frame.NodeList = &nodes;
        frame.AdminFlag = &adminFlag;
        frame.GroupAutoSet = &autoSet;
        frame.GroupNavigateName = &navigateName;
        // Records each path the login asks to reopen instead of reopening anything.
        frame.ReopenDatabase = [this](const QString &path) { reopened << path; };
        return frame;
    }
};

template <class W>
W *control(const QWidget *dialog, int id)
{
    W *w = platform::controlById<W>(dialog, id);
    // A missing control is reported with its id.
    EXPECT_NE(w, nullptr) << id;
    return w;
}

class LoginDialogTest : public LoginEnvironment {
protected:
    // Nodes of the administrators' group: a folder, a panel, a hidden panel and a
    // report node that everybody sees.
    void AddNodes()
    {
        // Node 12 is hidden through NodeShow 0 in the group's rights, and node 13 has no rights
        // row at all; node 11 carries ReadOnly, Nodelete and a CtrlSet.
        Exec(db, QStringLiteral(
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(10,0,'客户管理',1,0)\r\ngo\r\n"
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(11,10,'客户资料',2,0)\r\ngo\r\n"
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(12,10,'隐藏面板',2,1)\r\ngo\r\n"
                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(13,0,'总报表',5,0)\r\ngo\r\n"
                     "update UserOption set AutoSet='1;2', NavigateName='主导航'\r\ngo\r\n"
                     "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                     "NoAdd,Nodelete,CtrlSet) values(10,0,'客户管理',1,'管理员组','00',1,0,0,0,NULL)\r\ngo\r\n"
                     "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                     "NoAdd,Nodelete,CtrlSet) values(11,10,'客户资料',2,'管理员组','00',1,1,0,1,'<Data/>')\r\ngo\r\n"
                     "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                     "NoAdd,Nodelete) values(12,10,'隐藏面板',2,'管理员组','00',0,0,0,0)"));
    }

    static void WaitForUserList(CLogin &login)
    {
        auto *user = control<QComboBox>(&login, CLogin::IDC_USER);
        // Waits until at least one user has arrived.
        EXPECT_TRUE(waitUntil([&] { return user->count() > 0; }));
    }

    static void TypeAndLogIn(CLogin &login, const QString &user, const QString &password)
    {
        // setEditText lets names that are not in the list, quoted ones included, be typed.
        control<QComboBox>(&login, CLogin::IDC_USER)->setEditText(user);
        control<QLineEdit>(&login, CLogin::IDC_PASSWORD)->setText(password);
        control<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    }
};

TEST_F(LoginDialogTest, AdministratorLogsInWithTheDefaultPassword)
{
    AddNodes();
    FrameMembers frame;
    CLogin login(nullptr, frame.targets());
    login.show();
    WaitForUserList(login);
    // The status text is only set once the connection tests have finished.
    WaitForConnectionTests();

    auto *user = control<QComboBox>(&login, CLogin::IDC_USER);
    EXPECT_EQ(user->currentText(), QStringLiteral("管理员"));
    auto *status = control<QLabel>(&login, CLogin::IDC_STATUS);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("数据连接成功"));
    EXPECT_EQ(status->width(), 12 * 6);
    // The password box is prefilled with the default password setting.
    EXPECT_EQ(control<QLineEdit>(&login, CLogin::IDC_PASSWORD)->text(), QStringLiteral("739"));
    // Without a MultiSystem setting the system row stays hidden.
    EXPECT_FALSE(control<QComboBox>(&login, CLogin::IDC_SYSTEM)->isVisible());
    EXPECT_FALSE(control<QLabel>(&login, CLogin::IDC_SYSTEM_LABEL)->isVisible());
    // The picture is saved for a look; no check depends on it.
    grabToPng(&login, QStringLiteral("login_plain"));

    // User and password are already filled in, so one click is enough.
    control<QPushButton>(&login, CLogin::IDC_LOGIN)->click();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(login.result(), QDialog::Accepted);

    const LoginState state = CurrentLogin();
    EXPECT_EQ(state.UserName, QStringLiteral("管理员"));
    // The state keeps the digest of the default password, not the password itself.
    EXPECT_EQ(state.PasswordDigest, DefaultPasswordDigest());
    EXPECT_EQ(state.GroupLevel, QStringLiteral("00"));
    EXPECT_EQ(state.ParentGroupLevel, QStringLiteral("0"));
    EXPECT_EQ(state.Token, login.Session().Token);
    EXPECT_EQ(frame.adminFlag, 1);
    EXPECT_EQ(frame.autoSet, QStringLiteral("1;2"));
    EXPECT_EQ(frame.navigateName, QStringLiteral("主导航"));
    EXPECT_EQ(ApplicationCaption(), QStringLiteral("新管理系统"));
    QList<int> ids;
    for (const MenuNodeItem &node : frame.nodes)
        ids << node.ID;
    // The hidden panel 12 is left out, while report node 13 is listed though no rights row names
    // it.
    EXPECT_EQ(ids, (QList<int>{10, 11, 13}));
    ASSERT_EQ(frame.nodes.size(), 3);
    EXPECT_EQ(frame.nodes[1].NodeName, QStringLiteral("客户资料"));
    EXPECT_EQ(frame.nodes[1].ReadOnly, 1);
    EXPECT_EQ(frame.nodes[1].NoDelete, 1);
    EXPECT_EQ(frame.nodes[1].CtrlSet, QStringLiteral("<Data/>"));
    EXPECT_EQ(frame.nodes[2].ShowType, 1); // report nodes open as dialogs
    // Without a system list the database is never reopened.
    EXPECT_TRUE(frame.reopened.isEmpty());
}

TEST_F(LoginDialogTest, WrongPasswordsAndQuotedNamesLogNobodyIn)
{
    struct Case {
        QString user;
        QString password;
    };
    // A wrong password, an unknown user, and three inputs with quotes that would change a query
    // built by pasting text; each must fail just like a wrong password.
    const Case cases[] = {
        {QStringLiteral("管理员"), QStringLiteral("740")},
        {QStringLiteral("无此人"), QStringLiteral("739")},
        {QStringLiteral("x' or '1'='1"), QStringLiteral("739")},
        {QStringLiteral("管理员' --"), QStringLiteral("anything")},
        {QStringLiteral("管理员"), QStringLiteral("' or '1'='1")},
    };
    FrameMembers frame;
    CLogin login(nullptr, frame.targets());
    login.show();
    WaitForUserList(login);
    for (const Case &c : cases) {
        // Boxes are cleared so each case counts only its own.
        boxes.clear();
        TypeAndLogIn(login, c.user, c.password);
        ASSERT_EQ(boxes.count(), 1) << qPrintable(c.user);
        EXPECT_EQ(boxes.last().text, QStringLiteral("用户名或密码不正确!"));
        EXPECT_TRUE(login.isVisible());
        // A result of 0 means the dialog was neither accepted nor rejected.
        EXPECT_EQ(login.result(), 0);
        EXPECT_EQ(CurrentLogin().UserName, QString());
        EXPECT_TRUE(frame.nodes.isEmpty());
        EXPECT_EQ(frame.adminFlag, -1);
    }

    // The executor refuses a quoted name as well, whoever sends it.
    CSendData request;
    // The same quoted name sent straight to SubmitRequest: a return of 1 means the request went
    // through, and Status 0 that the login was refused.
    request.Command = RequestCommand::Login;
    request.FileName = QStringLiteral("x' or '1'='1");
    request.KeyValue = QStringLiteral("x' or '1'='1");
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    EXPECT_EQ(reply.Status, 0);

    // The right password still works afterwards.
    boxes.clear();
    // The failures before leave the right login working.
    TypeAndLogIn(login, QStringLiteral("管理员"), DefaultPassword());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

// The database went away between the user list and the login: the user reads
// the database's words, never "wrong password", and once it is back the same
// login goes in.
TEST_F(LoginDialogTest, ADatabaseThatWentAwayIsSaidAndIsNoWrongPassword)
{
    FrameMembers frame;
    CLogin login(nullptr, frame.targets());
    login.show();
    WaitForUserList(login);
    WaitForConnectionTests();
    // Closing db and renaming its file makes the next request fail to reach the database.
    db.Close();
    const QString file = folder.file(QStringLiteral("vesk.db"));
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    boxes.clear();
    TypeAndLogIn(login, QStringLiteral("管理员"), QStringLiteral("739"));
    ASSERT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    // The box is the request-failure text followed by the database's own reason.
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("请求数据失败:"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("与数据库的连接已断开"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(login.result(), 0);
    EXPECT_TRUE(login.isVisible());

    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    // Once the file is back, the login is retried until accepted or kPatienceMs runs out, with 100
    // ms of events between tries, as reconnecting may take more than one try.
    for (const QDeadlineTimer deadline(kPatienceMs); !deadline.hasExpired() && login.result() != QDialog::Accepted;) {
        TypeAndLogIn(login, QStringLiteral("管理员"), QStringLiteral("739"));
        if (login.result() != QDialog::Accepted)
            runEventsFor(100);
    }
    EXPECT_EQ(login.result(), QDialog::Accepted);
    // None of the tries produced the wrong-password box.
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("用户名或密码不正确!")));
}

TEST_F(LoginDialogTest, DefaultPasswordIsASetting)
{
    EXPECT_EQ(LoginDefaultPassword(), DefaultPassword());
    // An empty setting gives an empty default password.
    SetBaseSet(QStringLiteral("DefaultPassword"), QString());
    EXPECT_EQ(LoginDefaultPassword(), QString());
    SetBaseSet(QStringLiteral("DefaultPassword"), QStringLiteral("s3cret"));
    // A dialog built after the change prefills the new value.
    CLogin login;
    EXPECT_EQ(control<QLineEdit>(&login, CLogin::IDC_PASSWORD)->text(), QStringLiteral("s3cret"));
}

TEST_F(LoginDialogTest, SystemListChoosesTheDatabase)
{
    // A second system whose only user is 李四.
    const QString second = MakeSystemDatabase(folder.file(QStringLiteral("second.db")));
    {
        CADOConnection other;
        ASSERT_TRUE(other.Open(second));
        // Renames every user, so a login under the new name can only succeed against the second
        // database.
        Exec(other, QStringLiteral("update UserList set UserName='李四'"));
    }
    // The names are split at ';' and each name is also the key of its path setting; the second
    // name has none.
    SetBaseSet(QStringLiteral("MultiSystem"), QStringLiteral("甲系统;乙系统"));
    // The path is padded with spaces; the written data link file equals second, so the spaces are
    // trimmed.
    SetBaseSet(QStringLiteral("甲系统"), QStringLiteral("  ") + second + QStringLiteral("  "));

    FrameMembers frame;
    LoginFrame targets = frame.targets();
    // Also reopens the main connection from the data link file, so the login's query runs against
    // the second database.
    targets.ReopenDatabase = [&](const QString &path) {
        frame.reopened << path;
        service->m_MainConnection.OpenFromUdl(path);
    };
    CLogin login(nullptr, targets);
    login.show();
    // With a system list no connection test starts, as no database is chosen yet.
    EXPECT_EQ(RunningConnectionTests(), 0);
    auto *systems = control<QComboBox>(&login, CLogin::IDC_SYSTEM);
    EXPECT_TRUE(systems->isVisible());
    EXPECT_TRUE(control<QLabel>(&login, CLogin::IDC_SYSTEM_LABEL)->isVisible());
    ASSERT_EQ(systems->count(), 2);
    EXPECT_EQ(systems->itemText(1), QStringLiteral("乙系统"));
    // No system is selected, and both the user list and the password are empty.
    EXPECT_EQ(systems->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(&login, CLogin::IDC_USER)->count(), 0);
    EXPECT_EQ(control<QComboBox>(&login, CLogin::IDC_USER)->currentText(), QString());
    EXPECT_EQ(control<QLineEdit>(&login, CLogin::IDC_PASSWORD)->text(), QString());

    // Logging in without a system only brings a prompt.
    TypeAndLogIn(login, QStringLiteral("李四"), DefaultPassword());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要登陆的系统")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));

    boxes.clear();
    systems->setCurrentIndex(1);
    // The second system has no path setting: a message, and no reopen.
    TypeAndLogIn(login, QStringLiteral("李四"), DefaultPassword());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("乙系统设置不能为空,请检查System设置")});
    EXPECT_TRUE(frame.reopened.isEmpty());

    boxes.clear();
    systems->setCurrentIndex(0);
    TypeAndLogIn(login, QStringLiteral("李四"), DefaultPassword());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    // Reopen is asked with the data link file's path, which now holds the chosen system's
    // database.
    EXPECT_EQ(frame.reopened, QStringList{DataLinkFilePath()});
    QString written;
    ASSERT_TRUE(ReadDataLinkFile(DataLinkFilePath(), &written));
    EXPECT_EQ(written, second);
    EXPECT_EQ(CurrentLogin().UserName, QStringLiteral("李四"));
}

TEST_F(LoginDialogTest, SplashSizesTheWindowAndPlacesTheRows)
{
    // A 420 x 300 splash sets the window size.
    WriteSplash(folder, QSize(420, 300));
    SetBaseSet(QStringLiteral("UserLeft"), QStringLiteral("10"));
    SetBaseSet(QStringLiteral("UserTop"), QStringLiteral("20"));
    // A PassLeft of -1, like the missing SubmitLeft, leaves that row where the template puts it.
    SetBaseSet(QStringLiteral("PassLeft"), QStringLiteral("-1"));
    SetBaseSet(QStringLiteral("PassTop"), QStringLiteral("50"));
    SetBaseSet(QStringLiteral("SubmitTop"), QStringLiteral("5")); // SubmitLeft missing: default place
    SetBaseSet(QStringLiteral("MainWndCaption"), QStringLiteral("进销存"));
    SetBaseSet(QStringLiteral("CaptionX"), QStringLiteral("300"));
    // A CaptionY of 0 sends the caption to its fallback place.
    SetBaseSet(QStringLiteral("CaptionY"), QStringLiteral("0"));

    // Never shown; it only supplies the template positions to compare with.
    CLogin unplaced; // the places the template gives
    CLogin login;
    login.show();
    ASSERT_TRUE(login.SplashLoaded());
    EXPECT_EQ(login.size(), QSize(420, 300));

    // Default block for a 420 x 300 window: x0 = (420 - 170) / 2 = 125 and y0 = 70 + 35 = 105, so
    // the login button lands at (125, 195) and the exit button 90 to its right at (215, 195).
    const int x0 = (420 - 170) / 2;
    const int y0 = (300 - 160) / 2 + (300 - 160) / 2 / 2;
    EXPECT_EQ(control<QLabel>(&login, CLogin::IDC_USER_LABEL)->pos(), QPoint(10, 20));
    // The combo sits 50 right and 4 up from its label: (10, 20) gives (60, 16).
    EXPECT_EQ(control<QComboBox>(&login, CLogin::IDC_USER)->pos(), QPoint(60, 16));
    EXPECT_EQ(control<QLabel>(&login, CLogin::IDC_PASSWORD_LABEL)->pos(),
              control<QLabel>(&unplaced, CLogin::IDC_PASSWORD_LABEL)->pos());
    EXPECT_EQ(control<QLineEdit>(&login, CLogin::IDC_PASSWORD)->pos(),
              control<QLineEdit>(&unplaced, CLogin::IDC_PASSWORD)->pos());
    EXPECT_EQ(control<QPushButton>(&login, CLogin::IDC_LOGIN)->pos(), QPoint(x0, y0 + 90));
    EXPECT_EQ(control<QPushButton>(&login, CLogin::IDC_EXIT)->pos(), QPoint(x0 + 90, y0 + 90));
    // Without a system list the system row stays where the template put it.
    EXPECT_EQ(control<QLabel>(&login, CLogin::IDC_SYSTEM_LABEL)->pos(),
              control<QLabel>(&unplaced, CLogin::IDC_SYSTEM_LABEL)->pos());

    // The caption falls back to (80, 100) as one of its keys is 0; the version is always drawn.
    WaitForConnectionTests();
    // The status label is hidden so its text inks none of the areas checked.
    control<QLabel>(&login, CLogin::IDC_STATUS)->hide();
    const QString png = grabToPng(&login, QStringLiteral("login_splash"));
    const QImage image(png);
    // True when any pixel in the area has a gray level under 100, i.e. something dark was drawn
    // there.
    auto inked = [&](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    // The caption is drawn at its fallback (80, 100)...
    EXPECT_TRUE(inked(QRect(80, 100, 100, 50)));
    // ...and nothing is drawn near the configured (300, 0).
    EXPECT_FALSE(inked(QRect(300, 1, 110, 40)));
    EXPECT_TRUE(inked(QRect(90, 185, 60, 25)));
}

TEST_F(LoginDialogTest, ShippedSplashWithCaptionAndCompany)
{
    // The shipped splash is copied into the Res folder where the dialog looks for it.
    QDir(folder.path()).mkpath(QStringLiteral("Res"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_SOURCE_DIR "/resources/Res/Splash.jpg"),
                            folder.file(QStringLiteral("Res/Splash.jpg"))));
    SetBaseSet(QStringLiteral("MainWndCaption"), QStringLiteral("进销存管理系统"));
    SetBaseSet(QStringLiteral("CompanyName"), QStringLiteral("岚川软件"));
    SetBaseSet(QStringLiteral("CaptionX"), QStringLiteral("20"));
    SetBaseSet(QStringLiteral("CaptionY"), QStringLiteral("4"));
    SetBaseSet(QStringLiteral("CompanyNameX"), QStringLiteral("20"));
    SetBaseSet(QStringLiteral("CompanyNameY"), QStringLiteral("270"));
    SetBaseSet(QStringLiteral("SoftVersionX"), QStringLiteral("400"));
    SetBaseSet(QStringLiteral("SoftVersionY"), QStringLiteral("270"));
    CLogin login;
    login.show();
    WaitForUserList(login);
    WaitForConnectionTests();
    ASSERT_TRUE(login.SplashLoaded());
    // The window takes the splash image's size.
    EXPECT_EQ(login.size(), QImage(folder.file(QStringLiteral("Res/Splash.jpg"))).size());
    grabToPng(&login, QStringLiteral("login_shipped_splash"));
}

TEST_F(LoginDialogTest, WithoutSplashTheTemplateStands)
{
    CLogin login;
    login.show();
    EXPECT_FALSE(login.SplashLoaded());
    // Without a splash the window keeps the template's 168 x 148 dialog units, mapped through the
    // dialog's font, and the user label keeps its template rectangle.
    EXPECT_EQ(login.size(), platform::mapDialogSize(QSize(168, 148), login.font()));
    EXPECT_EQ(control<QLabel>(&login, CLogin::IDC_USER_LABEL)->geometry(),
              platform::mapDialogRect(QRect(22, 42, 30, 10), login.font()));
}

TEST_F(LoginDialogTest, ExitPostsQuitAndCancels)
{
    QList<int> quits;
    // SetQuitHandler returns the previous handler, which is restored at the end so later tests
    // quit as before.
    const QuitHandler before = SetQuitHandler([&](int code) { quits << code; });
    CLogin login;
    login.show();
    control<QPushButton>(&login, CLogin::IDC_EXIT)->click();
    // Exit asks to quit once with code 0 and rejects the dialog.
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.isVisible());
    SetQuitHandler(before);
}

TEST_F(LoginDialogTest, DraggingTheSurfaceMovesTheWindow)
{
    CLogin login;
    login.show();
    const QPoint start = login.pos();
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The local position stays at (5, 5); only the global positions drive the move.
        QMouseEvent event(type, QPointF(5, 5), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&login, &event);
    };
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, {140, 95}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {140, 95}, Qt::LeftButton, Qt::NoButton);
    // The window moved by the distance from press to last move: (140 - 100, 95 - 100) = (40, -5).
    EXPECT_EQ(login.pos(), start + QPoint(40, -5));
    send(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::NoButton);
    // After the release, moves with no button held leave the window where it is.
    EXPECT_EQ(login.pos(), start + QPoint(40, -5));
}

} // namespace

namespace {

using namespace vesk::test;

class RegisteredLoginTest : public LoginEnvironment {
protected:
    void TearDown() override
    {
        // The runner is unregistered so later tests start with none.
        RegisterLoginRunner(nullptr);
        LoginEnvironment::TearDown();
    }

    // Clicks a button of the login once it runs modally.
    void ClickWhenShown(int id)
    {
        // RunRegisteredLogin blocks in a modal loop, so this 5 ms timer, which fires inside that
        // loop, does the clicking.
        clicker_.setInterval(5);
        QObject::connect(&clicker_, &QTimer::timeout, [this, id] {
            // Until the login runs modally there is nothing to click.
            auto *login = qobject_cast<CLogin *>(QApplication::activeModalWidget());
            if (!login)
                return;
            auto *user = platform::controlById<QComboBox>(login, CLogin::IDC_USER);
            if (id == CLogin::IDC_LOGIN && user->count() == 0)
                return; // the user list is still on its way
            // The timer stops before the click, so the button is clicked once.
            clicker_.stop();
            platform::controlById<QPushButton>(login, id)->click();
        });
        clicker_.start();
    }

private:
    QTimer clicker_;
};

TEST_F(RegisteredLoginTest, TheViewRunsTheRegisteredLogin)
{
    QWidget view;
    // With no runner registered the call returns IDCANCEL.
    EXPECT_EQ(RunRegisteredLogin(&view), platform::IDCANCEL); // nothing registered

    FrameMembers frame;
    RegisterLogin(frame.targets());
    ClickWhenShown(CLogin::IDC_LOGIN);
    // An accepted login returns IDOK and fills the registered targets.
    EXPECT_EQ(RunRegisteredLogin(&view), platform::IDOK);
    EXPECT_EQ(frame.adminFlag, 1);
    EXPECT_EQ(CurrentLogin().UserName, QStringLiteral("管理员"));
}

TEST_F(RegisteredLoginTest, ProgramsLoginFillsTheMainFrameOfTheView)
{
    {
        // RegisterLogin() with no targets fills the main frame that holds the view, so the view is
        // made its central widget.
        CMainFrame frame;
        auto *view = new QWidget(&frame);
        frame.setCentralWidget(view);
        RegisterLogin();
        ClickWhenShown(CLogin::IDC_LOGIN);
        EXPECT_EQ(RunRegisteredLogin(view), platform::IDOK);
        EXPECT_EQ(frame.AdminFlag, 1);
        EXPECT_TRUE(frame.NodeList.isEmpty()); // a new database has no nodes
        EXPECT_EQ(frame.GroupNavigateName, QString());
    }
    // The frame's shutdown stopped the request workers; the next test needs them.
    ResumeRequestWorkers();
}

// The program's start with the real main view: the frame takes the screen before the
// login, so the login stands in the middle of the screen; leaving the login ends the
// program before the frame has ever been shown.
TEST_F(RegisteredLoginTest, LoginCentresOnTheScreenAndExitNeverShowsTheFrame)
{
    // A splash gives the login a fixed size whose centre can be checked.
    WriteSplash(folder, QSize(480, 320));
    // The data link file holds the environment's connection string.
    ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), connectionString));
    QList<int> quits;
    const QuitHandler before = SetQuitHandler([&](int code) { quits << code; });
    // The real view class is registered; it is swapped back for a placeholder at the end.
    RegisterVeskView();
    RegisterLogin();
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        int shows = 0;
        // Counts every Show event the frame gets; it must stay at zero.
        EventCounter counter(QEvent::Show, &shows);
        frame.installEventFilter(&counter);

        QRect loginRect;
        QImage loginPicture;
        QTimer exiter;
        exiter.setInterval(5);
        // Once the login is the modal widget, its frame geometry and picture are taken, then Exit
        // is clicked.
        QObject::connect(&exiter, &QTimer::timeout, [&] {
            auto *login = qobject_cast<CLogin *>(QApplication::activeModalWidget());
            if (!login)
                return;
            exiter.stop();
            loginRect = login->frameGeometry();
            loginPicture = login->grab().toImage();
            platform::controlById<QPushButton>(login, CLogin::IDC_EXIT)->click();
        });
        exiter.start();
        // Leaving the login makes ShowMainFrame return false.
        EXPECT_FALSE(ShowMainFrame(frame));
        // Delivers the events posted by the exit before the frame is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(shows, 0) << "the frame showed after the login was left";
        // The exit button and the view both end the program, with code 0.
        EXPECT_EQ(quits, QList<int>({0, 0}));

        const QRect screen = frame.screen()->availableGeometry();
        ASSERT_FALSE(loginRect.isEmpty());
        // A Manhattan distance of at most 2 leaves room for rounding of the centres.
        EXPECT_LE((loginRect.center() - screen.center()).manhattanLength(), 2)
            << "login at " << loginRect.x() << "," << loginRect.y() << " on a screen of " << screen.width() << "x"
            << screen.height();
        // Where the login stood on the screen, for a look.
        QImage shot(screen.size(), QImage::Format_RGB32);
        shot.fill(Qt::darkGray);
        // Draws the login picture into a gray screen-sized image at the place it stood.
        QPainter(&shot).drawImage(loginRect.topLeft() - screen.topLeft(), loginPicture);
        // Saved for a look only; nothing reads it back.
        shot.save(QDir::temp().filePath(QStringLiteral("vesk-dialogs/login_on_screen.png")));
    }
    // The frame is destroyed by now and its shutdown stopped the request workers; the next test
    // needs them.
    ResumeRequestWorkers();
    // The placeholder navigation view replaces the real view class so later tests do not build it.
    RegisterViewClass(ViewClass{QStringLiteral("CVeskView"), [](QWidget *parent, const ViewCreateContext &c) -> QWidget * {
                                    return new PlaceholderView(PlaceholderView::Role::Navigation, c.CurrentFrame, parent);
                                }});
    SetQuitHandler(before);
}

TEST_F(RegisteredLoginTest, ExitEndsTheModalRunWithCancel)
{
    // The quit request is swallowed so Exit does not end the test program.
    const QuitHandler before = SetQuitHandler([](int) {});
    QWidget view;
    // An empty LoginFrame gives the login no members to fill.
    RegisterLogin(LoginFrame());
    ClickWhenShown(CLogin::IDC_EXIT);
    // Exit ends the modal run with IDCANCEL.
    EXPECT_EQ(RunRegisteredLogin(&view), platform::IDCANCEL);
    SetQuitHandler(before);
}

} // namespace
