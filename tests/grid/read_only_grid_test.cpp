// A grid the user may only read, on both engines, on the own database and as a
// network client of the application server: a clerk whose group sees the order
// panel read-only, its grid set read-only, without adding and without deleting.
// Typing, Delete and cutting change no cell on screen; a double click or Enter
// opens the edit window, whose OK is refused; the user is told what the rights
// forbid, and the database keeps its rows.
#include "network_order_fixture.h"

#include "core/md5_digest.h"
#include "core/request_workers.h"
#include "data/ado_recordset.h"
#include "support/grab_png.h"
#include "shell/main_frame.h"
#include "support/event_wait.h"

namespace vesk::test {
namespace {

class ReadOnlyGridTest : public NetworkOrderTest {
protected:
    void SetUp() override
    {
        NetworkOrderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        auto order = OrderPanel(false);
        // Delete also asks the grid to delete its row.
        CDlgFile *grid = order->Child(6);
        ASSERT_EQ(grid->Name, QStringLiteral("明细"));
        grid->Integer(10) = 1;
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanelNode, 0, QStringLiteral("订单"), 2, 1}, order.get()));
        const auto line = LinePanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kLineNode, 0, QStringLiteral("明细"), 2, 1}, line.get()));
        // The clerk's group: the order panel 内容只读, its grid 内容只读, 禁止增加, 禁止删除.
        exec(QStringLiteral(
                 "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)\r\ngo\r\n"
                 "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete,CtrlSet) values('职员组','01',%2,0,'订单',2,1,1,0,0,"
                 "'<Contents><CTRL Name=\"明细\" ReadOnly=\"1\" NoAdd=\"1\" NoDelete=\"1\"/></Contents>')\r\ngo\r\n"
                 "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,"
                 "NoDelete) values('职员组','01',%3,0,'明细',2,1,0,0,0)")
                 .arg(Md5HexOfString(QStringLiteral("pw")))
                 .arg(kOrderPanelNode)
                 .arg(kLineNode));
    }

    void TearDown() override
    {
        // The frame's end stops the request workers; the next test needs them.
        ResumeRequestWorkers();
        NetworkOrderTest::TearDown();
    }

    QStringList Cells(const CGridCtrl &grid) const
    {
        QStringList cells;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            for (int col = 1; col < grid.GetColumnCount(); ++col)
                cells << grid.GetItemText(row, col);
        return cells;
    }

    QString Stored(const QString &sql)
    {
        CADOConnection db;
        EXPECT_TRUE(db.Open(database->connectionString()));
        CADORecordset rs(db.GetConnection());
        EXPECT_TRUE(rs.Open(sql, db.GetConnection())) << qPrintable(rs.GetLastErrorText());
        return rs.GetFieldTextAt(0, 2, 0);
    }
};
VESK_SERVER_TEST_SUITE(ReadOnlyGridTest);

TEST_P(ReadOnlyGridTest, TheClerkChangesNoCellAndIsToldWhatTheRightsForbid)
{
    startServer();
    // The frame the clerk logs in to, holding the group's node rights; it lives
    // as long as the client's request layer.
    CMainFrame frame;
    SetMainWindow(frame.hwnd());
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "through the server" : "own database");
        // A new login: no session of the last one goes with it.
        SetLoginState(LoginState());
        if (network)
            useNetwork();
        else
            useLocal();
        // The login as the login window sends it; the session and the frame filled.
        CSendData login = request(RequestCommand::Login);
        login.FileName = QStringLiteral("clerk");
        login.KeyValue = Md5HexOfString(QStringLiteral("pw"));
        const auto reply = submit(login);
        ASSERT_TRUE(reply && reply->Status == 1) << (reply ? qPrintable(reply->Message) : "no reply");
        SessionInfo session;
        session.Token = reply->Number1;
        session.UserName = login.FileName;
        session.PasswordDigest = login.KeyValue;
        ReadLoginDocument(reply->Text2, &session);
        ReadRightsRows(reply->ResultXml, &session.NodeList);
        SetCurrentSession(session);
        frame.NodeList = session.NodeList;
        const MenuNodeItem *node = nullptr;
        for (const MenuNodeItem &item : frame.NodeList)
            node = item.ID == kOrderPanelNode ? &item : node;
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->ReadOnly, 1);

        // The panel as the node opens it, with the node's rights.
        CMyLog dialog;
        dialog.SetNodeID(kOrderPanelNode);
        dialog.SetReadOnly(node->ReadOnly);
        dialog.SetNoAdd(node->NoAdd);
        dialog.SetNoDelete(node->NoDelete);
        dialog.SetParameter(kFirstOrder);
        ASSERT_TRUE(dialog.OnInitDialog());
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31 && grid->LoadBusy == 0; }));
        EXPECT_EQ((QList<int>{grid->ROnly, grid->NoAdd, grid->NoDelete}), (QList<int>{1, 1, 1}));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, vesk::test::kPatienceMs));
        const QStringList before = Cells(*grid);
        const bool modified = grid->GetModified();
        const QString stored = Stored(QStringLiteral("select 品名 from 订单明细 where ID=3"));

        // The edit window shows the row; the clerk types a new name into it and
        // presses OK, which the rights refuse.
        PanelUser user([](CMyLog &panel) {
            EXPECT_TRUE(panel.GetControlValue(QStringLiteral("品名")).startsWith(QStringLiteral("品")));
            panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("职员改的"));
            EXPECT_TRUE(PressOk(panel));
        });
        boxes.clear();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(3, 2, &cell));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        runEventsFor(50);
        QTest::keyClicks(grid, QStringLiteral("abc"));
        QTest::keyClick(grid, Qt::Key_Return);
        runEventsFor(50);
        QTest::keyClick(grid, Qt::Key_Delete);
        runEventsFor(50);
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        runEventsFor(50);
        grabToPng(&dialog, QStringLiteral("read-only-grid-%1-%2")
                               .arg(network ? "net" : "local",
                                    GetParam() == platform::db::Engine::Postgres ? "pg" : "sqlite"));

        EXPECT_EQ(Cells(*grid), before);
        EXPECT_EQ(grid->GetModified(), modified);
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("您的权限不允许编辑"), QStringLiteral("您的权限不允许编辑"),
                                              QStringLiteral("您的权限不允许删除")}));
        for (const auto &box : boxes.boxes())
            EXPECT_FALSE(box.caption.isEmpty());
        EXPECT_EQ(user.nodes, (QList<int>{kLineNode, kLineNode}));
        EXPECT_EQ(Stored(QStringLiteral("select 品名 from 订单明细 where ID=3")), stored);
        EXPECT_EQ(Stored(QStringLiteral("select count(*) from 订单明细")), QStringLiteral("65"));
        dialog.hide();
    }
    SetLoginState(LoginState());
}

} // namespace
} // namespace vesk::test
