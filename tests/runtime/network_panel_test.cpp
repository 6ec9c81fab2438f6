// A panel of a network client: its record comes from the application server on
// 127.0.0.1, and is in by the time the panel has opened, as on the own database.
// A reply whose window went away meanwhile (the program closed it) is dropped:
// the request names the window by its handle only. Run under the address
// sanitizer as well.
#include "panel_engine_fixture.h"
#include "server/server_fixture.h"

#include "runtime/control_command.h"
#include "runtime/my_log.h"
#include "runtime/sheet_form_view.h"

#include "core/protocol_socket.h"
#include "core/request_workers.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/file_dialog.h"
#include "shell/sheet_tab_item.h"
#include "support/event_wait.h"

#include <QTimer>

namespace vesk::test {
namespace {

const QString kFirstCustomer = QStringLiteral("<Contents><ITEM KEY=\"客户编号\">1</ITEM></Contents>");

class NetworkPanelTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const bool postgres = GetParam() == platform::db::Engine::Postgres;
        exec(QStringLiteral("create table 客户(ID integer primary key,客户名称 varchar(50),电话 varchar(30),"
                            "客户类别 varchar(20),地区 varchar(20),建档日期 %1,备注 varchar(200),余额 numeric(12,4))")
                 .arg(postgres ? "timestamp" : "datetime"));
        exec(QStringLiteral("insert into 客户 values(1,'华北贸易','010-65432100','批发','北京','2023-05-06 08:30:00',"
                            "'老客户',1234.5678)"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        const auto design = CustomerPanel(QStringLiteral("select * from 客户 where ID=?客户编号"));
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户资料"), 2, 0}, design.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }
};

TEST_P(NetworkPanelTest, TheRecordIsInOnceThePanelHasOpened)
{
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    dialog.SetParameter(kFirstCustomer);
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.Controls.GetSize(), 12);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("备注")), QStringLiteral("老客户"));
    EXPECT_EQ(dialog.CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(boxes.count(), 0);
}

// The user's name goes into the item lists' statements as a value, through the
// server too: a name holding markup characters still gets the lists naming it.
TEST_P(NetworkPanelTest, ListsNamingTheUserComeWhateverTheUsersNameHolds)
{
    const QString user = QStringLiteral("李<四>&\"五\"");
    exec(QStringLiteral("create table 负责(名称 varchar(20),负责人 varchar(20))"));
    exec(QStringLiteral("insert into 负责 values('甲公司','%1')").arg(user));
    exec(QStringLiteral("insert into 负责 values('乙公司','张三')"));
    exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('%1','00','%2')")
             .arg(user, ClerkDigest()));
    ASSERT_NO_FATAL_FAILURE(logInAs(user, ClerkDigest()));
    CADOConnection db;
    ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
    auto root = PanelDesign(QSize(400, 200), QStringLiteral("负责"));
    AddControl(*root, 6, {10, 30, 200, 22}, QStringLiteral("客户")).String(2) =
        QStringLiteral("select 名称 from 负责 where 负责人='CurUser()'");
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{801, 0, QStringLiteral("负责"), 2, 0}, root.get()));

    CMyLog dialog;
    dialog.SetNodeID(801);
    ASSERT_TRUE(dialog.LoadPanel());
    ASSERT_EQ(dialog.Controls.GetSize(), 1);
    auto *list = dynamic_cast<PlaceholderControl *>(dialog.Controls[0].Value.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items(), QStringList{QStringLiteral("甲公司")});
}

TEST_P(NetworkPanelTest, AReplyThatComesAfterItsPanelWentAwayIsDropped)
{
    // Hosts the program destroys while their request is on the way: the reply
    // finds no window, and nothing of them is touched afterwards.
    for (int round = 0; round < 3; ++round) {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCustomerNode);
        dialog->SetParameter(kFirstCustomer);
        QTimer::singleShot(0, [&] { dialog.reset(); });
        dialog->OnInitDialog();
        EXPECT_FALSE(dialog);
        auto form = std::make_unique<CSheetFormView>(nullptr);
        SheetTabItem sheet{kCustomerNode, QStringLiteral("× 客户"), 0, 0, 0, kFirstCustomer};
        QTimer::singleShot(0, [&] { form.reset(); });
        platform::SendMessage(form.get(), WM_REFRESHVIEW, 0, LPARAM(&sheet));
        EXPECT_FALSE(form);
        ASSERT_TRUE(WaitForRequestWorkers(vesk::test::kPatienceMs));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(boxes.count(), 0);

    // The program goes on: the next panel gets its record.
    CMyLog next;
    next.SetNodeID(kCustomerNode);
    next.SetParameter(kFirstCustomer);
    next.OnInitDialog();
    EXPECT_EQ(next.GetControlValue(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
}

// Two users logged in at once, each with a session of their own: the administrator
// and a user whose group may change the customers.
TEST_P(NetworkPanelTest, TwoClientsSavingOneRecordThroughTheServerKeepEachOthersChanges)
{
    const LoginState administratorSession = CurrentLogin();
    ASSERT_NO_FATAL_FAILURE(addClerk());
    ASSERT_NO_FATAL_FAILURE(exec(QStringLiteral("insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) "
                                                "values(%1,'01',1,0,0,0)")
                                     .arg(kCustomerNode)));
    ASSERT_NO_FATAL_FAILURE(logInAsClerk());
    const LoginState userSession = CurrentLogin();
    ASSERT_NE(userSession.Token, administratorSession.Token);
    // Whatever a dialog sends goes as the session of its user.
    const auto as = [](const LoginState &session) { SetLoginState(session); };

    const auto opened = [&] {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCustomerNode);
        dialog->SetParameter(kFirstCustomer);
        dialog->OnInitDialog();
        EXPECT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
        return dialog;
    };
    // What each save's reply showed; the save answers 1 when it stored the record.
    const auto saved = [&](CMyLog &dialog) {
        boxes.clear();
        const LRESULT answer = dialog.SaveRecord();
        const QString said = boxes.count() > 0 ? boxes.last().text : QString();
        EXPECT_EQ(answer, said == QStringLiteral("保存成功") ? 1 : 0) << qPrintable(said);
        return said;
    };
    const auto stored = [&](const QString &column) {
        CADOConnection db;
        EXPECT_TRUE(db.Open(database->connectionString()));
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select %1 from 客户 where ID=1").arg(column)));
        return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QString();
    };
    as(administratorSession);
    const auto administrator = opened();
    as(userSession);
    const auto user = opened();
    as(administratorSession);
    administrator->SetControlValue(QStringLiteral("备注"), QStringLiteral("月结客户"));
    EXPECT_EQ(saved(*administrator), QStringLiteral("保存成功"));
    // The user, still showing the old note, changes only the phone.
    as(userSession);
    EXPECT_EQ(user->GetControlValue(QStringLiteral("备注")), QStringLiteral("老客户"));
    user->SetControlValue(QStringLiteral("电话"), QStringLiteral("010-88886666"));
    EXPECT_EQ(saved(*user), QStringLiteral("保存成功"));
    EXPECT_EQ(stored(QStringLiteral("备注")), QStringLiteral("月结客户"));
    EXPECT_EQ(stored(QStringLiteral("电话")), QStringLiteral("010-88886666"));
    EXPECT_EQ(stored(QStringLiteral("余额")).toDouble(), 1234.5678);

    // Both change the note: the later save is refused and keeps nothing of its own.
    user->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("华北贸易公司"));
    user->SetControlValue(QStringLiteral("备注"), QStringLiteral("新客户"));
    EXPECT_EQ(saved(*user), QStringLiteral("数据保存失败\r\n记录已被其他用户修改,请重新打开后再保存:备注"));
    EXPECT_EQ(stored(QStringLiteral("备注")), QStringLiteral("月结客户"));
    EXPECT_EQ(stored(QStringLiteral("客户名称")), QStringLiteral("华北贸易"));
}

TEST_P(NetworkPanelTest, ASaveThatMeetsTheDatabaseGoneOrHeldSaysWhy)
{
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    dialog.SetParameter(kFirstCustomer);
    dialog.OnInitDialog();
    ASSERT_TRUE(waitUntil([&] { return dialog.CurrentKeyValue == QStringLiteral("1"); }));
    dialog.SetControlValue(QStringLiteral("备注"), QStringLiteral("月结客户"));
    CADOConnection other;
    ASSERT_TRUE(other.Open(database->connectionString())) << qPrintable(other.GetLastErrorText());
    QString reason;
    if (GetParam() == platform::db::Engine::Postgres) {
        // The database server ends the application server's connections.
        const auto others = [&] {
            CADORecordset rs(other);
            return rs.OpenQuery(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                               "current_database() and pid <> pg_backend_pid()"))
                       ? rs.GetFieldTextAt(0, 6, 1)
                       : rs.GetLastErrorText();
        };
        CADORecordset rs(other);
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                "where datname = current_database() and pid <> pg_backend_pid()")))
            << qPrintable(rs.GetLastErrorText());
        ASSERT_TRUE(waitUntil([&] { return others() == QStringLiteral("0"); })) << qPrintable(others());
        reason = QStringLiteral("与数据库的连接已断开");
    } else {
        // Another program holds the file in a write of its own; the client waits
        // for the server as long as the program does, beyond the server's own
        // wait for the file.
        SetServerWaitTimeout(30000);
        ASSERT_TRUE(other.BeginTrans());
        ASSERT_TRUE(other.Execute(QStringLiteral("update 客户 set 电话='x' where ID=1")));
        reason = QStringLiteral("数据库正被其他程序使用");
    }
    boxes.clear();
    EXPECT_EQ(dialog.SaveRecord(), 0);
    if (GetParam() == platform::db::Engine::Sqlite)
        other.RollbackTrans();
    ASSERT_GT(boxes.count(), 0);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("数据保存失败\r\n") + reason)) << qPrintable(boxes.last().text);
}

// A new record whose key its user typed is saved under that key, through the
// server and on the client's own database alike: a customer of the table the
// README builds, keyed by a number that PostgreSQL does not make, and goods keyed
// by a text code. A key left empty is the database's to make (SQLite's row id),
// or the record is refused, naming the key.
TEST_P(NetworkPanelTest, ANewRecordIsSavedUnderTheKeyItsUserTyped)
{
    constexpr int kCustomerEntry = 131;
    constexpr int kGoodsEntry = 132;
    exec(QStringLiteral("create table 商品(编码 varchar(10) primary key, 名称 varchar(30))"));
    exec(QStringLiteral("insert into 商品 values('A-00', '样品')"));
    CADOConnection db;
    ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
    auto customers = CustomerPanel(QStringLiteral("select * from 客户 where ID=1"));
    customers->Ext2 = 0; // adding allowed
    AddControl(*customers, 3, {20, 350, 80, 22}, QStringLiteral("ID"));
    ASSERT_NO_FATAL_FAILURE(
        StorePanel(db, ModelNodeRow{kCustomerEntry, 0, QStringLiteral("客户录入"), 2, 0}, customers.get()));
    auto goods = PanelDesign(QSize(320, 200), QStringLiteral("商品"), QStringLiteral("商品面板"), 2);
    goods->Str3 = QStringLiteral("select * from 商品 where 编码='A-00'");
    goods->Str4 = QStringLiteral("商品");
    goods->Str5 = QStringLiteral("编码");
    AddControl(*goods, 3, {20, 20, 120, 22}, QStringLiteral("编码"));
    AddControl(*goods, 3, {20, 50, 200, 22}, QStringLiteral("名称"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kGoodsEntry, 0, QStringLiteral("商品录入"), 2, 0}, goods.get()));

    const auto opened = [](int node, const QString &key) {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(node);
        dialog->OnInitDialog();
        EXPECT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == key; }));
        return dialog;
    };
    const auto add = [](CMyLog &dialog) {
        ControlCommandRecord record;
        EXPECT_EQ(SendDataChange(&dialog, CMD_ADD, &record), 1);
        EXPECT_TRUE(dialog.CurrentKeyValue.isEmpty());
    };
    const auto saved = [&](CMyLog &dialog) {
        boxes.clear();
        const LRESULT answer = dialog.SaveRecord();
        const QString said = boxes.count() > 0 ? boxes.last().text : QString();
        EXPECT_EQ(answer, said == QStringLiteral("保存成功") ? 1 : 0) << qPrintable(said);
        return said;
    };
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        network ? useNetwork() : useLocal();
        const QString id = network ? QStringLiteral("17") : QStringLiteral("7");
        const auto customer = opened(kCustomerEntry, QStringLiteral("1"));
        add(*customer);
        customer->SetControlValue(QStringLiteral("ID"), id);
        customer->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("新客户"));
        EXPECT_EQ(saved(*customer), QStringLiteral("保存成功"));
        EXPECT_EQ(scalar(QStringLiteral("select 客户名称 from 客户 where ID=%1").arg(id)), QStringLiteral("新客户"));
        EXPECT_EQ(customer->CurrentKeyValue, id);
        // Saved again, it is the same record.
        customer->SetControlValue(QStringLiteral("电话"), QStringLiteral("010-1234"));
        EXPECT_EQ(saved(*customer), QStringLiteral("保存成功"));
        EXPECT_EQ(scalar(QStringLiteral("select 电话 from 客户 where ID=%1").arg(id)), QStringLiteral("010-1234"));

        // No key typed.
        add(*customer);
        customer->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("无编号"));
        const QString untyped = saved(*customer);
        if (GetParam() == platform::db::Engine::Postgres) {
            EXPECT_EQ(untyped, QStringLiteral("数据保存失败\r\n新增记录缺少主键ID的值"));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户 where 客户名称='无编号'")), QStringLiteral("0"));
        } else {
            EXPECT_EQ(untyped, QStringLiteral("保存成功"));
            EXPECT_EQ(customer->CurrentKeyValue, QString::number(id.toInt() + 1));
            EXPECT_EQ(scalar(QStringLiteral("select 客户名称 from 客户 where ID=%1").arg(id.toInt() + 1)),
                      QStringLiteral("无编号"));
        }

        // Goods keyed by a text code.
        const QString code = network ? QStringLiteral("B-02") : QStringLiteral("B-01");
        const auto item = opened(kGoodsEntry, QStringLiteral("A-00"));
        add(*item);
        item->SetControlValue(QStringLiteral("编码"), code);
        item->SetControlValue(QStringLiteral("名称"), QStringLiteral("螺丝"));
        EXPECT_EQ(saved(*item), QStringLiteral("保存成功"));
        EXPECT_EQ(scalar(QStringLiteral("select 名称 from 商品 where 编码='%1'").arg(code)), QStringLiteral("螺丝"));
        EXPECT_EQ(item->CurrentKeyValue, code);
    }
}

// "加密导出" and "导入加密文件" read and write a database directly. A network
// client's panel shows the server's database, which it reaches only by requests
// (its own file holds the design cache): both are refused before a file is
// chosen, and the server's rows stay as they are.
TEST_P(NetworkPanelTest, EncipheredExportAndImportAreRefusedOnANetworkClient)
{
    int chosen = 0;
    const QString file = folder.file(QStringLiteral("批次.zb"));
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &) {
        ++chosen;
        return file;
    });
    CMyLog dialog;
    dialog.SetNodeID(kCustomerNode);
    ASSERT_TRUE(dialog.LoadPanel());
    ControlCommandRecord record;
    record.target = dialog.Name;
    record.value = QStringLiteral("@客户");
    SendToWnd(&dialog, CMD_ENCIPHERED_EXPORT, &record);
    record.value.clear();
    SendToWnd(&dialog, CMD_ENCIPHERED_IMPORT, &record);
    platform::setFileDialogHandler(previous);
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("导出失败:网络客户端不能加密导出,请在直接连接数据库的客户端上导出"),
                           QStringLiteral("导入失败:网络客户端不能导入加密文件,请在直接连接数据库的客户端上导入\n"
                                          "数据未做任何改变。")}));
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客户")), QStringLiteral("1"));
}

VESK_SERVER_TEST_SUITE(NetworkPanelTest);

} // namespace
} // namespace vesk::test
