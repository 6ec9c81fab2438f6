// The data tree in a panel on both engines, over a self-referencing table of
// departments: a top node chosen by a root query, rows whose parent is missing,
// two rows that are each other's parent. Nodes are added and edited through a
// designed panel opened as a dialog and deleted with their subtree, with the
// rights the panel was opened with; a delete the database refuses part way leaves
// every row.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/edit_ch.h"
#include "controls/register_controls.h"
#include "controls/tree_ctrl_ch.h"
#include "controls/tree_node_messages.h"
#include "runtime/panel_steps.h"
#include "runtime/sheet_form_view.h"

#include "core/request_environment.h"
#include "core/split_head.h"
#include "core/xml_doc.h"
#include "shell/main_frame.h"
#include "shell/menu_node_item.h"

#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace vesk::test {
namespace {

constexpr int kTreeNode = 501;
constexpr int kDepartmentNode = 502;
const QString kTreeName = QStringLiteral("部门树");

// The tree of a table's rows, by its key and parent columns.
std::unique_ptr<CDlgFile> TreePanel(const QString &table = QStringLiteral("部门"), const QString &key = QStringLiteral("ID"),
                                    const QString &parent = QStringLiteral("上级ID"))
{
    auto root = PanelDesign(QSize(460, 360), QStringLiteral("组织机构"), QStringLiteral("机构面板"), 0);
    CDlgFile &tree = AddControl(*root, CONTROL_TREE, {10, 10, 260, 330}, kTreeName);
    const QStringList strings = {QStringLiteral("select * from %1 order by %2").arg(table, key), table,
                                 QStringLiteral("组织机构"), key, parent,
                                 QStringLiteral("名称"), QStringLiteral("编码"), QStringLiteral("部门资料-502"),
                                 QStringLiteral("部门资料-502"),
                                 QStringLiteral("<Contents>"
                                                "<ITEM ACCEPT=\"选中\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?名称\"/>"
                                                "<ITEM ACCEPT=\"选中编码\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?编码\"/>"
                                                "<ITEM ACCEPT=\"选中\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?负责人\"/>"
                                                "</Contents>")};
    for (int i = 0; i < strings.size(); ++i)
        SlotS(tree, i + 1) = strings[i];
    AddControl(*root, CONTROL_EDIT, {290, 20, 150, 22}, QStringLiteral("选中"));
    AddControl(*root, CONTROL_EDIT, {290, 52, 150, 22}, QStringLiteral("选中编码"));
    return root;
}

// The panel of one department: its values come with the opening (panel type 1).
std::unique_ptr<CDlgFile> DepartmentPanel()
{
    auto root = PanelDesign(QSize(300, 120), QStringLiteral("部门资料"), QStringLiteral("部门面板"), 1);
    AddControl(*root, CONTROL_EDIT, {20, 20, 200, 22}, QStringLiteral("名称"));
    AddControl(*root, CONTROL_EDIT, {20, 52, 200, 22}, QStringLiteral("编码"));
    return root;
}

// What the dialog holds after its OK: one element per control, named by the
// control's name in upper case, with the control's value.
void ConfirmPanel(CMyLog &dialog)
{
    CXmlDoc values;
    values.AddSiblingElement(QStringLiteral("Contents"));
    for (const KeyValueItem &item : dialog.Controls)
        values.AddChildElement(item.Name.toUpper(), dialog.GetControlValue(item.Name));
    dialog.ValuesDocument = values.GetDocText();
    dialog.EndDialog(platform::IDOK);
}

class DataTreeTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        exec(pick("create table 部门(ID integer primary key, 上级ID int, 名称 varchar(40), 编码 varchar(20))",
                  "create table 部门(ID serial primary key, 上级ID int, 名称 varchar(40), 编码 varchar(20))"));
        const char *rows[] = {"1,0,'总公司','HQ'",  "7,1,'华东区','HD'",   "8,7,'上海','SH'",
                              "9,7,'杭州','HZ'",    "10,8,'浦东','PD'",    "11,10,'陆家嘴','LJZ'",
                              "20,99,'无主部门','X'", "30,31,'甲环','C1'", "31,30,'乙环','C2'"};
        for (const char *row : rows)
            exec(QStringLiteral("insert into 部门 values(%1)").arg(QString::fromUtf8(row)));
        if (onPostgres())
            exec(QStringLiteral("select setval('部门_id_seq', 100)"));
        auto tree = TreePanel();
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kTreeNode, 0, QStringLiteral("组织机构"), 2, 1}, tree.get()));
        auto department = DepartmentPanel();
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kDepartmentNode, 0, QStringLiteral("部门资料"), 3, 1}, department.get()));
    }

    std::unique_ptr<CMyLog> OpenTreePanel(int noAdd = 0, int noDelete = 0, int node = kTreeNode)
    {
        auto host = std::make_unique<CMyLog>();
        host->SetNodeID(node);
        host->SetNoAdd(noAdd);
        host->SetNoDelete(noDelete);
        EXPECT_TRUE(host->LoadPanel());
        host->show();
        QCoreApplication::processEvents();
        return host;
    }

    static CTreeCtrlCh *Tree(PanelHost &host)
    {
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == kTreeName)
                return dynamic_cast<CTreeCtrlCh *>(item.Value.data());
        return nullptr;
    }

    // The rows of a query, asked as the program asks, each its columns' values
    // joined by "/".
    static QStringList Lines(const QString &sql, const QStringList &columns)
    {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = sql;
        CGetData reply;
        EXPECT_EQ(SubmitRequest(reply, request), 1);
        QList<ResultRow> rows;
        EXPECT_TRUE(ReadResultRows(reply.ResultXml, &rows));
        QStringList lines;
        for (const ResultRow &row : rows) {
            QStringList values;
            for (const QString &column : columns)
                values << row.value(column);
            lines << values.join(u'/');
        }
        return lines;
    }

    QStringList Departments()
    {
        return Lines(QStringLiteral("select ID, 上级ID, 名称 from 部门 order by ID"), {"ID", "上级ID", "名称"});
    }

    static void Rebuild(CMyLog &host, const QString &rootQuery)
    {
        ControlCommandRecord record;
        record.target = kTreeName;
        record.value = rootQuery;
        SendToWnd(&host, CMD_REBUILD_TREE, &record);
    }

    void ProtectRow11()
    {
        if (onPostgres()) {
            exec(QStringLiteral("create function 部门保护() returns trigger language plpgsql as $$ begin "
                                "if old.id = 11 then raise exception '陆家嘴不能删除'; end if; return old; end $$"));
            exec(QStringLiteral("create trigger 部门保护 before delete on 部门 for each row execute function 部门保护()"));
        } else {
            exec(QStringLiteral("create trigger 部门保护 before delete on 部门 when old.ID = 11 "
                                "begin select raise(abort, '陆家嘴不能删除'); end"));
        }
    }
};
VESK_DATABASE_TEST_SUITE(DataTreeTest);

TEST_P(DataTreeTest, AllNodesUnderKeyZeroLeaveOrphansAndLoopsOut)
{
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr) << "the tree kind is built by the tree control";
    EXPECT_EQ(tree->PanelNodeId, kTreeNode);
    EXPECT_EQ(tree->Nodes.size(), 9);
    EXPECT_EQ(tree->Columns, (QStringList{"ID", "上级ID", "名称", "编码"}));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Shape(tree->topLevelItem(0)),
              (QStringList{"组织机构", "  总公司", "    华东区", "      上海", "        浦东", "          陆家嘴",
                           "      杭州"}));
    // Every item shows the node picture and carries its node's key; a value set
    // on an item later is the one it gives.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
    EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("0"));
    QTreeWidgetItem *item = tree->ItemOfKey("11");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("陆家嘴"));
    item->setData(0, Qt::UserRole, 99);
    item->setIcon(0, QIcon());
    EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), 99);
    EXPECT_TRUE(item->icon(0).isNull());
    EXPECT_EQ(tree->ItemOfKey("99"), item);
}

TEST_P(DataTreeTest, ARootQueryShowsOneTopNodeAndALoopEndsOnItself)
{
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    Rebuild(*host, QStringLiteral("select 7 as 根"));
    EXPECT_EQ(tree->TreeRootKey, QStringLiteral("7"));
    EXPECT_EQ(Shape(tree->topLevelItem(0)),
              (QStringList{"组织机构", "  华东区", "    上海", "      浦东", "        陆家嘴", "    杭州"}));

    // 30 and 31 are each other's parent: each shows once and the build ends.
    Rebuild(*host, QStringLiteral("select 30 as 根"));
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  甲环", "    乙环"}));
    EXPECT_EQ(tree->SubtreeKeys("30"), (QStringList{"30", "31"}));
    EXPECT_EQ(tree->SubtreeKeys("7"), (QStringList{"7", "8", "10", "11", "9"}));
    // A root query without a row keeps the key it had.
    Rebuild(*host, QStringLiteral("select ID from 部门 where ID=-5"));
    EXPECT_EQ(tree->TreeRootKey, QStringLiteral("30"));
}

TEST_P(DataTreeTest, SelectingANodeSendsItsValuesToThePanel)
{
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    Rebuild(*host, QStringLiteral("select 7 as 根"));
    tree->setCurrentItem(tree->ItemOfKey("8"));
    EXPECT_EQ(host->GetControlValue(QStringLiteral("选中")), QStringLiteral("上海"));
    EXPECT_EQ(host->GetControlValue(QStringLiteral("选中编码")), QStringLiteral("SH"));
    EXPECT_TRUE(tree->ItemOfKey("8")->isExpanded());
    // The root item has no row: its name and code words stay, nothing is sent.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(host->GetControlValue(QStringLiteral("选中")), QStringLiteral("上海"));

    tree->resize(260, 330);
    tree->expandAll();
    tree->setCurrentItem(tree->ItemOfKey("10"));
    QCoreApplication::processEvents();
    const QString png = grabToPng(host.get(), QStringLiteral("data-tree-") + (onPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite")));
    EXPECT_TRUE(QFile::exists(png));
}

TEST_P(DataTreeTest, InATabFormTheSelectionReachesThePanelToo)
{
    auto form = std::make_unique<CSheetFormView>(nullptr);
    form->resize(460, 360);
    form->NodeID = kTreeNode;
    ASSERT_TRUE(form->LoadPanel());
    CTreeCtrlCh *tree = Tree(*form);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->PanelNodeId, kTreeNode);
    tree->setCurrentItem(tree->ItemOfKey("9"));
    EXPECT_EQ(form->GetControlValue(QStringLiteral("选中")), QStringLiteral("杭州"));
    ControlCommandRecord record;
    record.target = kTreeName;
    record.value = QStringLiteral("select 8 as 根");
    SendToWnd(form.get(), CMD_REBUILD_TREE, &record);
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  上海", "    浦东", "      陆家嘴"}));
}

// A message's rebuild query (code 62) takes the login's words with its values, in
// one pass: the query's own "CurUser()" is the user, a value's own is its text.
TEST_P(DataTreeTest, ARebuildQueryTakesTheLoginsWordsWithItsValuesOnce)
{
    exec(QStringLiteral("insert into 部门 values(40,0,'CurUser()的部门','CU')"));
    exec(QStringLiteral("insert into 部门 values(41,0,'管理员','GL')"));
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    QWidget *sender = nullptr;
    for (const KeyValueItem &item : host->Controls)
        if (item.Name == QStringLiteral("选中编码"))
            sender = item.Value.data();
    ASSERT_NE(sender, nullptr);
    host->SetControlValue(QStringLiteral("选中编码"), QStringLiteral("CurUser()的部门"));
    const auto rebuild = [&](const char *query) {
        CXmlDoc list;
        list.AddSiblingElement(QStringLiteral("Contents"));
        list.AddChildElement(QStringLiteral("ITEM"));
        list.SetChildAttribute(QStringLiteral("ACCEPT"), kTreeName);
        list.SetChildAttribute(QStringLiteral("SENDCON"), QStringLiteral("0"));
        list.SetChildAttribute(QStringLiteral("MESSAGETYPE"), QString::number(CMD_REBUILD_TREE));
        list.SetChildAttribute(QStringLiteral("MESSAGEPAR"), QString::fromUtf8(query));
        SendControlMessages(list.GetDocText(), sender);
        return tree->TreeRootKey;
    };
    EXPECT_EQ(rebuild("select ID from 部门 where 名称='?选中编码'"), QStringLiteral("40"));
    EXPECT_EQ(rebuild("select ID from 部门 where 名称='CurUser()'"), QStringLiteral("41"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(DataTreeTest, ANodeIsAddedAndEditedThroughItsPanel)
{
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    Rebuild(*host, QStringLiteral("select 7 as 根"));

    // Added under 华东区: the panel opens with the parent's values.
    QString shownName;
    auto add = std::make_unique<ModalPanels>([&](CMyLog &dialog) {
        shownName = dialog.GetControlValue(QStringLiteral("名称"));
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("苏州"));
        dialog.SetControlValue(QStringLiteral("编码"), QStringLiteral("SZ"));
        ConfirmPanel(dialog);
    });
    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnAddChild();
    EXPECT_EQ(add->nodes, QList<int>{kDepartmentNode});
    add.reset();
    EXPECT_EQ(shownName, QStringLiteral("华东区"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(Departments().size(), 10);
    const QString added = Departments().last();
    EXPECT_TRUE(added.endsWith(QStringLiteral("/7/苏州"))) << qPrintable(added);
    const QString newKey = added.section(u'/', 0, 0);
    ASSERT_NE(tree->ItemOfKey(newKey), nullptr);
    EXPECT_EQ(tree->ItemOfKey(newKey)->text(0), QStringLiteral("苏州"));
    EXPECT_EQ(tree->ItemOfKey(newKey)->parent(), tree->ItemOfKey("7"));

    // 上海 edited: the panel shows the row, its change reaches the table and the item.
    auto edit = std::make_unique<ModalPanels>([&](CMyLog &dialog) {
        shownName = dialog.GetControlValue(QStringLiteral("名称"));
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("上海市"));
        ConfirmPanel(dialog);
    });
    tree->setCurrentItem(tree->ItemOfKey("8"));
    tree->OnEditNode();
    EXPECT_EQ(shownName, QStringLiteral("上海"));
    EXPECT_TRUE(Departments().contains(QStringLiteral("8/7/上海市"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(tree->ItemOfKey("8")->text(0), QStringLiteral("上海市"));
    edit.reset();

    // Cancelled: nothing is written.
    ModalPanels cancel([](CMyLog &dialog) { dialog.EndDialog(platform::IDCANCEL); });
    tree->setCurrentItem(tree->ItemOfKey("9"));
    tree->OnEditNode();
    EXPECT_TRUE(Departments().contains(QStringLiteral("9/7/杭州")));
}

// An edit panel that does not show the name or the code column: the node keeps
// the caption and code it was read with, in its item, its record and the table.
TEST_P(DataTreeTest, AnEditKeepsWhatItsPanelDoesNotShow)
{
    const struct {
        const char *shown; // the panel's one control
        const char *typed;
        const char *text;  // the node's caption afterwards
        const char *extra; // its code
    } cases[] = {
        {"名称", "上海市", "上海市", "SH"},
        {"编码", "SH9", "上海", "SH9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        exec(QStringLiteral("update 部门 set 名称='上海', 编码='SH' where ID=8"));
        exec(QStringLiteral("delete from model where ID=%1").arg(kDepartmentNode));
        auto department = PanelDesign(QSize(300, 120), QStringLiteral("部门资料"), QStringLiteral("部门面板"), 1);
        AddControl(*department, CONTROL_EDIT, {20, 20, 200, 22}, QString::fromUtf8(c.shown));
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kDepartmentNode, 0, QStringLiteral("部门资料"), 3, 1}, department.get()));
        auto host = OpenTreePanel();
        CTreeCtrlCh *tree = Tree(*host);
        ASSERT_NE(tree, nullptr);
        {
            ModalPanels edit([&](CMyLog &dialog) {
                dialog.SetControlValue(QString::fromUtf8(c.shown), QString::fromUtf8(c.typed));
                ConfirmPanel(dialog);
            });
            tree->setCurrentItem(tree->ItemOfKey("8"));
            tree->OnEditNode();
        }
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_TRUE(Departments().contains(QStringLiteral("8/7/%1").arg(QString::fromUtf8(c.text))))
            << qPrintable(Departments().join(u' '));
        ASSERT_NE(tree->ItemOfKey("8"), nullptr);
        EXPECT_EQ(tree->ItemOfKey("8")->text(0), QString::fromUtf8(c.text));
        tree->setCurrentItem(tree->ItemOfKey("9"));
        tree->setCurrentItem(tree->ItemOfKey("8"));
        ASSERT_NE(tree->SelectedNode(), nullptr);
        EXPECT_EQ(tree->SelectedNode()->Text, QString::fromUtf8(c.text));
        EXPECT_EQ(tree->SelectedNode()->Extra, QString::fromUtf8(c.extra));
        EXPECT_EQ(host->GetControlValue(QStringLiteral("选中编码")), QString::fromUtf8(c.extra));
    }
}

// Before, "编辑节点" wrote every field back as the panel handed it: a field the
// user left alone undid what another user had saved in it meanwhile, and a date
// field showing a timestamp without its time stored it at midnight. Now each
// value goes beside the value it was read with, as a grid's do.
TEST_P(DataTreeTest, AnEditStoresWhatItsUserChangedAndKeepsAnotherUsersChanges)
{
    exec(pick("alter table 部门 add column 成立 datetime", "alter table 部门 add column 成立 timestamp"));
    exec(QStringLiteral("update 部门 set 成立='2020-05-06 09:30:00'"));
    // The department panel with a date field for 成立 and its own OK.
    exec(QStringLiteral("delete from model where ID=%1").arg(kDepartmentNode));
    auto department = DepartmentPanel();
    CDlgFile &founded = AddControl(*department, CONTROL_DATETIME, {20, 84, 200, 22}, QStringLiteral("成立"));
    founded.Integer(6) = 0; // the date alone
    ASSERT_NO_FATAL_FAILURE(
        StorePanel(db, ModelNodeRow{kDepartmentNode, 0, QStringLiteral("部门资料"), 3, 1}, department.get()));
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    const auto pressOk = [](CMyLog &dialog) {
        ControlCommandRecord ok;
        ok.target = dialog.Name;
        SendToWnd(&dialog, CMD_OK, &ok);
    };
    const auto value = [this](const char *column) {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select %1 from 部门 where ID=8").arg(QString::fromUtf8(column));
        CGetData reply;
        QStringList values;
        EXPECT_TRUE(SubmitRequest(reply, request) == 1 && ReadFirstColumnValues(reply.ResultXml, &values));
        return values.value(0);
    };

    // Another user changes 上海's code while its panel is open; the user changes its name.
    {
        ModalPanels edit([&](CMyLog &dialog) {
            EXPECT_EQ(dialog.GetControlValue(QStringLiteral("成立")), QStringLiteral("2020-05-06"));
            exec(QStringLiteral("update 部门 set 编码='SH2' where ID=8"));
            dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("上海市"));
            pressOk(dialog);
        });
        tree->setCurrentItem(tree->ItemOfKey("8"));
        tree->OnEditNode();
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(value("名称"), QStringLiteral("上海市"));
    EXPECT_EQ(value("编码"), QStringLiteral("SH2"));
    EXPECT_EQ(value("成立"), QStringLiteral("2020-05-06 09:30:00"));
    EXPECT_EQ(tree->ItemOfKey("8")->text(0), QStringLiteral("上海市"));

    // Both change the code: the later change is refused, and says why.
    {
        ModalPanels edit([&](CMyLog &dialog) {
            exec(QStringLiteral("update 部门 set 编码='SH3' where ID=8"));
            dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("沪"));
            dialog.SetControlValue(QStringLiteral("编码"), QStringLiteral("HU"));
            pressOk(dialog);
        });
        tree->OnEditNode();
    }
    EXPECT_EQ(value("编码"), QStringLiteral("SH3"));
    EXPECT_EQ(value("名称"), QStringLiteral("上海市"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("记录已被其他用户修改"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(tree->ItemOfKey("8")->text(0), QStringLiteral("上海市"));
}

// The tree loaded again while an edit's panel or a delete's question is open
// (another control asked it to): the change reaches the node's new item, and
// the delete the node it asked about. Before, both used the item of the tree
// as it was before the load, which no longer existed.
TEST_P(DataTreeTest, ALoadWhileAPanelOrAQuestionIsOpenKeepsTheNode)
{
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    {
        ModalPanels edit([&](CMyLog &dialog) {
            Rebuild(*host, QString());
            dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("上海市"));
            ConfirmPanel(dialog);
        });
        tree->setCurrentItem(tree->ItemOfKey("8"));
        tree->OnEditNode();
    }
    EXPECT_TRUE(Departments().contains(QStringLiteral("8/7/上海市")));
    ASSERT_NE(tree->ItemOfKey("8"), nullptr);
    EXPECT_EQ(tree->ItemOfKey("8")->text(0), QStringLiteral("上海市"));

    boxes.answerWith([&](const platform::MessageBoxRequest &) {
        Rebuild(*host, QString());
        return platform::IDYES;
    });
    tree->setCurrentItem(tree->ItemOfKey("9"));
    tree->OnDeleteNode();
    EXPECT_FALSE(Departments().contains(QStringLiteral("9/7/杭州")));
    EXPECT_EQ(tree->ItemOfKey("9"), nullptr);
    EXPECT_NE(tree->ItemOfKey("8"), nullptr);
}

// A node's first selection message loads the tree again (code 62 to the tree
// itself), and another user's rows have changed since the tree last loaded: the
// messages after it still hand on the values of the node selected. Before, they
// read the node list at the selected node's old place, where the load had put
// another node.
TEST_P(DataTreeTest, EveryMessageOfASelectionTakesTheNodeSelected)
{
    exec(QStringLiteral("delete from model where ID=%1").arg(kTreeNode));
    auto design = TreePanel();
    SlotS(*design->Child(0), 10) =
        QStringLiteral("<Contents>"
                       "<ITEM ACCEPT=\"部门树\" SENDCON=\"0\" MESSAGETYPE=\"62\" MESSAGEPAR=\"select 1 as 根\"/>"
                       "<ITEM ACCEPT=\"选中\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?名称\"/>"
                       "<ITEM ACCEPT=\"选中编码\" SENDCON=\"0\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?编码\"/>"
                       "</Contents>");
    ASSERT_NO_FATAL_FAILURE(
        StorePanel(db, ModelNodeRow{kTreeNode, 0, QStringLiteral("组织机构"), 2, 1}, design.get()));
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    // Another user: one department gone, one more before 上海 in the tree's order.
    exec(QStringLiteral("delete from 部门 where ID=20"));
    exec(QStringLiteral("insert into 部门 values(5,1,'华南区','HN')"));
    tree->setCurrentItem(tree->ItemOfKey("8"));
    EXPECT_EQ(host->GetControlValue(QStringLiteral("选中")), QStringLiteral("上海"));
    EXPECT_EQ(host->GetControlValue(QStringLiteral("选中编码")), QStringLiteral("SH"));
    ASSERT_NE(tree->ItemOfKey("5"), nullptr); // the tree was loaded again
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A table keyed by a text column of digit codes: its nodes are read, edited
// and deleted by their keys as texts.
TEST_P(DataTreeTest, ATreeKeyedByATextColumnEditsAndDeletesItsNodes)
{
    exec(QStringLiteral("create table 区域(代码 varchar(10) primary key, 上级 varchar(10), 名称 varchar(40), 编码 varchar(20))"));
    exec(QStringLiteral("insert into 区域 values('1','0','总部','Z'),('7','1','华东','HD'),('8','7','上海','SH'),"
                        "('9','7','杭州','HZ')"));
    constexpr int kAreaNode = 503;
    auto design = TreePanel(QStringLiteral("区域"), QStringLiteral("代码"), QStringLiteral("上级"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kAreaNode, 0, QStringLiteral("区域"), 2, 1}, design.get()));
    auto host = OpenTreePanel(0, 0, kAreaNode);
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  总部", "    华东", "      上海", "      杭州"}));

    ModalPanels edit([](CMyLog &dialog) {
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("上海市"));
        ConfirmPanel(dialog);
    });
    tree->setCurrentItem(tree->ItemOfKey("8"));
    tree->OnEditNode();
    EXPECT_EQ(tree->ItemOfKey("8")->text(0), QStringLiteral("上海市"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));

    boxes.answerWith(platform::IDYES);
    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnDeleteNode();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您确实要删除当前节点吗?")});
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QStringLiteral("select 代码 from 区域 order by 代码");
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    QStringList left;
    ReadFirstColumnValues(reply.ResultXml, &left);
    EXPECT_EQ(left, QStringList{QStringLiteral("1")});
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  总部"}));
}

// A node of a tree keyed by a text code is added under the code its user
// typed; the window starts with its parent's code, which is no code of a new
// node: left so, the node is refused naming the key, and nothing is stored.
TEST_P(DataTreeTest, ANewNodeKeepsTheCodeItsUserTyped)
{
    exec(QStringLiteral("create table 区域(代码 varchar(10) primary key, 上级 varchar(10), 名称 varchar(40), 编码 varchar(20))"));
    exec(QStringLiteral("insert into 区域 values('1','0','总部','Z'),('7','1','华东','HD')"));
    constexpr int kAreaNode = 505;
    constexpr int kAreaWindow = 506;
    auto design = TreePanel(QStringLiteral("区域"), QStringLiteral("代码"), QStringLiteral("上级"));
    SlotS(*design->Child(0), 8) = QStringLiteral("区域资料-506");
    SlotS(*design->Child(0), 9) = QStringLiteral("区域资料-506");
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kAreaNode, 0, QStringLiteral("区域"), 2, 1}, design.get()));
    auto window = DepartmentPanel();
    AddControl(*window, CONTROL_EDIT, {20, 84, 200, 22}, QStringLiteral("代码"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kAreaWindow, 0, QStringLiteral("区域资料"), 3, 1}, window.get()));
    auto host = OpenTreePanel(0, 0, kAreaNode);
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    const auto rows = [] {
        return Lines(QStringLiteral("select 代码, 上级, 名称 from 区域 order by 代码"), {"代码", "上级", "名称"});
    };

    QString shownCode;
    auto add = std::make_unique<ModalPanels>([&](CMyLog &dialog) {
        shownCode = dialog.GetControlValue(QStringLiteral("代码"));
        dialog.SetControlValue(QStringLiteral("代码"), QStringLiteral("71"));
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("苏州"));
        ConfirmPanel(dialog);
    });
    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnAddChild();
    add.reset();
    EXPECT_EQ(shownCode, QStringLiteral("7"));
    EXPECT_EQ(rows(), (QStringList{"1/0/总部", "7/1/华东", "71/7/苏州"}));
    ASSERT_NE(tree->ItemOfKey("71"), nullptr);
    EXPECT_EQ(tree->ItemOfKey("71")->parent(), tree->ItemOfKey("7"));

    // The parent's code left as it came: no code typed.
    auto untyped = std::make_unique<ModalPanels>([](CMyLog &dialog) {
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("无锡"));
        ConfirmPanel(dialog);
    });
    boxes.clear();
    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnAddChild();
    untyped.reset();
    EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("新增记录缺少主键代码的值")))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(rows(), (QStringList{"1/0/总部", "7/1/华东", "71/7/苏州"}));
    EXPECT_EQ(tree->ItemOfKey("7")->childCount(), 1);

    // A code corrected in the edit window: the node goes on under the code
    // stored, so its delete reaches the row.
    auto recode = std::make_unique<ModalPanels>([](CMyLog &dialog) {
        dialog.SetControlValue(QStringLiteral("代码"), QStringLiteral("72"));
        ConfirmPanel(dialog);
    });
    boxes.clear();
    tree->setCurrentItem(tree->ItemOfKey("71"));
    tree->OnEditNode();
    recode.reset();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(rows(), (QStringList{"1/0/总部", "7/1/华东", "72/7/苏州"}));
    EXPECT_EQ(tree->ItemOfKey("71"), nullptr);
    ASSERT_NE(tree->ItemOfKey("72"), nullptr);
    boxes.answerWith(platform::IDYES);
    tree->setCurrentItem(tree->ItemOfKey("72"));
    tree->OnDeleteNode();
    EXPECT_EQ(rows(), (QStringList{"1/0/总部", "7/1/华东"}));
    EXPECT_EQ(tree->ItemOfKey("7")->childCount(), 0);

    // The tree loaded again while the window is open (another control asked it
    // to): the code typed goes with the node, under its parent's new item. Before,
    // the add looked at the parent's item of the tree as it was before the load,
    // which no longer existed (an invalid read under valgrind).
    auto reloaded = std::make_unique<ModalPanels>([&](CMyLog &dialog) {
        Rebuild(*host, QString());
        dialog.SetControlValue(QStringLiteral("代码"), QStringLiteral("73"));
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("南京"));
        ConfirmPanel(dialog);
    });
    boxes.clear();
    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnAddChild();
    reloaded.reset();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(rows(), (QStringList{"1/0/总部", "7/1/华东", "73/7/南京"}));
    ASSERT_NE(tree->ItemOfKey("73"), nullptr);
    EXPECT_EQ(tree->ItemOfKey("73")->parent(), tree->ItemOfKey("7"));
}

// Codes that read as the same number ('07', '7', '00' and 0) and codes with
// letters are rows of their own: each node shows under its own parent, and an edit or a delete
// reaches its own row only.
TEST_P(DataTreeTest, TextCodesKeyTheirOwnRows)
{
    exec(QStringLiteral("create table 地区(代码 varchar(10) primary key, 上级 varchar(10), 名称 varchar(40), 编码 varchar(20))"));
    exec(QStringLiteral("insert into 地区 values('1','0','总部','Z'),('07','1','华东','HD'),('7','1','华南','HN'),"
                        "('A1','07','上海','SH'),('B','7','广州','GZ'),('00','1','华北','HB'),('C','00','北京','BJ')"));
    constexpr int kAreaNode = 504;
    auto design = TreePanel(QStringLiteral("地区"), QStringLiteral("代码"), QStringLiteral("上级"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kAreaNode, 0, QStringLiteral("地区"), 2, 1}, design.get()));
    auto host = OpenTreePanel(0, 0, kAreaNode);
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Shape(tree->topLevelItem(0)),
              (QStringList{"组织机构", "  总部", "    华北", "      北京", "    华东", "      上海", "    华南",
                           "      广州"}));
    const auto rows = [] { return Lines(QStringLiteral("select 代码, 名称 from 地区 order by 代码"), {"代码", "名称"}); };

    // 华东 edited: its panel shows its own row, and only that row changes.
    QString shownName;
    auto edit = std::make_unique<ModalPanels>([&](CMyLog &dialog) {
        shownName = dialog.GetControlValue(QStringLiteral("名称"));
        dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("华东区"));
        ConfirmPanel(dialog);
    });
    tree->setCurrentItem(tree->ItemOfKey("07"));
    tree->OnEditNode();
    edit.reset();
    EXPECT_EQ(shownName, QStringLiteral("华东"));
    EXPECT_EQ(rows(), (QStringList{"00/华北", "07/华东区", "1/总部", "7/华南", "A1/上海", "B/广州", "C/北京"}));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));

    // A root query of a code shows that node.
    Rebuild(*host, QStringLiteral("select '07' as 根"));
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  华东区", "    上海"}));

    // 华东 deleted: it and 上海 go, 华南 and 广州 stay.
    tree->TreeRootKey.clear();
    Rebuild(*host, QString());
    boxes.answerWith(platform::IDYES);
    tree->setCurrentItem(tree->ItemOfKey("07"));
    tree->OnDeleteNode();
    EXPECT_EQ(rows(), (QStringList{"00/华北", "1/总部", "7/华南", "B/广州", "C/北京"}));
    EXPECT_EQ(Shape(tree->topLevelItem(0)),
              (QStringList{"组织机构", "  总部", "    华北", "      北京", "    华南", "      广州"}));
}

TEST_P(DataTreeTest, ASubtreeIsDeletedWholeOrNotAtAll)
{
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    Rebuild(*host, QStringLiteral("select 7 as 根"));
    ProtectRow11();
    const QStringList before = Departments();

    // 陆家嘴, three levels below 华东区, may not go: nothing goes, and the user is told.
    boxes.answerWith(platform::IDYES);
    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnDeleteNode();
    EXPECT_EQ(Departments(), before);
    ASSERT_EQ(boxes.count(), 2) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("您确实要删除当前节点吗?"));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("陆家嘴不能删除"))) << qPrintable(boxes.last().text);
    EXPECT_NE(tree->ItemOfKey("7"), nullptr);

    // 杭州 has nothing below it; 上海 takes 浦东 and 陆家嘴 once the row may go.
    exec(QStringLiteral("drop trigger 部门保护") + (onPostgres() ? QStringLiteral(" on 部门") : QString()));
    boxes.clear();
    tree->setCurrentItem(tree->ItemOfKey("8"));
    tree->OnDeleteNode();
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(Departments(), (QStringList{"1/0/总公司", "7/1/华东区", "9/7/杭州", "20/99/无主部门", "30/31/甲环",
                                          "31/30/乙环"}));
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  华东区", "    杭州"}));

    // A loop is deleted once round.
    Rebuild(*host, QStringLiteral("select 30 as 根"));
    tree->setCurrentItem(tree->ItemOfKey("30"));
    tree->OnDeleteNode();
    EXPECT_EQ(Departments(), (QStringList{"1/0/总公司", "7/1/华东区", "9/7/杭州", "20/99/无主部门"}));

    // No: nothing happens. The root item is no row and deletes nothing.
    boxes.answerWith(platform::IDNO);
    Rebuild(*host, QString());
    tree->setCurrentItem(tree->ItemOfKey("9"));
    tree->OnDeleteNode();
    boxes.answerWith(platform::IDYES);
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->OnDeleteNode();
    EXPECT_EQ(Departments().size(), 4);
}

TEST_P(DataTreeTest, TheMenuAndTheChangesFollowTheRights)
{
    // Opened without adding and deleting: editing stays.
    auto host = OpenTreePanel(1, 1);
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    std::unique_ptr<QMenu> menu(tree->CreateContextMenu());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral("(灰)"));
    EXPECT_EQ(entries, (QStringList{"增加子节点(灰)", "删除节点(灰)", "编辑节点"}));
    menu->popup(host->mapToGlobal(QPoint(60, 60)));
    QCoreApplication::processEvents();
    grabToPng(menu.get(), QStringLiteral("data-tree-menu-") + (onPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite")));
    menu->close();

    tree->setCurrentItem(tree->ItemOfKey("7"));
    tree->OnAddChild();
    tree->OnDeleteNode();
    EXPECT_EQ(boxes.texts(), (QStringList{"您没有增加节点的权限！", "您没有删除节点的权限！"}));
    EXPECT_EQ(Departments().size(), 9);

    // Read-only as well, by the group's control rights: no menu at all.
    ControlCommandRecord record;
    record.target = kTreeName;
    EXPECT_EQ(SendToWnd(host.get(), CMD_SET_READ_ONLY, &record), 1);
    EXPECT_EQ(tree->CreateContextMenu(), nullptr);
    boxes.clear();
    tree->OnEditNode();
    EXPECT_EQ(boxes.texts(), QStringList{"您没有修改节点的权限！"});

    // A design without its table cannot add.
    auto open = OpenTreePanel();
    CTreeCtrlCh *other = Tree(*open);
    other->DataListName.clear();
    boxes.clear();
    other->setCurrentItem(other->ItemOfKey("7"));
    other->OnAddChild();
    EXPECT_EQ(boxes.texts(), QStringList{"树结构的数据源或主键字段不能为空"});
}

TEST_P(DataTreeTest, TheGroupsControlRightsReachTheTree)
{
    // The clerk's group may open the panel, but not add or delete in its tree.
    CMainFrame mainFrame;
    MenuNodeItem node;
    node.ID = kTreeNode;
    node.NodeType = 2;
    node.NodeName = QStringLiteral("组织机构");
    node.NodeShow = 1;
    node.CtrlSet = QStringLiteral("<Data><CTRL Name=\"部门树\" NoAdd=\"1\" NoDelete=\"1\"/></Data>");
    mainFrame.NodeList = {node};
    SetMainWindow(mainFrame.hwnd());
    auto host = OpenTreePanel();
    CTreeCtrlCh *tree = Tree(*host);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->NoAdd, 1);
    EXPECT_EQ(tree->NoDelete, 1);
    EXPECT_EQ(tree->ReadOnly, 0);
    boxes.answerWith(platform::IDYES);
    tree->setCurrentItem(tree->ItemOfKey("9"));
    tree->OnDeleteNode();
    EXPECT_EQ(boxes.texts(), QStringList{"您没有删除节点的权限！"});
    EXPECT_EQ(Departments().size(), 9);
    host.reset();
    SetMainWindow(0);
}

TEST(TreeMessageTest, ParametersAreFilledFromTheSelectedNode)
{
    const TreeMessageColumns columns{QStringLiteral("ID"), QStringLiteral("ParentID"), QStringLiteral("Name"),
                                     QStringLiteral("Code")};
    const TreeNodeRecord node{QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("上海"), QString()};
    const TreeNodeRecord marked{QStringLiteral("9"), QStringLiteral("7"), QStringLiteral("O'B&<C>;x=1"), QString()};
    const struct {
        const char *parameter;
        const TreeNodeRecord *node;
        bool sent;
        const char *value;
        int code = CMD_SET_VALUE;
    } cases[] = {
        {"", &node, false, ""},
        {"plain", &node, true, "plain"},
        {"?id", &node, true, "8"},
        {"?PARENTID-?name", &node, true, "7-上海"},
        {"?code", &node, false, ""},       // an empty extra stays
        {"?Owner", &node, false, ""},      // not a column of the tree
        {"?ID", nullptr, true, ""},        // the root item: key and parent empty
        {"?Name", nullptr, false, ""},
        {"select * from t where Name='?Name' and ID=?ID", &node, true,
         "select * from t where Name='上海' and ID=8"},
        {"select * from t where ID=?Name", &node, false, ""}, // a text cannot stand outside a literal
        {"?IDX", &node, false, ""},                           // whole words only
        // The value is written as the receiver reads the parameter: escaped in a
        // document wherever it begins, whole in a list, a literal in a condition.
        {"?Name", &marked, true, "O'B&<C>;x=1"},
        {"\r\n <Contents><ITEM KEY=\"名\">?Name</ITEM></Contents>", &marked, true,
         "\r\n <Contents><ITEM KEY=\"名\">O&apos;B&amp;&lt;C&gt;;x=1</ITEM></Contents>"},
        {"Name like '%?Name%'", &marked, true, "Name like '%O''B&<C>;x=1%'", CMD_FUZZY_FILTER},
        {"ID=?Name", &marked, false, "", CMD_FUZZY_FILTER},
    };
    for (const auto &c : cases) {
        QString value;
        EXPECT_EQ(FillTreeMessage(QString::fromUtf8(c.parameter), c.code, columns, c.node, &value), c.sent)
            << c.parameter;
        if (c.sent) {
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.parameter;
        }
    }
    QString opened;
    ASSERT_TRUE(FillTreeMessage(QStringLiteral("16@城市=?Name"), CMD_OPEN_WINDOW, columns, &marked, &opened));
    EXPECT_EQ(opened, QStringLiteral("16@城市=") + WholeListValue(marked.Text));
    const auto messages = ReadTreeMessages(QStringLiteral(
        "<Contents><ITEM ACCEPT=\"a\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?ID\">cond</ITEM><ITEM ACCEPT=\"b\"/></Contents>"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].Target, QStringLiteral("a"));
    EXPECT_EQ(messages[0].Code, 22);
    EXPECT_EQ(messages[1].Parameter, QString());
    EXPECT_TRUE(ReadTreeMessages(QStringLiteral("<broken")).isEmpty());
}

} // namespace
} // namespace vesk::test
