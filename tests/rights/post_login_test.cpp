// The whole way from the login to the tabs: the administrator of a new system
// database logs in through the main view's first update, gets the main menu of the
// database's model nodes, opens nodes from it and switches and closes their tabs on
// the strip.
#include "shell/node_list_fixture.h"
#include "shell/strip_layout.h"

#include "data/ado_connection.h"
#include "data/system_schema.h"
#include "rights/connection_test.h"
#include "rights/login_dialog.h"
#include "rights/login_registration.h"
#include "shell/initial_update.h"
#include "shell/login_runner.h"
#include "shell/view_class.h"
#include "shell/wnd_tab.h"
#include "support/grab_png.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace vesk::test;

namespace {

// The main view's first update as the shell expects it of the main view: the
// registered login, then the set-up after it.
class LoggingInView : public PlaceholderView, public InitialUpdateTarget {
public:
    LoggingInView(QWidget *frame, QWidget *parent)
        : PlaceholderView(Role::Navigation, frame, parent)
        , frame_(frame)
    {
    }

    void OnInitialUpdate() override
    {
        loginResult = RunRegisteredLogin(this);
        if (loginResult != platform::IDOK)
            return;
        if (auto *mainFrame = dynamic_cast<CMainFrame *>(frame_.data()))
            mainFrame->PostLoginSetup([] { ++mainModeShown; });
    }

    static inline int loginResult = -1;
    static inline int mainModeShown = 0;

private:
    QPointer<QWidget> frame_;
};

ViewClass MainViewClass(bool loggingIn)
{
    return ViewClass{QStringLiteral("CVeskView"),
                     [loggingIn](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                         if (loggingIn)
                             return new LoggingInView(context.CurrentFrame, parent);
                         return new PlaceholderView(PlaceholderView::Role::Navigation, context.CurrentFrame, parent);
                     }};
}

QStringList MenuTitles(const QWidget *menu)
{
    QStringList titles;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        auto *popup = action->menu<QMenu *>();
        titles << (popup ? action->text() + u'[' + MenuTitles(popup).join(u',') + u']' : action->text());
    }
    return titles;
}

class PostLoginTest : public NodeListFrameTest {
protected:
    void SetUp() override
    {
        NodeListFrameTest::SetUp();
        RegisterViewClass(MainViewClass(true));
        RegisterLogin();
        LoggingInView::loginResult = -1;
        LoggingInView::mainModeShown = 0;
        setting("StatusCompanyTip", "演示公司");
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([] { return RunningConnectionTests() == 0; }));
        RegisterLoginRunner(nullptr);
        RegisterViewClass(MainViewClass(false));
        NodeListFrameTest::TearDown();
    }

    // The administrators' model nodes: two folders with panels, a panel that opens
    // as a dialog, a panel the group may not see and a panel everybody may open.
    void AddModelNodes()
    {
        CADOConnection db;
        ASSERT_TRUE(db.Open(FileConnectionString(databasePath))) << qPrintable(db.GetLastErrorText());
        const struct {
            int id, parent, type, showType;
            const char *name;
            int nodeShow, readOnly;
        } nodes[] = {
            {10, 0, 1, 0, "客户管理", 1, 0}, {11, 10, 2, 0, "客户资料", 1, 1}, {12, 10, 2, 0, "联系记录", 1, 0},
            {13, 10, 2, 0, "黑名单", 0, 0},  {20, 0, 1, 0, "订单管理", 1, 0}, {21, 20, 2, 0, "订单录入", 1, 0},
            {22, 20, 2, 1, "审批单", 1, 0},  {30, 0, 5, 0, "公共查询", 1, 0},
        };
        QString script;
        for (const auto &n : nodes) {
            const QString name = QString::fromUtf8(n.name);
            script += QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%1,%2,'%3',%4,%5)"
                                     "\r\ngo\r\n")
                          .arg(n.id)
                          .arg(n.parent)
                          .arg(name)
                          .arg(n.type)
                          .arg(n.showType);
            if (n.type == 5)
                continue;
            script += QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,"
                                     "NodeShow,ReadOnly,NoAdd,Nodelete) values(%1,%2,'%3',%4,'管理员组','00',%5,%6,0,0)"
                                     "\r\ngo\r\n")
                          .arg(n.id)
                          .arg(n.parent)
                          .arg(name)
                          .arg(n.type)
                          .arg(n.nodeShow)
                          .arg(n.readOnly);
        }
        // The administrators' group is assigned the background transaction, and so runs it.
        script += QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,SQLText,RunCircle) "
                                 "values(1,'夜间汇总',1,'select 1',60)\r\ngo\r\n"
                                 "update UserOption set AutoSet='<CONTENTS><ITEM AUTOID=\"1\">夜间汇总</ITEM></CONTENTS>' "
                                 "where GroupLevel='00'");
        ASSERT_TRUE(db.Execute(script)) << qPrintable(db.GetLastErrorText());
    }

    // Answers the login once it runs modally and its user list has come: a quoted
    // name and a wrong password first, then the administrator with the password the
    // field started with.
    void AnswerLogin()
    {
        loginAnswer_.setInterval(5);
        QObject::connect(&loginAnswer_, &QTimer::timeout, [this] {
            auto *login = qobject_cast<CLogin *>(QApplication::activeModalWidget());
            if (!login)
                return;
            auto *user = platform::controlById<QComboBox>(login, CLogin::IDC_USER);
            auto *password = platform::controlById<QLineEdit>(login, CLogin::IDC_PASSWORD);
            if (user->count() == 0)
                return;
            loginAnswer_.stop();
            listedUser = user->currentText();
            startingPassword = password->text();
            const QString attempts[][2] = {{QStringLiteral("x' or '1'='1"), startingPassword},
                                           {listedUser, QStringLiteral("740")},
                                           {listedUser, startingPassword}};
            for (const auto &attempt : attempts) {
                boxes.clear();
                user->setEditText(attempt[0]);
                password->setText(attempt[1]);
                platform::controlById<QPushButton>(login, CLogin::IDC_LOGIN)->click();
                refusals << boxes.texts().join(u'|');
            }
        });
        loginAnswer_.start();
    }

    void ClickStrip(int x)
    {
        QTest::mouseClick(frame->Splitter()->GetTabStrip(), Qt::LeftButton, {}, QPoint(x, clickY));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString listedUser;
    QString startingPassword;
    QStringList refusals;

private:
    QTimer loginAnswer_;
};

TEST_F(PostLoginTest, AdministratorLogsInAndOpensSwitchesAndClosesNodeTabs)
{
    AddModelNodes();
    AnswerLogin();
    CMainFrame &f = createFrame();

    // Refused twice, then in.
    ASSERT_EQ(LoggingInView::loginResult, platform::IDOK);
    EXPECT_EQ(listedUser, QStringLiteral("管理员"));
    EXPECT_EQ(startingPassword, DefaultPassword());
    EXPECT_EQ(refusals, QStringList({"用户名或密码不正确!", "用户名或密码不正确!", ""}));
    EXPECT_EQ(CurrentLogin().UserName, QStringLiteral("管理员"));
    EXPECT_EQ(f.AdminFlag, 1);

    // The set-up after the login.
    EXPECT_EQ(LoggingInView::mainModeShown, 1);
    EXPECT_EQ(f.ToolBar()->actions().size(), 21);
    auto *bar = qobject_cast<QMenuBar *>(f.menuWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuTitles(bar), QStringList({"客户管理[客户资料,联系记录]", "订单管理[订单录入,审批单]",
                                            "帮助[帮助,转到我们的网站,给我们发邮件,关于我们]"}));
    ASSERT_NE(f.WelcomePane(), nullptr);
    EXPECT_EQ(f.WelcomePane()->text(), QStringLiteral("管理员,欢迎您"));
    EXPECT_EQ(f.TransactionTip()->GetEntryCount(), 1);

    // A dialog node from the menu runs modally and adds no tab.
    {
        PanelDialogWatch watch;
        ASSERT_NE(MenuCommand(bar, 22), nullptr);
        MenuCommand(bar, 22)->trigger();
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.request.NodeID, 22);
    }
    // Three nodes as tabs.
    for (int id : {11, 12, 21}) {
        ASSERT_NE(MenuCommand(bar, id), nullptr) << id;
        MenuCommand(bar, id)->trigger();
        QCoreApplication::sendPostedEvents();
    }
    CSplitterTabWnd &splitter = *f.Splitter();
    ASSERT_EQ(StripLayout::titlesOf(splitter), QStringList({"导航视图", "× 客户资料", "× 联系记录", "× 订单录入"}));
    EXPECT_EQ(splitter.GetCurrentTab(), 3);
    EXPECT_EQ(f.CurrentSheet, (SheetTabItem{21, "× 订单录入", 0, 0, 0, {}}));

    // Switch to the first node's tab by its title.
    StripLayout layout(splitter);
    ClickStrip(layout.top(1) + 20);
    EXPECT_EQ(splitter.GetCurrentTab(), 1);
    EXPECT_EQ(f.CurrentSheet, (SheetTabItem{11, "× 客户资料", 1, 0, 0, {}}));
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->sheet(), f.CurrentSheet);
    QCoreApplication::processEvents();
    const QString picture = grabToPng(&f, QStringLiteral("main_frame_after_login"));
    EXPECT_FALSE(QImage(picture).isNull());

    // The cross of tab 2, not current: shown, closed, and tab 1 takes over.
    ClickStrip(layout.top(2) + 5);
    EXPECT_EQ(StripLayout::titlesOf(splitter), QStringList({"导航视图", "× 客户资料", "× 订单录入"}));
    EXPECT_EQ(splitter.GetCurrentTab(), 1);
    EXPECT_EQ(f.CurrentSheet.NodeID, 11);

    // The cross of the current tab 1: back to the main view, whose tab stays.
    layout = StripLayout(splitter);
    ClickStrip(layout.top(1) + 5);
    EXPECT_EQ(StripLayout::titlesOf(splitter), QStringList({"导航视图", "× 订单录入"}));
    EXPECT_EQ(splitter.GetCurrentTab(), 0);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->role(), PlaceholderView::Role::Navigation);
    ClickStrip(layout.top(0) + 5);
    EXPECT_EQ(splitter.GetTabCount(), 2);
    QCoreApplication::processEvents();
    grabToPng(&f, QStringLiteral("main_frame_tabs_closed"));
}

} // namespace
