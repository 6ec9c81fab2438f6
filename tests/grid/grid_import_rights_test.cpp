// Writing an order's lines as a user whose group may only read the order panel
// (内容只读, 禁止增加, 禁止删除), on both engines, on the own database and as a
// network client of the application server: the grid's Excel import, a paste and a
// master-and-detail save are refused with the rights' texts and the lines stay as
// they were, also when the requests go to the executor without the client's checks.
// A group with the rights, and the administrator, import the same workbook; a
// data-entry group that reads the panel only (内容只读) but may add enters new
// orders and lines, and changes no stored one.
#include "network_order_fixture.h"

#include "../rights/modal_dialogs.h"

#include "controls/edit_list_ctrl.h"
#include "core/md5_digest.h"
#include "data/ado_recordset.h"
#include "data/system_schema.h"
#include "grid/input_excel.h"
#include "platform/xlsx_writer.h"
#include "rights/session_info.h"
#include "support/event_wait.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

namespace vesk::test {
namespace {

struct PanelRights {
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
};

class GridImportRightsTest : public NetworkOrderTest {
protected:
    void SetUp() override
    {
        NetworkOrderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        const auto order = OrderPanel(false);
        // Its fields may be empty, as a new order's are.
        for (qsizetype i = 0; i < order->Children.GetSize(); ++i) {
            CDlgFile &child = *order->Child(i);
            if (child.ControlKind == 3)
                child.Trailing(2) = 1; // an edit's E1: AllowNull
            else if (child.ControlKind == 6)
                child.Trailing(1) = 1; // a drop-down's E0
        }
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get()));
        const auto line = LinePanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, line.get()));
        // The clerks (01) only read the order panel; the typists (02) may do anything
        // there; the data-entry group (03) reads it only, but may add.
        exec(QStringLiteral(
                 "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)\r\ngo\r\n"
                 "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('录入组','02','0',0)\r\ngo\r\n"
                 "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('录单组','03','0',0)\r\ngo\r\n"
                 "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')\r\ngo\r\n"
                 "insert into UserList(UserName,GroupLevel,TheOption) values('typist','02','%1')\r\ngo\r\n"
                 "insert into UserList(UserName,GroupLevel,TheOption) values('entry','03','%1')\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete) values('职员组','01',%2,0,'订单',2,1,1,1,1)\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete) values('录入组','02',%2,0,'订单',2,1,0,0,0)\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete) values('录单组','03',%2,0,'订单',2,1,1,0,1)")
                 .arg(Md5HexOfString(QStringLiteral("pw")))
                 .arg(kOrderPanelNode));
        QString error;
        // The own database restricts its logged-in users as the program's start sets it up.
        ASSERT_TRUE(local->EnableSessionRights(false, true, &error)) << qPrintable(error);
        ASSERT_NO_FATAL_FAILURE(startServer());

        // Two new lines of order 1, with a header row.
        workbook = folder.file(QStringLiteral("明细.xlsx"));
        const QList<QStringList> rows = {
            {QStringLiteral("订单"), QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("单价")},
            {QStringLiteral("1"), QStringLiteral("导入甲"), QStringLiteral("3"), QStringLiteral("2.5")},
            {QStringLiteral("1"), QStringLiteral("导入乙"), QStringLiteral("4"), QStringLiteral("7")}};
        platform::XlsxWriter writer;
        ASSERT_TRUE(writer.begin(workbook, {platform::XlsxSheet{QStringLiteral("明细"), false}}, 0));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                ASSERT_TRUE(writer.writeText(0, r, c, rows[r][c]));
        ASSERT_TRUE(writer.close()) << qPrintable(writer.errorString());
    }

    void TearDown() override
    {
        SetLoginState(LoginState());
        NetworkOrderTest::TearDown();
    }

    // Logs in as the login window does and answers the group's rights of the order panel.
    PanelRights LogIn(const QString &user, const QString &digest)
    {
        SetLoginState(LoginState());
        CSendData login = request(RequestCommand::Login);
        login.FileName = user;
        login.KeyValue = digest;
        const auto reply = submit(login);
        EXPECT_TRUE(reply && reply->Status == 1) << (reply ? qPrintable(reply->Message) : "no reply");
        if (!reply)
            return {};
        SessionInfo session;
        session.Token = reply->Number1;
        session.UserName = user;
        session.PasswordDigest = digest;
        ReadLoginDocument(reply->Text2, &session);
        ReadRightsRows(reply->ResultXml, &session.NodeList);
        SetCurrentSession(session);
        PanelRights rights;
        for (const MenuNodeItem &item : session.NodeList) {
            if (item.ID == kOrderPanelNode)
                rights = PanelRights{item.ReadOnly, item.NoAdd, item.NoDelete};
        }
        return rights;
    }

    // The order panel on order 1 as its node opens it, with the group's rights; its
    // grid once the record and the lines (each on its own request) are there, else null.
    static CGridCtrl *OpenOrder(CMyLog &dialog, const PanelRights &rights)
    {
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetReadOnly(rights.ReadOnly);
        dialog.SetNoAdd(rights.NoAdd);
        dialog.SetNoDelete(rights.NoDelete);
        dialog.SetParameter(kFirstOrder);
        auto *grid = dialog.OnInitDialog() ? dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")))
                                           : nullptr;
        const bool loaded = grid && waitUntil([&] {
            return grid->GetRowCount() == 31 && grid->LoadBusy == 0 && !dialog.CurrentKeyValue.isEmpty();
        });
        return loaded ? grid : nullptr;
    }

    QString Lines() { return scalar(QStringLiteral("select count(*) from 订单明细")); }
    QString Imported() { return scalar(QStringLiteral("select count(*) from 订单明细 where 品名 like '导入%'")); }

    // Command 37 on the grid, the dialog answered with the workbook's columns.
    LRESULT Import(CGridCtrl &grid, int *dialogs)
    {
        ModalDialogs<CInputExcel> answer([&](CInputExcel &dialog) {
            if (dialog.OpenWorkbook(workbook)) {
                dialog.SheetBox()->setCurrentIndex(0);
                dialog.FirstRowHeader()->click();
                CEditListCtrl *list = dialog.MappingList();
                for (int row = 0; row < list->GetItemCount(); ++row)
                    list->SetItemText(row, 1, list->GetItemText(row, 0));
                dialog.OnOK();
            }
            if (dialog.isVisible())
                dialog.reject();
        });
        ControlCommandRecord record;
        const LRESULT result = grid.OnDataChange(CMD_IMPORT_EXCEL, record);
        *dialogs = answer.count;
        return result;
    }

    // A master-and-detail save of order 1 with one new line, as a client without
    // the panel's checks would send it.
    static CSendData DirectMasterDetailSave()
    {
        CSendData save = request(RequestCommand::SaveMasterDetail);
        save.Number1 = kOrderPanelNode;
        save.XmlData = QStringLiteral(
                           "<CONTENTS><MAST LIST=\"订单\" ID=\"%1\" CTRLNAME=\"订单面板\" KEYFIELD=\"ID\" KEYVALUE=\"1\">"
                           "<ITEM KEY=\"客户\">改名</ITEM></MAST><SUB><ITEM LIST=\"订单明细\" ID=\"%1\" CTRLNAME=\"明细\" "
                           "RELATION=\"ID=订单\"><ROW STATUS=\"2\"><ITEM KEY=\"品名\">导入丙</ITEM></ROW></ITEM></SUB>"
                           "</CONTENTS>")
                           .arg(kOrderPanelNode);
        return save;
    }

    // The rows of an import request sent straight to the executor, through `node`.
    static CSendData DirectImport(int node)
    {
        CSendData import = request(RequestCommand::ImportRows);
        import.Number1 = node;
        import.TableName = QStringLiteral("订单明细");
        import.KeyField = QStringLiteral("ID");
        import.XmlData = QStringLiteral("<Contents><FIELD><COL>订单</COL><COL>品名</COL></FIELD>"
                                        "<ROW><订单>1</订单><品名>导入丁</品名></ROW></Contents>");
        return import;
    }

    QString workbook;
};
VESK_SERVER_TEST_SUITE(GridImportRightsTest);

TEST_P(GridImportRightsTest, AReadOnlyPanelTakesNoLinesAndAGroupWithTheRightImports)
{
    const struct {
        const char *user;
        QString digest;
        bool may;
    } users[] = {
        {"clerk", Md5HexOfString(QStringLiteral("pw")), false},
        {"typist", Md5HexOfString(QStringLiteral("pw")), true},
        {"管理员", DefaultPasswordDigest(), true},
    };
    int imported = 0;
    for (const bool network : {true, false}) {
        if (network)
            useNetwork();
        else
            useLocal();
        for (const auto &u : users) {
            const QString user = QString::fromUtf8(u.user);
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(user, network ? "through the server" : "own database").toStdString());
            const PanelRights rights = LogIn(user, u.digest);
            ASSERT_FALSE(HasFailure());
            EXPECT_EQ(rights.ReadOnly, u.may ? 0 : 1);

            CMyLog dialog;
            CGridCtrl *grid = OpenOrder(dialog, rights);
            ASSERT_NE(grid, nullptr);
            const QString lines = Lines();

            boxes.clear();
            int dialogs = 0;
            const LRESULT result = Import(*grid, &dialogs);
            if (u.may) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
                imported += 2;
                EXPECT_EQ(Lines(), QString::number(lines.toInt() + 2));
                EXPECT_EQ(Imported(), QString::number(imported));
                // An old import request that names no panel still serves the administrator.
                if (user == QStringLiteral("管理员")) {
                    const auto reply = submit(DirectImport(-1));
                    ASSERT_TRUE(reply);
                    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
                    ++imported;
                    EXPECT_EQ(Imported(), QString::number(imported));
                }
                continue;
            }

            // The clerk: no import dialog opens, the rights' text is said.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(dialogs, 0);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许增加")});
            // A paste into the read-only grid takes nothing.
            const QStringList before = [&] {
                QStringList cells;
                for (int col = 1; col < grid->GetColumnCount(); ++col)
                    cells << grid->GetItemText(1, col);
                return cells;
            }();
            QGuiApplication::clipboard()->setText(QStringLiteral("1\t导入戊\t9\t9"));
            grid->SetFocusCell(1, 2);
            EXPECT_FALSE(grid->OnEditPaste());
            for (int col = 1; col < grid->GetColumnCount(); ++col)
                EXPECT_EQ(grid->GetItemText(1, col), before[col - 1]);
            // The master-and-detail save of the shown order is refused by the panel.
            boxes.clear();
            EXPECT_EQ(dialog.SaveMasterDetail(QStringLiteral("明细")), 0);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许修改数据")});

            // The executor refuses what the client would not send.
            const struct {
                const char *what;
                CSendData request;
                const char *refusal;
            } direct[] = {
                {"an import through the read-only panel that may not add", DirectImport(kOrderPanelNode),
                 "您的权限不允许增加"},
                {"an import naming no panel", DirectImport(-1), "您的权限不允许修改数据"},
                {"an import through a panel the group lacks", DirectImport(kLineNode), "您的权限不允许修改数据"},
                {"a master-and-detail save", DirectMasterDetailSave(), "您的权限不允许修改数据"},
            };
            for (const auto &d : direct) {
                const auto reply = submit(d.request);
                ASSERT_TRUE(reply) << d.what;
                EXPECT_EQ(reply->Status, 0) << d.what;
                EXPECT_TRUE(reply->Message.contains(QString::fromUtf8(d.refusal)))
                    << d.what << ": " << qPrintable(reply->Message);
            }
            EXPECT_EQ(Lines(), lines);
            EXPECT_EQ(Imported(), QString::number(imported));
            EXPECT_EQ(scalar(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华北贸易"));
        }
    }
}

// The grid's own rights hold as well: a grid made to add nothing by a command takes
// no import, even from a dialog already open; one made read-only keeps its stored
// lines and takes new ones, as its add window does.
TEST_P(GridImportRightsTest, TheGridsOwnRightsRefuseTheImport)
{
    LogIn(QStringLiteral("typist"), Md5HexOfString(QStringLiteral("pw")));
    ASSERT_FALSE(HasFailure());
    CMyLog dialog;
    dialog.SetNodeID(kOrderPanelNode);
    dialog.SetParameter(kFirstOrder);
    ASSERT_TRUE(dialog.OnInitDialog());
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && grid->LoadBusy == 0; }));

    int dialogs = 0;
    ControlCommandRecord record;
    grid->OnDataChange(CMD_SET_READ_ONLY, record);
    boxes.clear();
    EXPECT_EQ(Import(*grid, &dialogs), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    EXPECT_EQ(Imported(), QStringLiteral("2"));

    // The dialog is open when the right to add goes.
    CInputExcel open(&dialog);
    open.OwnerGrid = grid;
    open.InitDialog();
    ASSERT_TRUE(open.OpenWorkbook(workbook));
    open.SheetBox()->setCurrentIndex(0);
    open.FirstRowHeader()->click();
    grid->OnDataChange(CMD_SET_NO_ADD, record);
    boxes.clear();
    open.OnOK();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许增加")});
    EXPECT_NE(open.result(), QDialog::Accepted);

    boxes.clear();
    EXPECT_EQ(Import(*grid, &dialogs), 0);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许增加")});
    EXPECT_EQ(Imported(), QStringLiteral("2"));
    EXPECT_EQ(Lines(), QStringLiteral("67"));
}

// The usual data-entry setting, 内容只读 without 禁止增加: the clerk enters a new
// order through the panel and imports lines, on the own database and through the
// server; the stored order is changed neither by the panel nor by a request sent
// around it.
TEST_P(GridImportRightsTest, AReadOnlyPanelThatMayAddTakesNewRecordsAndKeepsTheStoredOnes)
{
    if (GetParam() == platform::db::Engine::Postgres)
        exec(QStringLiteral("create sequence 订单号序列 start 100;"
                            "alter table 订单 alter column ID set default nextval('订单号序列')"));
    int lines = 65;
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "through the server" : "own database");
        if (network)
            useNetwork();
        else
            useLocal();
        const PanelRights rights = LogIn(QStringLiteral("entry"), Md5HexOfString(QStringLiteral("pw")));
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ((QList<int>{rights.ReadOnly, rights.NoAdd, rights.NoDelete}), (QList<int>{1, 0, 1}));

        CMyLog dialog;
        CGridCtrl *grid = OpenOrder(dialog, rights);
        ASSERT_NE(grid, nullptr);

        // The stored order: the panel refuses its change, and so does the executor.
        boxes.clear();
        dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("改名"));
        ControlCommandRecord record;
        EXPECT_EQ(SendDataChange(&dialog, CMD_SAVE, &record), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许修改数据")});
        const auto changed = submit(DirectMasterDetailSave());
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->Status, 0);
        EXPECT_TRUE(changed->Message.contains(QStringLiteral("您的权限不允许修改数据"))) << qPrintable(changed->Message);

        // Its lines from the workbook: new ones, taken.
        boxes.clear();
        int dialogs = 0;
        EXPECT_EQ(Import(*grid, &dialogs), 1);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
        lines += 2;
        EXPECT_EQ(Lines(), QString::number(lines));

        // A new order, saved as the panel saves it.
        boxes.clear();
        EXPECT_EQ(SendDataChange(&dialog, CMD_ADD, &record), 1);
        dialog.SetControlValue(QStringLiteral("客户"), QStringLiteral("新客户"));
        dialog.SetControlValue(QStringLiteral("状态"), QStringLiteral("待发"));
        EXPECT_EQ(SendDataChange(&dialog, CMD_SAVE, &record), 1);
        ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
        EXPECT_FALSE(dialog.CurrentKeyValue.isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from 订单 where 客户='新客户'")), QStringLiteral("1"));
        exec(QStringLiteral("delete from 订单 where 客户='新客户'"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select 客户 from 订单 where ID=1")), QStringLiteral("华北贸易"));
}

} // namespace
} // namespace vesk::test
