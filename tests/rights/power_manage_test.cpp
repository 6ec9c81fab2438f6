// The rights management on SQLite and on PostgreSQL under the "C" and an ICU
// collation: groups, users and node rights made in the dialog are what the user
// logs in with and what the application server enforces; child codes follow the
// code alphabet; a group goes with its subtree and the initialisation replaces
// everything, each in one transaction; a failed save keeps the changes.
#include "power_manage_fixture.h"

#include "support/grab_png.h"

#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "controls/register_controls.h"
#include "core/control_rights_document.h"
#include "rights/control_rights_editor.h"
#include "rights/editor/advanced_power_frm.h"
#include "rights/editor/advanced_power_view.h"
#include "data/group_level.h"
#include "data/system_schema.h"
#include "rights/own_password_change.h"
#include "rights/pass_word_modify.h"
#include "server/application_server.h"
#include "shell/frame_dialogs.h"
#include "shell/resource_ids.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

namespace vesk::test {
namespace {

constexpr const char *kDefaultPassword = "s3cret";

// A write of the customer table through a panel node, as a panel sends it.
CSendData CustomerWrite(qint32 command, int nodeId, const QString &keyValue, const QString &phone)
{
    CSendData request;
    request.Command = command;
    request.Number1 = nodeId;
    request.TableName = QStringLiteral("客户");
    request.KeyField = QStringLiteral("ID");
    request.KeyValue = keyValue;
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    if (command == RequestCommand::InsertRow) {
        doc.AddChildElement(QStringLiteral("ITEM"), QString::number(100 + nodeId));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
    }
    doc.AddChildElement(QStringLiteral("ITEM"), phone);
    doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("电话"));
    request.XmlData = doc.GetDocText();
    return request;
}

CGetData Submit(CSendData request)
{
    CGetData reply;
    EXPECT_EQ(SubmitRequest(reply, request), 1);
    return reply;
}

QList<int> NodeIds(const QList<MenuNodeItem> &nodes)
{
    QList<int> ids;
    for (const MenuNodeItem &node : nodes)
        ids << node.ID;
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(GroupCodes, NextCodesFollowTheAlphabet)
{
    const QString &alphabet = GroupLevelAlphabet();
    ASSERT_EQ(alphabet.size(), 110);
    const struct {
        const char *parent, *largest, *next;
    } cases[] = {
        {"00", "", "000"},      // the first child
        {"00", "003", "004"},
        {"00", "009", "00八"},   // after the digits
        {"00", "00八", "00丙"},
        {"00", "00珠", "00子"},
        {"00", "00子", ""},      // the 110th child was the last
        {"00", "00x", ""},       // a symbol outside the alphabet
        {"0", "00", "01"},       // under the root
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_EQ(NextGroupLevel(QString::fromUtf8(c.parent), QString::fromUtf8(c.largest)), QString::fromUtf8(c.next));
    }
    // The largest child by the alphabet: 丙 comes after 八, though its code point is lower.
    EXPECT_EQ(LargestChildLevel({QStringLiteral("00丙"), QStringLiteral("009"), QStringLiteral("00八")}),
              QStringLiteral("00丙"));
    EXPECT_EQ(LargestChildLevel({QStringLiteral("00x"), QStringLiteral("003")}), QStringLiteral("003"));
    EXPECT_EQ(LargestChildLevel({}), QString());

    const struct {
        QStringList names;
        const char *next;
    } names[] = {
        {{}, "新用户组1"},
        {{QStringLiteral("新用户组7"), QStringLiteral("销售组"), QStringLiteral("新用户组2")}, "新用户组8"},
        {{QStringLiteral("新用户组"), QStringLiteral("新用户组3a"), QStringLiteral("我的新用户组9")}, "新用户组1"},
    };
    for (const auto &n : names)
        EXPECT_EQ(NextNewGroupName(n.names), QString::fromUtf8(n.next)) << qPrintable(n.names.join(u','));
}

TEST_P(PowerManageTest, GroupsUsersAndRightsMadeHereAreWhatTheUserLogsInWithAndTheServerEnforces)
{
    SetBaseSet(QStringLiteral("DefaultPassword"), QString::fromUtf8(kDefaultPassword));
    addNode(1, 0, 0, QStringLiteral("业务"));
    const struct {
        int id;
        const char *name;
    } panels[] = {{101, "客户资料"}, {102, "供应商"}, {103, "订单"}, {104, "报价"}};
    for (const auto &panel : panels)
        addNode(panel.id, 1, 2, QString::fromUtf8(panel.name));

    // The frame's rights command opens the dialog for an administrator.
    RegisterRightsDialogs();
    {
        ModalDialogs<CPowerManage> shown([](CPowerManage &d) { d.OnExit(); });
        CMainFrame frame;
        frame.AdminFlag = 1;
        ASSERT_TRUE(frame.OnCommand(ID_RIGHTS));
        EXPECT_EQ(shown.count, 1);
    }
    RegisterFrameDialog(ID_RIGHTS, {});
    // The frame took its own database for the program's requests, and stopped the
    // request workers as it ended.
    UseLocalExecutor();
    ResumeRequestWorkers();

    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("权限管理"));
    selectGroup(QStringLiteral("00"));
    dialog->OnAddGroup();
    dialog->OnAddGroup();
    EXPECT_EQ(boxes.texts().count(QStringLiteral("创建新用户组成功!")), 2);
    ASSERT_NE(groupItem(QStringLiteral("001")), nullptr);
    EXPECT_EQ(groupItem(QStringLiteral("001"))->parent(), groupItem(QStringLiteral("00")));
    EXPECT_EQ(groupItem(QStringLiteral("000"))->text(0), QStringLiteral("新用户组1"));

    selectGroup(QStringLiteral("000"));
    {
        ModalDialogs<CUserModify> name(typeName(QStringLiteral("王五")));
        click(CPowerManage::IDC_ADD_USER);
        EXPECT_EQ(name.count, 1);
    }
    EXPECT_EQ(boxes.last().text, QStringLiteral("新用户创建成功,密码为s3cret"));
    ASSERT_EQ(dialog->UserList()->rowCount(), 1);
    EXPECT_EQ(dialog->UserList()->item(0, 1)->text(), QStringLiteral("王五"));
    // The new account's digest is that of the password the login offers.
    EXPECT_EQ(scalar(QStringLiteral("select TheOption from UserDigest where UserID=(select AutoID from UserList where UserName='王五')")),
              Md5HexOfString(QString::fromUtf8(kDefaultPassword)));

    const struct {
        int node;
        QList<int> boxesToTick;
    } ticks[] = {{1, {CPowerManage::IDC_NODE_SHOW}},
                 {101, {CPowerManage::IDC_NODE_SHOW, CPowerManage::IDC_NO_ADD}},
                 {103, {CPowerManage::IDC_NODE_SHOW, CPowerManage::IDC_READ_ONLY}},
                 {104, {CPowerManage::IDC_NODE_SHOW}},
                 {102, {}}}; // looked at, never ticked: no row
    for (const auto &t : ticks) {
        selectNode(t.node);
        for (int box : t.boxesToTick)
            click(box);
    }
    selectNode(101);
    EXPECT_TRUE(platform::controlById<QCheckBox>(dialog.get(), CPowerManage::IDC_NO_ADD)->isChecked());
    EXPECT_FALSE(platform::controlById<QCheckBox>(dialog.get(), CPowerManage::IDC_READ_ONLY)->isChecked());
    grabToPng(dialog.get(), QStringLiteral("rights-manage-%1").arg(onPostgres() ? "pg" : "sqlite"));

    boxes.clear();
    click(CPowerManage::IDC_SAVE);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前用户权限数据已修改,是否保存?")});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(column(QStringLiteral("select ID from UserFuction where GroupLevel='000' order by ID")),
              QStringList({QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("103"), QStringLiteral("104")}));
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where GroupLevel='000' and ID=101")),
              QStringLiteral("新用户组1"));

    // The user logs in through the application server and sees the allowed nodes only.
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString();
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    ApplicationServer server(settings);
    ASSERT_TRUE(server.Start()) << qPrintable(server.errorText());
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
    SetNetworkMode(1);
    QWidget view;
    // A client that has not logged in to this server yet.
    SetLoginState(LoginState());
    ASSERT_EQ(LogIn(&view, QStringLiteral("王五"), QString::fromUtf8(kDefaultPassword)), platform::IDOK);
    EXPECT_EQ(NodeIds(CurrentSession().NodeList), QList<int>({1, 101, 103, 104}));
    EXPECT_EQ(CurrentSession().MayDesign, 0);

    // The server refuses what the rights do not allow, whatever the client shows.
    const struct {
        qint32 command;
        int node;
        const char *key;
        const char *refusal; // empty: written
    } writes[] = {
        {RequestCommand::InsertRow, 101, "", "您的权限不允许增加"},
        {RequestCommand::InsertRow, 102, "", "您的权限不允许修改数据"},
        {RequestCommand::UpdateRow, 103, "1", "您的权限不允许修改数据"},
        {RequestCommand::InsertRow, 103, "", ""}, // read-only: a new row is no change
        {RequestCommand::UpdateRow, 101, "1", ""},
        {RequestCommand::InsertRow, 104, "", ""},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.node);
        const CGetData reply = Submit(CustomerWrite(w.command, w.node, QString::fromUtf8(w.key), QStringLiteral("110")));
        EXPECT_EQ(reply.Status, *w.refusal ? 0 : 1) << qPrintable(reply.Message);
        if (*w.refusal) {
            EXPECT_EQ(reply.Message, QString::fromUtf8(w.refusal));
        }
    }
    SetNetworkMode(0);
    server.Stop();
    EXPECT_EQ(column(QStringLiteral("select ID from 客户 order by ID")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("203"), QStringLiteral("204")}));
}

TEST_P(PowerManageTest, ChildCodesFollowTheAlphabetWhateverTheCollation)
{
    open();
    selectGroup(QStringLiteral("00"));
    for (int i = 0; i < 12; ++i)
        dialog->OnAddGroup();
    // Max() of the codes is no guide: by code point 八 comes after 丙, and a code
    // taken after Max() would now be 丙 again.
    const QString max = scalar(QStringLiteral("select Max(GroupLevel) from UserOption where ParentLevel='00'"));
    // Under the ICU collation (pinyin order) Max() happens to agree.
    EXPECT_EQ(max, icuCollation() ? QStringLiteral("00丙") : QStringLiteral("00八"));
    dialog->OnAddGroup();
    QStringList expected{QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02")};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("00") + QString::number(i);
    expected << QStringLiteral("00八") << QStringLiteral("00丙") << QStringLiteral("00菜");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(storedCodes(), expected);
    EXPECT_EQ(groupItem(QStringLiteral("00菜"))->text(0), QStringLiteral("新用户组13"));

    // A parent whose largest child ends in the last symbol makes no more.
    addGroup(QStringLiteral("00子"), QStringLiteral("00"), QStringLiteral("末组"));
    boxes.clear();
    dialog->OnAddGroup();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("每个组下最多只能生成110个分组,您的分组已经超出限制!")});
    EXPECT_EQ(storedCodes().size(), expected.size() + 1);

    // Under the root, after the top codes 00, 01 and 02.
    dialog->GroupTree()->setCurrentItem(dialog->GroupTree()->topLevelItem(0));
    EXPECT_EQ(dialog->CurGroupLevel, QStringLiteral("0"));
    dialog->OnAddGroup();
    EXPECT_EQ(scalar(QStringLiteral("select ParentLevel from UserOption where GroupLevel='03'")), QStringLiteral("0"));
}

// A group made under the tree's root is listed at the next opening, with the
// groups stored there before, and reached there (its users, its deletion), also
// through the application server; where a group made would not be listed (the
// root of a group below the top), "增加下级用户组" is not offered.
TEST_P(PowerManageTest, AGroupMadeUnderTheRootStaysWithinReach)
{
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString();
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    ApplicationServer server(settings);
    ASSERT_TRUE(server.Start()) << qPrintable(server.errorText());
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
    SetNetworkMode(1);
    SetLoginState(LoginState());
    QWidget view;
    ASSERT_EQ(LogIn(&view, QStringLiteral("管理员"), DefaultPassword()), platform::IDOK);

    open();
    dialog->GroupTree()->setCurrentItem(dialog->GroupTree()->topLevelItem(0));
    EXPECT_TRUE(dialog->GroupMenu()->actions().constFirst()->isEnabled());
    boxes.clear();
    dialog->OnAddGroup();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("创建新用户组成功!")});
    EXPECT_EQ(scalar(QStringLiteral("select ParentLevel from UserOption where GroupLevel='03'")), QStringLiteral("0"));

    open();
    for (const char *code : {"00", "01", "02", "03"}) {
        ASSERT_NE(groupItem(QString::fromUtf8(code)), nullptr) << code;
        EXPECT_EQ(groupItem(QString::fromUtf8(code))->parent(), dialog->GroupTree()->topLevelItem(0)) << code;
    }
    selectGroup(QStringLiteral("01"));
    EXPECT_EQ(dialog->UserList()->rowCount(), 1);
    EXPECT_EQ(dialog->UserList()->item(0, 1)->text(), QStringLiteral("clerk"));
    selectGroup(QStringLiteral("03"));
    dialog->OnDeleteGroup();
    EXPECT_EQ(groupItem(QStringLiteral("03")), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserOption where GroupLevel='03'")), QStringLiteral("0"));
    SetNetworkMode(0);
    server.Stop();

    // An administrator of a group below the top sees its own subtree: its
    // root stands for no group it manages.
    addGroup(QStringLiteral("001"), QStringLiteral("00"), QStringLiteral("分部"));
    exec(QStringLiteral("update UserOption set MayDesign=1 where GroupLevel='001'"));
    SessionInfo branch;
    branch.Token = 8;
    branch.UserName = QStringLiteral("分部管理员");
    branch.GroupLevel = QStringLiteral("001");
    branch.ParentLevel = QStringLiteral("00");
    branch.MayDesign = 1;
    SetCurrentSession(branch);
    open();
    EXPECT_EQ(groupItem(QStringLiteral("01")), nullptr);
    ASSERT_NE(groupItem(QStringLiteral("001")), nullptr);
    const QStringList before = storedCodes();
    dialog->GroupTree()->setCurrentItem(dialog->GroupTree()->topLevelItem(0));
    EXPECT_FALSE(dialog->GroupMenu()->actions().constFirst()->isEnabled());
    boxes.clear();
    dialog->OnAddGroup();
    EXPECT_EQ(storedCodes(), before);
    EXPECT_FALSE(boxes.contains(QStringLiteral("创建新用户组成功!")));
    selectGroup(QStringLiteral("001"));
    EXPECT_TRUE(dialog->GroupMenu()->actions().constFirst()->isEnabled());
    dialog->OnAddGroup();
    ASSERT_NE(groupItem(QStringLiteral("0010")), nullptr);
    open();
    EXPECT_NE(groupItem(QStringLiteral("0010")), nullptr);
}

// Another group at the top with the design right, logged in through the
// application server, reaches its own subtree only: neither the administrators'
// group beside it (its users, its design right, its deletion) nor another top
// group; its root makes no group it would not list.
TEST_P(PowerManageTest, AnotherTopGroupReachesNeitherTheAdministratorsNorItsNeighbours)
{
    exec(QStringLiteral("update UserOption set MayDesign=1 where GroupLevel='01'"));
    addGroup(QStringLiteral("010"), QStringLiteral("01"), QStringLiteral("门店"));
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString();
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    ApplicationServer server(settings);
    ASSERT_TRUE(server.Start()) << qPrintable(server.errorText());
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
    SetNetworkMode(1);
    SetLoginState(LoginState());
    QWidget view;
    ASSERT_EQ(LogIn(&view, QStringLiteral("clerk"), QStringLiteral("old")), platform::IDOK);
    ASSERT_EQ(CurrentLogin().GroupLevel, QStringLiteral("01"));
    ASSERT_EQ(CurrentLogin().ParentGroupLevel, QStringLiteral("0"));

    open();
    EXPECT_EQ(groupItem(QStringLiteral("00")), nullptr);
    EXPECT_EQ(groupItem(QStringLiteral("02")), nullptr);
    ASSERT_NE(groupItem(QStringLiteral("01")), nullptr);
    ASSERT_NE(groupItem(QStringLiteral("010")), nullptr);
    const QStringList before = storedCodes();
    dialog->GroupTree()->setCurrentItem(dialog->GroupTree()->topLevelItem(0));
    EXPECT_FALSE(dialog->GroupMenu()->actions().constFirst()->isEnabled());
    boxes.clear();
    dialog->OnAddGroup();
    EXPECT_EQ(storedCodes(), before);
    EXPECT_FALSE(boxes.contains(QStringLiteral("创建新用户组成功!")));
    selectGroup(QStringLiteral("010"));
    EXPECT_TRUE(dialog->GroupMenu()->actions().constFirst()->isEnabled());
    SetNetworkMode(0);
    server.Stop();
}

TEST_P(PowerManageTest, DeletingAGroupTakesItsWholeSubtreeInOneTransaction)
{
    const struct {
        const char *code, *parent;
    } groups[] = {{"001", "00"}, {"0010", "001"}, {"001八", "001"}, {"002", "00"}};
    for (const auto &group : groups)
        addPopulatedGroup(QString::fromUtf8(group.code), QString::fromUtf8(group.parent));
    open();
    const QStringList before = storedCodes();

    // Your own group stays.
    selectGroup(QStringLiteral("00"));
    dialog->OnDeleteGroup();
    EXPECT_EQ(boxes.last().text, QStringLiteral("您不能删除自己所在的组"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));

    // The users cannot go: neither can the groups nor their rights rows.
    selectGroup(QStringLiteral("001"));
    exec(QStringLiteral("alter table UserList rename to UserListAway"));
    dialog->OnDeleteGroup();
    exec(QStringLiteral("alter table UserListAway rename to UserList"));
    EXPECT_EQ(storedCodes(), before);
    EXPECT_EQ(column(QStringLiteral("select count(*) from UserFuction")), QStringList{QStringLiteral("4")});
    ASSERT_NE(groupItem(QStringLiteral("001")), nullptr);

    dialog->OnDeleteGroup();
    EXPECT_EQ(storedCodes(), QStringList({QStringLiteral("00"), QStringLiteral("002"), QStringLiteral("01"),
                                          QStringLiteral("02")}));
    EXPECT_EQ(column(QStringLiteral("select GroupLevel from UserFuction")), QStringList{QStringLiteral("002")});
    EXPECT_EQ(column(QStringLiteral("select UserName from UserList where UserName like '用户%'")),
              QStringList{QStringLiteral("用户002")});
    for (const char *gone : {"001", "0010", "001八"})
        EXPECT_EQ(groupItem(QString::fromUtf8(gone)), nullptr) << gone;
    ASSERT_NE(groupItem(QStringLiteral("002")), nullptr);
    EXPECT_EQ(dialog->GroupTree()->topLevelItem(0)->child(0)->childCount(), 1) << "only 002 is left under 00";
}

TEST_P(PowerManageTest, GroupWritesAreForAdministratorsAndNeverTheirOwnGroupOrAbove)
{
    addPopulatedGroup(QStringLiteral("001"), QStringLiteral("00"));
    const auto request = [](qint32 command, const QString &code, const QString &text6 = QString(), int autoId = -1) {
        CSendData r;
        r.Command = command;
        r.KeyValue = code;
        r.Text6 = text6;
        r.Number1 = autoId;
        r.FileName = QStringLiteral("组001");
        return r;
    };
    const QString digest = Md5HexOfString(QStringLiteral("x"));
    const struct {
        CSendData request;
        const char *refusal;
    } administrator[] = {
        {request(RequestCommand::DeleteGroup, QStringLiteral("00")), "您不能删除自己所在的组"},
        {request(RequestCommand::DeleteGroup, QStringLiteral("0")), "您不能删除自己所在的组"},
        {request(RequestCommand::DeleteGroup, QString()), "请选择要删除的组"},
        {request(RequestCommand::InitialiseRights, QString(), QStringLiteral("739")), "管理员密码的摘要无效"},
        {request(RequestCommand::RenameGroup, QStringLiteral("001"), QStringLiteral("新名"), 9999), "没有这个用户组"},
    };
    for (const auto &a : administrator) {
        const CGetData reply = Submit(a.request);
        EXPECT_EQ(reply.Status, 0);
        EXPECT_EQ(reply.Message, QString::fromUtf8(a.refusal));
    }
    QWidget view;
    ASSERT_EQ(LogIn(&view, QStringLiteral("clerk"), QStringLiteral("old")), platform::IDOK);
    for (const CSendData &r : {request(RequestCommand::DeleteGroup, QStringLiteral("001")),
                               request(RequestCommand::InitialiseRights, QString(), digest),
                               request(RequestCommand::RenameGroup, QStringLiteral("001"), QStringLiteral("新名"), 1)}) {
        const CGetData reply = Submit(r);
        EXPECT_EQ(reply.Status, 0) << r.Command;
        EXPECT_EQ(reply.Message, QStringLiteral("您没有管理员权限,不能进行该操作!")) << r.Command;
    }
    EXPECT_EQ(storedCodes(), QStringList({QStringLiteral("00"), QStringLiteral("001"), QStringLiteral("01"),
                                          QStringLiteral("02")}));
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserOption where GroupLevel='001'")), QStringLiteral("组001"));
}

TEST_P(PowerManageTest, InitialisationLeavesTheAdministratorsGroupWithRightsForNodeTypes0125)
{
    SetBaseSet(QStringLiteral("DefaultPassword"), QString::fromUtf8(kDefaultPassword));
    for (int type = 0; type <= 5; ++type)
        addNode(type + 1, 0, type, QStringLiteral("类型%1").arg(type));
    addPopulatedGroup(QStringLiteral("001"), QStringLiteral("00"));
    open();
    const QStringList before = storedCodes();

    // A batch that fails half-way changes nothing.
    exec(QStringLiteral("alter table model rename to ModelAway"));
    dialog->OnInitialise();
    exec(QStringLiteral("alter table ModelAway rename to model"));
    EXPECT_EQ(storedCodes(), before);
    EXPECT_EQ(column(QStringLiteral("select count(*) from UserList")), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(boxes.contains(QStringLiteral("权限初始化成功")));

    boxes.clear();
    dialog->OnInitialise();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("权限初始化将删除所有用户并仅新建一个管理员用户,您要继续吗啡?"));
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("权限初始化成功"));
    EXPECT_EQ(boxes.boxes()[1].caption, QStringLiteral("提示 "));
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("00")});
    EXPECT_EQ(scalar(QStringLiteral("select ParentLevel from UserOption")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select MayDesign from UserOption")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select UserName from UserList")), QStringList{QStringLiteral("管理员")});
    EXPECT_EQ(column(QStringLiteral("select NodeType from UserFuction where GroupLevel='00' and NodeShow=1 and "
                                    "ReadOnly=0 and NoAdd=0 and Nodelete=0 order by NodeType")),
              QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(column(QStringLiteral("select count(*) from UserFuction")), QStringList{QStringLiteral("4")});
    // The tree shows what is left.
    ASSERT_EQ(dialog->m_Groups.size(), 1);
    EXPECT_EQ(dialog->GroupTree()->topLevelItem(0)->childCount(), 1);

    // The administrator logs in with the password the login offers.
    QWidget view;
    EXPECT_EQ(LogIn(&view, QStringLiteral("管理员"), QString::fromUtf8(kDefaultPassword)), platform::IDOK);
    EXPECT_EQ(CurrentSession().MayDesign, 1);
}

TEST_P(PowerManageTest, AFailedSaveKeepsTheChangesAndTheGroupSelected)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addGroup(QStringLiteral("001"), QStringLiteral("00"), QStringLiteral("乙组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    addNode(101, 1, 2, QStringLiteral("客户资料"));
    open();
    selectGroup(QStringLiteral("000"));
    selectNode(101);
    click(CPowerManage::IDC_NODE_SHOW);
    exec(QStringLiteral("alter table UserFuction rename to RightsAway"));

    const QString failed = QStringLiteral("权限数据保存失败,修改仍保留在窗口中。");
    boxes.clear();
    selectGroup(QStringLiteral("001"));
    // The question, the database's words, and what became of the changes.
    ASSERT_EQ(boxes.count(), 3) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("当前用户权限数据已修改,是否保存?"));
    EXPECT_TRUE(boxes.boxes()[1].text.startsWith(QStringLiteral("请求数据失败:"))) << qPrintable(boxes.boxes()[1].text);
    EXPECT_EQ(boxes.boxes()[2].text, failed);
    EXPECT_EQ(dialog->CurGroupLevel, QStringLiteral("000"));
    EXPECT_EQ(dialog->GroupTree()->currentItem(), groupItem(QStringLiteral("000")));
    ASSERT_NE(dialog->RightsOf(101), nullptr);
    EXPECT_EQ(dialog->RightsOf(101)->NodeShow, 1);
    EXPECT_EQ(dialog->RightsOf(101)->Modified, 1);
    for (int button : {CPowerManage::IDC_SAVE, CPowerManage::IDC_EXIT}) {
        click(button);
        EXPECT_EQ(boxes.last().text, failed);
        EXPECT_TRUE(dialog->isVisible()) << button;
    }

    exec(QStringLiteral("alter table RightsAway rename to UserFuction"));
    click(CPowerManage::IDC_SAVE);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select NodeShow from UserFuction where GroupLevel='000' and ID=101")),
              QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from UserFuction")), QStringList{QStringLiteral("1")});
}

// A group whose rights rows cannot be read is said to be so and shows no rights
// to change: a node ticked then would get a second rights row beside the stored
// one, its stored rights overruled.
TEST_P(PowerManageTest, AGroupWhoseRightsCannotBeReadGetsNoSecondRightsRow)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    addNode(101, 1, 2, QStringLiteral("客户资料"));
    exec(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                        "NoAdd,Nodelete) values(101,1,'客户资料',2,'甲组','000',1,1,0,0)"));
    open();
    exec(QStringLiteral("alter table UserFuction rename to RightsAway"));
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    selectGroup(QStringLiteral("000"));
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("当前用户组的权限数据读取失败,不能修改其模块权限!")))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_FALSE(dialog->GroupRightsRead);
    exec(QStringLiteral("alter table RightsAway rename to UserFuction"));
    selectNode(101);
    EXPECT_EQ(dialog->RightsOf(101), nullptr);
    EXPECT_FALSE(platform::controlById<QCheckBox>(dialog.get(), CPowerManage::IDC_NODE_SHOW)->isEnabled());
    click(CPowerManage::IDC_NODE_SHOW);
    click(CPowerManage::IDC_READ_ONLY);
    EXPECT_FALSE(dialog->HasChanges());
    click(CPowerManage::IDC_SAVE);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(column(QStringLiteral("select ReadOnly from UserFuction where ID=101")), QStringList{QStringLiteral("1")});

    // Read again, the group's rights are there to change.
    open();
    selectGroup(QStringLiteral("000"));
    selectNode(101);
    EXPECT_TRUE(dialog->GroupRightsRead);
    ASSERT_NE(dialog->RightsOf(101), nullptr);
    EXPECT_TRUE(platform::controlById<QCheckBox>(dialog.get(), CPowerManage::IDC_READ_ONLY)->isChecked());
}

// The dialog keeps a group's rights rows from when the group was chosen. A design
// saved meanwhile moves a renamed grid's per-control rights in them; a box ticked
// afterwards writes its flag, not the per-control rights (nor the node and group)
// as they were read: the renamed grid stays barred.
TEST_P(PowerManageTest, ATickedBoxLeavesPerControlRightsMovedSinceTheGroupWasRead)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    addNode(101, 1, 2, QStringLiteral("客户资料"));
    const QString before = QStringLiteral("<Data><CTRL Name=\"Grid0\" ReadOnly=\"1\" NoAdd=\"1\" NoDelete=\"1\" "
                                          "Disabled=\"0\" Hide=\"1\"/></Data>");
    const QString moved = QString(before).replace(QStringLiteral("Grid0"), QStringLiteral("订单"));
    exec(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                        "NoAdd,Nodelete,CtrlSet) values(101,1,'客户资料',2,'甲组','000',1,0,0,0,%1)")
             .arg(SqlQuoted(before)));
    open();
    selectGroup(QStringLiteral("000"));
    selectNode(101);
    // The designer saves the panel with Grid0 renamed to 订单, and the node is renamed.
    exec(QStringLiteral("update UserFuction set CtrlSet=%1, NodeName='客户档案' where ID=101").arg(SqlQuoted(moved)));
    click(CPowerManage::IDC_READ_ONLY);
    click(CPowerManage::IDC_SAVE);
    EXPECT_EQ(column(QStringLiteral("select ReadOnly from UserFuction where ID=101")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(QStringLiteral("select CtrlSet from UserFuction where ID=101")), QStringList{moved});
    EXPECT_EQ(column(QStringLiteral("select NodeName from UserFuction where ID=101")),
              QStringList{QStringLiteral("客户档案")});
}

TEST_P(PowerManageTest, GroupOptionsAreAskedForOnceAndWrittenWhenTheGroupIsLeft)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    exec(QStringLiteral("insert into Navigate(NavigateName) values('销售导航')\r\ngo\r\n"
                         "insert into Navigate(NavigateName) values('财务导航')"));
    open();
    auto *mayDesign = platform::controlById<QCheckBox>(dialog.get(), CPowerManage::IDC_MAY_DESIGN);
    auto *navigate = platform::controlById<QComboBox>(dialog.get(), CPowerManage::IDC_NAVIGATE);
    selectGroup(QStringLiteral("00"));
    EXPECT_TRUE(mayDesign->isChecked());
    EXPECT_FALSE(mayDesign->isEnabled()) << "nobody changes the design right of the own group";
    selectGroup(QStringLiteral("000"));
    EXPECT_TRUE(mayDesign->isEnabled());
    // Without a stored panel the drop-down shows none.
    EXPECT_EQ(navigate->currentIndex(), -1);
    EXPECT_EQ(navigate->currentText(), QString());
    mayDesign->click();
    navigate->setCurrentIndex(navigate->findText(QStringLiteral("销售导航")));
    emit navigate->activated(navigate->currentIndex());

    // "No" writes nothing; the next group loads as it is stored.
    boxes.answerWith(platform::IDNO);
    selectGroup(QStringLiteral("00"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select MayDesign from UserOption where GroupLevel='000'")), QStringLiteral("0"));

    boxes.answerWith(platform::IDYES);
    selectGroup(QStringLiteral("000"));
    mayDesign->click();
    navigate->setCurrentIndex(navigate->findText(QStringLiteral("销售导航")));
    emit navigate->activated(navigate->currentIndex());
    boxes.clear();
    selectGroup(QStringLiteral("00"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前用户权限数据已修改,是否保存?")});
    EXPECT_EQ(scalar(QStringLiteral("select MayDesign from UserOption where GroupLevel='000'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select NavigateName from UserOption where GroupLevel='000'")),
              QStringLiteral("销售导航"));
    // Back on the group, its stored options show; leaving it unchanged asks nothing.
    boxes.clear();
    selectGroup(QStringLiteral("000"));
    EXPECT_TRUE(mayDesign->isChecked());
    EXPECT_EQ(navigate->currentText(), QStringLiteral("销售导航"));

    // The first entry chosen for a group without a panel is stored and shown.
    selectGroup(QStringLiteral("00"));
    EXPECT_EQ(navigate->currentIndex(), -1);
    navigate->setCurrentIndex(0);
    emit navigate->activated(0);
    click(CPowerManage::IDC_SAVE);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前用户权限数据已修改,是否保存?")});
    EXPECT_EQ(scalar(QStringLiteral("select NavigateName from UserOption where GroupLevel='00'")),
              QStringLiteral("财务导航"));
    EXPECT_FALSE(dialog->isVisible());
    boxes.clear();
    open();
    selectGroup(QStringLiteral("00"));
    EXPECT_EQ(platform::controlById<QComboBox>(dialog.get(), CPowerManage::IDC_NAVIGATE)->currentText(),
              QStringLiteral("财务导航"));
    click(CPowerManage::IDC_EXIT);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_P(PowerManageTest, TheNodeTreeKeepsWholeIdsAndEndsParentLoops)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(70000, 0, 0, QStringLiteral("大编号"));
    addNode(70001, 70000, 2, QStringLiteral("大编号面板"));
    addNode(5, 6, 0, QStringLiteral("环甲")); // a loop nobody reaches from the top
    addNode(6, 5, 0, QStringLiteral("环乙"));
    addNode(7, 0, 0, QStringLiteral("七"));
    addNode(8, 7, 0, QStringLiteral("八"));
    addNode(7, 8, 0, QStringLiteral("七又")); // the same id again, below its own child
    addNode(9, 0, 3, QStringLiteral("内嵌")); // not a node rights are kept for
    open();

    int items = 0;
    for (QTreeWidgetItemIterator it(dialog->NodeTree()); *it; ++it)
        ++items;
    EXPECT_EQ(items, 5);
    EXPECT_EQ(dialog->NodeTree()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog->NodeTreeItem(70001)->parent(), dialog->NodeTreeItem(70000));

    // The root of the group tree keeps no rights.
    dialog->GroupTree()->setCurrentItem(dialog->GroupTree()->topLevelItem(0));
    selectNode(70001);
    EXPECT_FALSE(platform::controlById<QCheckBox>(dialog.get(), CPowerManage::IDC_NODE_SHOW)->isEnabled());
    EXPECT_EQ(dialog->m_Rights.GetSize(), 0);

    selectGroup(QStringLiteral("000"));
    selectNode(70001);
    click(CPowerManage::IDC_NODE_SHOW);
    click(CPowerManage::IDC_SAVE);
    EXPECT_EQ(scalar(QStringLiteral("select ID from UserFuction where GroupLevel='000'")), QStringLiteral("70001"));
    EXPECT_EQ(scalar(QStringLiteral("select ParentID from UserFuction where GroupLevel='000'")), QStringLiteral("70000"));
}

// Two administrators' lists shown at once: the second renames the group from a
// list that still shows the name the first one replaced. The group's rights rows
// follow it all the same: left under the name it no longer bears, they would be
// no group's, and its users would log in without any rights.
TEST_P(PowerManageTest, ARenameFromAListShownBeforeAnotherRenameTakesTheRightsRowsAlong)
{
    addNode(1, 0, 0, QStringLiteral("业务"));
    addPopulatedGroup(QStringLiteral("001"), QStringLiteral("00"));
    open();
    QTreeWidgetItem *stale = groupItem(QStringLiteral("001"));
    ASSERT_NE(stale, nullptr);
    const int autoId = scalar(QStringLiteral("select AutoID from UserOption where GroupLevel='001'")).toInt();
    CPowerManage first;
    first.show();
    QCoreApplication::processEvents();
    ASSERT_NE(first.GroupTreeItem(autoId), nullptr);
    boxes.answerWith(platform::IDYES);
    first.OnEndLabelEdit(first.GroupTreeItem(autoId), QStringLiteral("一部"));
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where GroupLevel='001'")), QStringLiteral("一部"));

    EXPECT_EQ(stale->text(0), QStringLiteral("组001"));
    dialog->OnEndLabelEdit(stale, QStringLiteral("二部"));
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserOption where GroupLevel='001'")), QStringLiteral("二部"));
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where GroupLevel='001'")), QStringLiteral("二部"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserFuction where GroupLevel='001' and GroupName<>'二部'")),
              QStringLiteral("0"));
}

// A node ticked for the first time in a dialog whose group was chosen before
// another administrator renamed the group: its new rights row is stored under the
// name the group bears now, not the one the dialog read, or the group's users
// would not see the node.
TEST_P(PowerManageTest, ANewRightsRowTakesTheGroupsNameAsStoredNotAsReadBeforeARename)
{
    addNode(1, 0, 0, QStringLiteral("业务"));
    addNode(2, 1, 2, QStringLiteral("客户资料"));
    addPopulatedGroup(QStringLiteral("001"), QStringLiteral("00"));
    open();
    selectGroup(QStringLiteral("001"));
    selectNode(2);
    click(CPowerManage::IDC_NODE_SHOW);

    const int autoId = scalar(QStringLiteral("select AutoID from UserOption where GroupLevel='001'")).toInt();
    CPowerManage other;
    other.show();
    QCoreApplication::processEvents();
    ASSERT_NE(other.GroupTreeItem(autoId), nullptr);
    boxes.answerWith(platform::IDYES);
    other.OnEndLabelEdit(other.GroupTreeItem(autoId), QStringLiteral("一部"));
    ASSERT_EQ(scalar(QStringLiteral("select GroupName from UserOption where GroupLevel='001'")), QStringLiteral("一部"));

    click(CPowerManage::IDC_SAVE);
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where GroupLevel='001' and ID=2")),
              QStringLiteral("一部"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserFuction where GroupLevel='001' and GroupName<>'一部'")),
              QStringLiteral("0"));
}

TEST_P(PowerManageTest, RenamesKeepEveryCharacterAndTheGroupsRightsRows)
{
    addNode(1, 0, 0, QStringLiteral("业务"));
    addPopulatedGroup(QStringLiteral("001"), QStringLiteral("00"));
    open();
    selectGroup(QStringLiteral("001"));
    QTreeWidgetItem *item = groupItem(QStringLiteral("001"));
    const QString name = QStringLiteral("O'Neil?组");

    // Through the tree's own label edit: "no" leaves the name as it was.
    const auto editLabel = [&](int answer) {
        boxes.answerWith(answer);
        dialog->GroupTree()->editItem(item);
        auto *editor = dialog->GroupTree()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The tree commits the edit, and the dialog renames, each when events run.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    editLabel(platform::IDNO);
    EXPECT_EQ(boxes.last().text, QStringLiteral("你想将当前用户组更名为'O'Neil?组'吗?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示！"));
    EXPECT_EQ(item->text(0), QStringLiteral("组001"));
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserOption where GroupLevel='001'")), QStringLiteral("组001"));

    editLabel(platform::IDYES);
    EXPECT_EQ(item->text(0), name);
    EXPECT_EQ(platform::controlById<QLineEdit>(dialog.get(), CPowerManage::IDC_GROUP_NAME)->text(), name);
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserOption where GroupLevel='001'")), name);
    EXPECT_EQ(scalar(QStringLiteral("select GroupName from UserFuction where GroupLevel='001'")), name);
    EXPECT_EQ(dialog->m_Rights[0].GroupName, name);

    // A user name that holds a quote is refused where it would be made, since the
    // login refuses it: neither a rename nor a new user takes one.
    dialog->UserList()->selectRow(0);
    const QString before = dialog->UserList()->item(0, 1)->text();
    const QString quoteRefused = QStringLiteral("用户名中不能含有单引号('),请更改用户名");
    boxes.clear();
    {
        ModalDialogs<CUserModify> rename(typeName(QStringLiteral("张'三")));
        click(CPowerManage::IDC_RENAME_USER);
        EXPECT_EQ(rename.count, 1);
    }
    EXPECT_EQ(boxes.texts(), QStringList{quoteRefused});
    EXPECT_EQ(dialog->UserList()->item(0, 1)->text(), before);
    EXPECT_EQ(column(QStringLiteral("select UserName from UserList where GroupLevel='001'")), QStringList{before});
    boxes.clear();
    {
        ModalDialogs<CUserModify> add(typeName(QStringLiteral("O'Brien")));
        click(CPowerManage::IDC_ADD_USER);
        EXPECT_EQ(add.count, 1);
    }
    EXPECT_EQ(boxes.texts(), QStringList{quoteRefused});
    EXPECT_EQ(dialog->UserList()->rowCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserList where UserName like 'O%'")), QStringLiteral("0"));

    // The login keeps refusing such a name (one written into the table by hand).
    exec(QStringLiteral("update UserList set TheOption='%1' where GroupLevel='001'").arg(Md5HexOfString(QStringLiteral("pw"))));
    exec(QStringLiteral("update UserList set UserName='张''三' where GroupLevel='001'"));
    QWidget view;
    ASSERT_EQ(LogIn(&view, QStringLiteral("张'三"), QStringLiteral("pw")), platform::IDCANCEL)
        << "the login refuses names with quotes";
    // The group's user still logs in to the group's rights.
    exec(QStringLiteral("update UserList set UserName='张三' where GroupLevel='001'"));
    ASSERT_EQ(LogIn(&view, QStringLiteral("张三"), QStringLiteral("pw")), platform::IDOK);
    EXPECT_EQ(NodeIds(CurrentSession().NodeList), QList<int>{1});
}

TEST_P(PowerManageTest, TheUserListsCommands)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addGroup(QStringLiteral("001"), QStringLiteral("00"), QStringLiteral("乙组"));
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('赵六','000','%1')")
             .arg(Md5HexOfString(QStringLiteral("old"))));
    open();

    // Enter never closes the dialog.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());

    selectGroup(QStringLiteral("00"));
    ASSERT_EQ(dialog->UserList()->rowCount(), 1);
    dialog->UserList()->selectRow(0);
    click(CPowerManage::IDC_DELETE_USER);
    EXPECT_EQ(boxes.last().text, QStringLiteral("您不能删除您自己的帐户信息!"));

    selectGroup(QStringLiteral("000"));
    click(CPowerManage::IDC_MOVE_USER);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择要转换组的用户口"));
    dialog->UserList()->selectRow(0);
    {
        // An administrator sets the password without the old one.
        ModalDialogs<CPassWordModify> password([](CPassWordModify &d) {
            for (int id : {CPassWordModify::IDC_NEW_PASSWORD, CPassWordModify::IDC_REPEAT_PASSWORD})
                platform::controlById<QLineEdit>(&d, id)->setText(QStringLiteral("新的"));
            d.OnOK();
            if (d.isVisible())
                d.reject();
        });
        click(CPowerManage::IDC_SET_PASSWORD);
        EXPECT_EQ(password.count, 1);
    }
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改成功!"));
    EXPECT_EQ(scalar(QStringLiteral("select TheOption from UserDigest where UserID=(select AutoID from UserList where UserName='赵六')")),
              Md5HexOfString(QStringLiteral("新的")));

    boxes.clear();
    click(CPowerManage::IDC_DELETE_USER);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您确实要删除当前选中的用户吗?")});
    EXPECT_EQ(dialog->UserList()->rowCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserList where UserName='赵六'")), QStringLiteral("0"));

    // Without a group: no user is added.
    dialog->GroupTree()->setCurrentItem(dialog->GroupTree()->topLevelItem(0));
    click(CPowerManage::IDC_ADD_USER);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请首先选定用户组"));
    click(CPowerManage::IDC_AUTO_SET);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择用户组"));
}

// The account in use is known by its key: renamed, it still cannot be deleted.
TEST_P(PowerManageTest, TheAccountInUseCannotBeDeletedAfterItsRename)
{
    QWidget view;
    ASSERT_EQ(LogIn(&view, QStringLiteral("管理员"), DefaultPassword()), platform::IDOK);
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('管理员二','00','x')"));
    open();
    selectGroup(QStringLiteral("00"));
    ASSERT_EQ(dialog->UserList()->rowCount(), 2);
    int own = -1;
    for (int row = 0; row < dialog->UserList()->rowCount(); ++row)
        own = dialog->UserList()->item(row, 1)->text() == QStringLiteral("管理员") ? row : own;
    ASSERT_GE(own, 0);
    dialog->UserList()->selectRow(own);
    {
        ModalDialogs<CUserModify> rename(typeName(QStringLiteral("老管理员")));
        click(CPowerManage::IDC_RENAME_USER);
        EXPECT_EQ(rename.count, 1);
    }
    EXPECT_EQ(dialog->UserList()->item(own, 1)->text(), QStringLiteral("老管理员"));
    boxes.clear();
    dialog->UserList()->selectRow(own);
    click(CPowerManage::IDC_DELETE_USER);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您不能删除您自己的帐户信息!")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserList where UserName='老管理员'")), QStringLiteral("1"));

    // Another administrator's account, whatever its name, may go.
    dialog->UserList()->selectRow(1 - own);
    click(CPowerManage::IDC_DELETE_USER);
    EXPECT_EQ(boxes.last().text, QStringLiteral("您确实要删除当前选中的用户吗?"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserList where UserName='管理员二'")), QStringLiteral("0"));
}

TEST_P(PowerManageTest, AdvancedSettingsOpenThePanelsControlRightsAndTheSaveWritesThem)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    StoreCustomerPanel(kCustomerNode);
    // The editor shows the panel with the program's controls.
    RegisterControls();
    RegisterControlRightsEditor();
    open();
    selectGroup(QStringLiteral("000"));

    // A folder carries no per-control rights.
    selectNode(1);
    click(CPowerManage::IDC_ADVANCED);
    EXPECT_EQ(boxes.last().text, QStringLiteral("当前选中模块不是可控制权限模块,请不要选择文件夹模块进行授权!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));

    selectNode(kCustomerNode);
    click(CPowerManage::IDC_NODE_SHOW);
    int seen = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *editor = dynamic_cast<CAdvancedPowerFrm *>(window);
            if (!editor || !editor->isVisible() || seen++)
                continue;
            CAdvancedPowerView &view = *editor->View();
            QWidget *phone = nullptr;
            for (const KeyValueItem &item : view.ControlList())
                phone = item.Name == QStringLiteral("电话") ? item.Value.data() : phone;
            ASSERT_NE(phone, nullptr);
            view.OnLButtonDown(phone->mapTo(view.Canvas(), phone->rect().center()));
            platform::controlById<QCheckBox>(editor->DialogBar(), CAdvancedPowerView::IDC_READ_ONLY)->click();
            platform::controlById<QPushButton>(editor->DialogBar(), CAdvancedPowerView::IDC_SAVE)->click();
        }
    });
    user.start(5);
    click(CPowerManage::IDC_ADVANCED);
    EXPECT_EQ(seen, 1);
    ControlRightsArray kept;
    ASSERT_TRUE(ReadControlRights(dialog->RightsOf(kCustomerNode)->CtrlSet, &kept));
    ASSERT_GE(FindControlRights(kept, QStringLiteral("电话")), 0);

    click(CPowerManage::IDC_SAVE);
    ControlRightsArray stored;
    ASSERT_TRUE(ReadControlRights(
        scalar(QStringLiteral("select CtrlSet from UserFuction where GroupLevel='000' and ID=%1").arg(kCustomerNode)),
        &stored));
    const qsizetype phone = FindControlRights(stored, QStringLiteral("电话"));
    ASSERT_GE(phone, 0);
    EXPECT_EQ(stored[phone].ReadOnly, 1);
    EXPECT_EQ(scalar(QStringLiteral("select NodeShow from UserFuction where GroupLevel='000' and ID=%1").arg(kCustomerNode)),
              QStringLiteral("1"));
    RegisterControlRightsEditorRunner({});
}

// "高级设置" opens on the per-control rights as stored when it is pressed: a
// design saved since the group was read moved a renamed control's rights, and the
// editor's save keeps them with the control, not under its former name.
TEST_P(PowerManageTest, AdvancedSettingsOpenOnThePerControlRightsStoredNow)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    StoreCustomerPanel(kCustomerNode);
    const QString read = QStringLiteral("<Data><CTRL Name=\"手机\" ReadOnly=\"0\" NoAdd=\"0\" NoDelete=\"0\" "
                                        "Disabled=\"0\" Hide=\"1\"/></Data>");
    exec(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                        "NoAdd,Nodelete,CtrlSet) values(%1,1,'客户',2,'甲组','000',1,0,0,0,%2)")
             .arg(kCustomerNode)
             .arg(SqlQuoted(read)));
    RegisterControls();
    RegisterControlRightsEditor();
    open();
    selectGroup(QStringLiteral("000"));
    selectNode(kCustomerNode);
    // The designer saves the panel with 手机 renamed to 电话.
    exec(QStringLiteral("update UserFuction set CtrlSet=%1 where ID=%2")
             .arg(SqlQuoted(QString(read).replace(QStringLiteral("手机"), QStringLiteral("电话"))))
             .arg(kCustomerNode));
    int seen = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *editor = dynamic_cast<CAdvancedPowerFrm *>(window);
            if (!editor || !editor->isVisible() || seen++)
                continue;
            CAdvancedPowerView &view = *editor->View();
            QWidget *phone = nullptr;
            for (const KeyValueItem &item : view.ControlList())
                phone = item.Name == QStringLiteral("电话") ? item.Value.data() : phone;
            ASSERT_NE(phone, nullptr);
            view.OnLButtonDown(phone->mapTo(view.Canvas(), phone->rect().center()));
            platform::controlById<QCheckBox>(editor->DialogBar(), CAdvancedPowerView::IDC_READ_ONLY)->click();
            platform::controlById<QPushButton>(editor->DialogBar(), CAdvancedPowerView::IDC_SAVE)->click();
        }
    });
    user.start(5);
    click(CPowerManage::IDC_ADVANCED);
    EXPECT_EQ(seen, 1);
    click(CPowerManage::IDC_SAVE);
    ControlRightsArray stored;
    ASSERT_TRUE(ReadControlRights(
        scalar(QStringLiteral("select CtrlSet from UserFuction where GroupLevel='000' and ID=%1").arg(kCustomerNode)),
        &stored));
    EXPECT_LT(FindControlRights(stored, QStringLiteral("手机")), 0);
    const qsizetype phone = FindControlRights(stored, QStringLiteral("电话"));
    ASSERT_GE(phone, 0);
    EXPECT_EQ(stored[phone].ReadOnly, 1);
    EXPECT_EQ(stored[phone].Hide, 1) << "the rights the design save moved to it";
    RegisterControlRightsEditorRunner({});
}

// The per-control rights editor gives its rights; before the dialog's save, the
// designer saves the panel with 电话 renamed to 手机, moving the group's entry.
// The dialog's save writes the editor's rights only over the CtrlSet the editor
// started from: refused and said, the moved entry stays; the editor then opens
// on the rights as stored, and what it gives is saved.
TEST_P(PowerManageTest, PerControlRightsGivenBeforeADesignSaveDoNotUndoIt)
{
    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    StoreCustomerPanel(kCustomerNode);
    const QString read = QStringLiteral("<Data><CTRL Name=\"电话\" ReadOnly=\"0\" NoAdd=\"0\" NoDelete=\"0\" "
                                        "Disabled=\"0\" Hide=\"1\"/></Data>");
    exec(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                        "NoAdd,Nodelete,CtrlSet) values(%1,1,'客户',2,'甲组','000',1,0,0,0,%2)")
             .arg(kCustomerNode)
             .arg(SqlQuoted(read)));
    RegisterControls();
    RegisterControlRightsEditor();
    open();
    selectGroup(QStringLiteral("000"));
    selectNode(kCustomerNode);
    int seen = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *editor = dynamic_cast<CAdvancedPowerFrm *>(window);
            if (!editor || !editor->isVisible() || seen++)
                continue;
            CAdvancedPowerView &view = *editor->View();
            QWidget *phone = nullptr;
            for (const KeyValueItem &item : view.ControlList())
                phone = item.Name == QStringLiteral("电话") ? item.Value.data() : phone;
            if (phone) {
                view.OnLButtonDown(phone->mapTo(view.Canvas(), phone->rect().center()));
                platform::controlById<QCheckBox>(editor->DialogBar(), CAdvancedPowerView::IDC_READ_ONLY)->click();
            }
            platform::controlById<QPushButton>(editor->DialogBar(), CAdvancedPowerView::IDC_SAVE)->click();
        }
    });
    user.start(5);
    click(CPowerManage::IDC_ADVANCED);
    EXPECT_EQ(seen, 1);
    const QString moved = QString(read).replace(QStringLiteral("电话"), QStringLiteral("手机"));
    exec(QStringLiteral("update UserFuction set CtrlSet=%1 where ID=%2").arg(SqlQuoted(moved)).arg(kCustomerNode));
    boxes.clear();
    click(CPowerManage::IDC_SAVE);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("未保存,请重新设置:电话"))) << qPrintable(boxes.texts().last());
    const auto stored = [&] {
        return scalar(QStringLiteral("select CtrlSet from UserFuction where GroupLevel='000' and ID=%1").arg(kCustomerNode));
    };
    EXPECT_EQ(stored(), moved);

    seen = 0;
    click(CPowerManage::IDC_ADVANCED);
    EXPECT_EQ(seen, 1);
    click(CPowerManage::IDC_SAVE);
    ControlRightsArray rights;
    ASSERT_TRUE(ReadControlRights(stored(), &rights));
    const qsizetype phone = FindControlRights(rights, QStringLiteral("电话"));
    ASSERT_GE(phone, 0);
    EXPECT_EQ(rights[phone].ReadOnly, 1);
    RegisterControlRightsEditorRunner({});
}

// The per-control rights given in "高级设置" meet a design save that moved other
// entries before the dialog's save: the editor's rights are laid over what the
// design save stored, and stored; a control whose own entry the design save moved
// (备注 renamed 附言) keeps the moved entry and is named as not saved, so the
// dialog never closes as if it were. Through the application server.
TEST_P(PowerManageTest, PerControlRightsRefusedOnceAreStoredOverTheMovedOnesOrNamed)
{
    ApplicationServer::Settings settings;
    settings.ConnectionString = connectionString();
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    ApplicationServer server(settings);
    ASSERT_TRUE(server.Start()) << qPrintable(server.errorText());
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), server.port()});
    SetNetworkMode(1);
    SetLoginState(LoginState());
    QWidget view;
    ASSERT_EQ(LogIn(&view, QStringLiteral("管理员"), DefaultPassword()), platform::IDOK);

    addGroup(QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("甲组"));
    addNode(1, 0, 0, QStringLiteral("业务"));
    StoreCustomerPanel(kCustomerNode);
    const auto entry = [](const char *name, int readOnly, int disabled, int hide) {
        return QStringLiteral("<CTRL Name=\"%1\" ReadOnly=\"%2\" NoAdd=\"0\" NoDelete=\"0\" Disabled=\"%3\" Hide=\"%4\"/>")
            .arg(QString::fromUtf8(name))
            .arg(readOnly)
            .arg(disabled)
            .arg(hide);
    };
    const QString read = QStringLiteral("<Data>") + entry("备注", 0, 0, 1) + entry("地区", 0, 1, 0) + QStringLiteral("</Data>");
    exec(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,ReadOnly,"
                        "NoAdd,Nodelete,CtrlSet) values(%1,1,'客户',2,'甲组','000',1,0,0,0,%2)")
             .arg(kCustomerNode)
             .arg(SqlQuoted(read)));
    RegisterControls();
    RegisterControlRightsEditor();
    open();
    selectGroup(QStringLiteral("000"));
    selectNode(kCustomerNode);
    // 电话 and 备注 made read-only in the editor.
    int seen = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *editor = dynamic_cast<CAdvancedPowerFrm *>(window);
            if (!editor || !editor->isVisible() || seen++)
                continue;
            CAdvancedPowerView &view = *editor->View();
            for (const char *name : {"电话", "备注"}) {
                QWidget *control = nullptr;
                for (const KeyValueItem &item : view.ControlList())
                    control = item.Name == QString::fromUtf8(name) ? item.Value.data() : control;
                ASSERT_NE(control, nullptr) << name;
                view.OnLButtonDown(control->mapTo(view.Canvas(), control->rect().center()));
                platform::controlById<QCheckBox>(editor->DialogBar(), CAdvancedPowerView::IDC_READ_ONLY)->click();
            }
            platform::controlById<QPushButton>(editor->DialogBar(), CAdvancedPowerView::IDC_SAVE)->click();
        }
    });
    user.start(5);
    click(CPowerManage::IDC_ADVANCED);
    user.stop();
    ASSERT_EQ(seen, 1);
    // The designer saves the panel with 备注 renamed to 附言, moving its entry.
    const QString moved = QStringLiteral("<Data>") + entry("附言", 0, 0, 1) + entry("地区", 0, 1, 0) + QStringLiteral("</Data>");
    exec(QStringLiteral("update UserFuction set CtrlSet=%1 where ID=%2").arg(SqlQuoted(moved)).arg(kCustomerNode));

    boxes.clear();
    click(CPowerManage::IDC_SAVE);
    ASSERT_EQ(boxes.count(), 2) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(boxes.texts()[1], QStringLiteral("以下控件的权限已被窗口设计改动,“高级设置”中给它们的权限未保存,请重新设置:"
                                               "备注(客户资料)\n其余修改已保存。"));
    EXPECT_TRUE(dialog->isVisible());
    const auto stored = [&] {
        ControlRightsArray rights;
        EXPECT_TRUE(ReadControlRights(
            scalar(QStringLiteral("select CtrlSet from UserFuction where GroupLevel='000' and ID=%1").arg(kCustomerNode)),
            &rights));
        QStringList entries;
        for (qsizetype i = 0; i < rights.GetSize(); ++i)
            entries << QStringLiteral("%1:%2%3%4").arg(rights[i].Name).arg(rights[i].ReadOnly).arg(rights[i].Disabled).arg(rights[i].Hide);
        return entries;
    };
    const QStringList expected{QStringLiteral("附言:001"), QStringLiteral("地区:010"), QStringLiteral("电话:100")};
    EXPECT_EQ(stored(), expected);

    // Nothing is left to save: the dialog closes, and what is stored stays.
    boxes.clear();
    click(CPowerManage::IDC_SAVE);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(), expected);
    RegisterControlRightsEditorRunner({});
    SetNetworkMode(0);
    server.Stop();
}

} // namespace

VESK_POWER_MANAGE_SUITE(PowerManageTest);

} // namespace vesk::test
