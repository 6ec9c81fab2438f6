// The data tree of a network client: its nodes come from the application server
// on 127.0.0.1, and the server holds the group's rights on the panel's node: a
// clerk whose group may not delete there deletes nothing, not even the rows
// below the node, whatever the client allows; the administrator deletes the node
// with everything below it.
#include "control_test_support.h"
#include "server/server_fixture.h"

#include "support/event_wait.h"
#include "support/panel_designs.h"

#include "controls/register_controls.h"
#include "controls/tree_ctrl_ch.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"

#include "core/md5_digest.h"
#include "core/request_workers.h"
#include "core/result_rows.h"
#include "data/ado_connection.h"

#include <QGuiApplication>

namespace vesk::test {
namespace {

constexpr int kTreeNode = 501;
const QString kTreeName = QStringLiteral("部门树");

class NetworkTreeTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        // Five rows form the tree: 1 is the root, 7 sits under 1, 8 and 9 sit under 7, and 10 sits
        // under 8. Deleting 8 must therefore take 10 with it.
        exec(QStringLiteral("create table 部门(ID int primary key, 上级ID int, 名称 varchar(40))"));
        QStringList rows;
        for (const char *row : {"1,0,'总公司'", "7,1,'华东区'", "8,7,'上海'", "9,7,'杭州'", "10,8,'浦东'"})
            rows << QStringLiteral("insert into 部门 values(%1)").arg(QString::fromUtf8(row));
        // The inserts are sent as one batch, split by "go" lines.
        exec(rows.join(QStringLiteral("\r\ngo\r\n")));
        // Group '01' may show and add at the panel's node but has Nodelete set. The clerk's
        // password is the MD5 hex of "secret", the same value that logInAs passes in the test.
        exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                            "values('职员组','01','0',0)\r\ngo\r\n"
                            "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')\r\ngo\r\n"
                            "insert into UserFuction(ID,GroupLevel,NodeShow,ReadOnly,NoAdd,Nodelete) "
                            "values(%2,'01',1,0,0,1)")
                 .arg(Md5HexOfString(QStringLiteral("secret")))
                 .arg(kTreeNode));
        auto root = PanelDesign(QSize(300, 300), QStringLiteral("组织机构"), QStringLiteral("机构面板"), 0);
        CDlgFile &tree = AddControl(*root, CONTROL_TREE, {10, 10, 260, 260}, kTreeName);
        const QStringList strings = {QStringLiteral("select * from 部门 order by ID"), QStringLiteral("部门"),
                                     QStringLiteral("组织机构"), QStringLiteral("ID"), QStringLiteral("上级ID"),
                                     QStringLiteral("名称")};
        // The six texts fill string slots 2 to 7 in list order.
        for (int i = 0; i < strings.size(); ++i)
            tree.String(i + 2) = strings[i];
        CADOConnection db;
        // A failed ASSERT ends SetUp here, so the server is never started with a missing panel.
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kTreeNode, 0, QStringLiteral("组织机构"), 2, 1}, root.get()));
        // The server starts only after the panel row is stored, so its first reply already carries
        // the design.
        ASSERT_NO_FATAL_FAILURE(startServer());
    }

    // The panel's tree once the server's reply has built it.
    CTreeCtrlCh *OpenTree(CMyLog &host)
    {
        host.SetNodeID(kTreeNode);
        EXPECT_TRUE(host.LoadPanel());
        CTreeCtrlCh *tree = nullptr;
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == kTreeName)
                tree = dynamic_cast<CTreeCtrlCh *>(item.Value.data());
        EXPECT_NE(tree, nullptr);
        if (tree) {
            // Nodes arrive with the server's reply, after LoadPanel returns. Waiting for five
            // nodes, one per row, means the tree is complete before anything is selected.
            EXPECT_TRUE(waitUntil([&] { return tree->Nodes.size() == 5; }));
        }
        return tree;
    }

    QStringList Keys()
    {
        // Reads the table again through the server rather than through the tree, so the result
        // shows what was really deleted.
        CSendData query = request(2, QStringLiteral("select ID from 部门 order by ID"));
        const auto reply = submit(query);
        QStringList keys;
        EXPECT_TRUE(reply && ReadFirstColumnValues(reply->ResultXml, &keys));
        return keys;
    }
};

TEST_P(NetworkTreeTest, TheServerHoldsTheGroupsRightsOnASubtreeDelete)
{
    logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret")));
    {
        CMyLog host;
        CTreeCtrlCh *tree = OpenTree(host);
        ASSERT_NE(tree, nullptr);
        // The client was given no delete restriction, so any refusal can only come from the
        // server.
        EXPECT_EQ(tree->NoDelete, 0); // nothing told the client
        // Answering yes to the confirmation keeps the client from stopping the delete itself.
        boxes.answerWith(platform::IDYES);
        tree->setCurrentItem(tree->ItemOfKey("8"));
        tree->OnDeleteNode();
        // All five rows survive, including 10 below the refused node.
        EXPECT_EQ(Keys(), (QStringList{"1", "7", "8", "9", "10"}));
        EXPECT_NE(tree->ItemOfKey("8"), nullptr);
        EXPECT_TRUE(boxes.contains(QStringLiteral("您的权限不允许删除"))) << qPrintable(boxes.texts().join(u'|'));
    }
    logIn();
    // Clearing the recorded boxes lets the count below cover only the second login's run.
    boxes.clear();
    CMyLog host;
    CTreeCtrlCh *tree = OpenTree(host);
    ASSERT_NE(tree, nullptr);
    tree->setCurrentItem(tree->ItemOfKey("8"));
    tree->OnDeleteNode();
    // Node 8 and its child 10 are gone, while its sibling 9 and its ancestors stay.
    EXPECT_EQ(Keys(), (QStringList{"1", "7", "9"}));
    EXPECT_EQ(tree->ItemOfKey("8"), nullptr);
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
}

VESK_SERVER_TEST_SUITE(NetworkTreeTest);

} // namespace
} // namespace vesk::test
