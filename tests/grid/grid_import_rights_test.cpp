// Writing an order's lines as a user whose group may only read the order panel
// (内容只读, 禁止增加, 禁止删除), on both engines, on the own database and as a
// network client of the application server: the grid's Excel import, a paste and a
// master-and-detail save are refused with the rights' texts and the lines stay as
// they were, also when the requests go to the executor without the client's checks.
// A group with the rights, and the administrator, import the same workbook.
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
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get()));
        const auto line = LinePanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, line.get()));
        // The clerks (01) only read the order panel; the typists (02) may do anything there.
        exec(QStringLiteral(
                 "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)\r\ngo\r\n"
                 "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('录入组','02','0',0)\r\ngo\r\n"
                 "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')\r\ngo\r\n"
                 "insert into UserList(UserName,GroupLevel,TheOption) values('typist','02','%1')\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete) values('职员组','01',%2,0,'订单',2,1,1,1,1)\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete) values('录入组','02',%2,0,'订单',2,1,0,0,0)")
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
            dialog.SetNodeID(kOrderPanelNode);
            dialog.SetReadOnly(rights.ReadOnly);
            dialog.SetNoAdd(rights.NoAdd);
            dialog.SetNoDelete(rights.NoDelete);
            dialog.SetParameter(kFirstOrder);
            ASSERT_TRUE(dialog.OnInitDialog());
            auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
            ASSERT_NE(grid, nullptr);
            // The order's record and its lines, each on its own request.
            ASSERT_TRUE(waitUntil([&] {
                return grid->GetRowCount() == 31 && grid->LoadBusy == 0 && !dialog.CurrentKeyValue.isEmpty();
            }));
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
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许修改数据")});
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
                {"an import through the read-only panel", DirectImport(kOrderPanelNode), "您的权限不允许修改数据"},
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

// The grid's own rights hold as well: a grid made read-only or without adding by a
// command takes no import, even from a dialog already open.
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

    const struct {
        int code;
        const char *refusal;
    } commands[] = {{CMD_SET_NO_ADD, "您的权限不允许增加"}, {CMD_SET_READ_ONLY, "您的权限不允许修改数据"}};
    for (const auto &c : commands) {
        // The dialog is open when the right goes.
        CInputExcel open(&dialog);
        open.OwnerGrid = grid;
        open.InitDialog();
        ASSERT_TRUE(open.OpenWorkbook(workbook));
        open.SheetBox()->setCurrentIndex(0);
        open.FirstRowHeader()->click();
        ControlCommandRecord record;
        grid->OnDataChange(c.code, record);
        boxes.clear();
        open.OnOK();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_NE(open.result(), QDialog::Accepted);

        boxes.clear();
        int dialogs = 0;
        EXPECT_EQ(Import(*grid, &dialogs), 0);
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.refusal)});
    }
    EXPECT_EQ(Imported(), QStringLiteral("0"));
    EXPECT_EQ(Lines(), QStringLiteral("65"));
}

} // namespace
} // namespace vesk::test
