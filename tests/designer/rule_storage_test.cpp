// Trigger and calculation rows of a panel's controls, stored and listed by
// request; the rules of grids on removed tab pages go with the saved design.
// Both engines.
#include "designer_fixture.h"

#include "designer/properties/tab_ctrl_property.h"
#include "designer/rule_storage.h"

#include "controls/cool_tab_ctrl.h"
#include "designer/editors/designer_list.h"

#include "core/result_rows.h"
#include "shell/shell_requests.h"

#include <QTreeWidget>

namespace vesk::test {
namespace {

// Wraps every request the designer sends in a recorder, so tests can read each save's command,
// table, key and XML payload after the call.
class RuleStorageTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        // When the base setup fails fatally or skips, the recorder is left null and the test body
        // does not run.
        if (HasFatalFailure() || IsSkipped())
            return;
        recording = RecordRequests();
    }

    // A failed query is recorded as a non-fatal failure and yields whatever rows were filled,
    // possibly none.
    QList<ResultRow> Rows(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows));
        return rows;
    }

    std::shared_ptr<RecordingExecutor> recording;
};

TEST_P(RuleStorageTest, ANewRowIsInsertedAndAKeyedOneUpdated)
{
    // Key −1 asks for a new row; the pair is node id and control name, followed by the rule's
    // name, moment and SQL.
    const int key = SaveTrigger(-1, {"101", "明细"}, "", "4", "update 客户 set 余额=0 where ID=?ID");
    ASSERT_GT(key, 0);
    const CSendData &insert = *recording->requests.last();
    // The insert goes out as command 3 and the keyed update below as command 4; tests elsewhere in
    // this suite rely on these numbers to pick out inserts.
    EXPECT_EQ(insert.Command, 3);
    EXPECT_EQ(insert.TableName, QStringLiteral("TheTrigger"));
    EXPECT_EQ(insert.KeyField, QStringLiteral("AutoID"));
    EXPECT_EQ(insert.KeyValue, QStringLiteral("-1"));
    // The control name travels upper-case-keyed inside the XML payload, unescaped CJK text
    // included.
    EXPECT_TRUE(insert.XmlData.contains(QStringLiteral("<ITEM KEY=\"CTRLNAME\">明细</ITEM>"))) << qPrintable(insert.XmlData);

    // An update by key keeps the key; a name with a quote is a value like any other.
    EXPECT_EQ(SaveTrigger(key, {"101", "明细"}, "O'Brien 规则", "5", "select 1"), key);
    EXPECT_EQ(recording->requests.last()->Command, 4);
    EXPECT_EQ(recording->requests.last()->KeyValue, QString::number(key));
    // A row for another control name on the same node is new and gets a larger key than the first.
    EXPECT_GT(SaveTrigger(-1, {"101", "O'Brien"}, "", "0", "select 2"), key);
    // Same control name under another node, so the listing below must filter on the node as well
    // as the name.
    SaveTrigger(-1, {"102", "明细"}, "", "0", "select 3");

    QTreeWidget list;
    list.setColumnCount(4);
    // A stale row put in first: the single row after loading shows LoadTriggerList clears the list
    // before filling it.
    new QTreeWidgetItem(&list, QStringList{"old"});
    LoadTriggerList(&list, "101", "明细");
    ASSERT_EQ(list.topLevelItemCount(), 1);
    const QTreeWidgetItem *row = list.topLevelItem(0);
    // Columns are key, name, moment and SQL, in that order.
    EXPECT_EQ(row->text(0), QString::number(key));
    EXPECT_EQ(row->text(1), QStringLiteral("O'Brien 规则"));
    EXPECT_EQ(row->text(2), QStringLiteral("5"));
    EXPECT_EQ(row->text(3), QStringLiteral("select 1"));
    LoadTriggerList(&list, "101", "O'Brien");
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(3), QStringLiteral("select 2"));
    // A node id that is not a number lists nothing.
    LoadTriggerList(&list, "101 or 1=1", "明细");
    EXPECT_EQ(list.topLevelItemCount(), 0);

    // The calculations table, with its mixed-case columns.
    const int calc = SaveSqlCalculation(-1, {"101", "明细"}, "合计", "5", "select sum(余额) as 合计 from 客户", "合计=余额",
                                        "订单面板");
    ASSERT_GT(calc, 0);
    EXPECT_EQ(recording->requests.last()->TableName, QStringLiteral("SqlCal"));
    // The query names columns in mixed case, yet each ResultRow is read back with upper-case keys.
    const QList<ResultRow> rows = Rows(QStringLiteral("select ID,CtrlName,Name,STime,Command,Result,Shift from SQLCal"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("CTRLNAME"), QStringLiteral("明细"));
    // In SaveSqlCalculation the last argument lands in Result and the one before it in Shift.
    EXPECT_EQ(rows[0].value("RESULT"), QStringLiteral("订单面板"));
    EXPECT_EQ(rows[0].value("SHIFT"), QStringLiteral("合计=余额"));
    EXPECT_EQ(SaveSqlCalculation(calc, {"101", "明细"}, "", "6", "select 1", "a=b", "订单面板"), calc);
}

TEST_P(RuleStorageTest, MissingValuesAndFailedWritesGiveMinusOne)
{
    // Every refused save below must return −1 without sending anything, so the request count must
    // not move.
    const int sent = int(recording->requests.size());
    const struct {
        const char *label;
        std::function<int()> save;
    } refused[] = {
        {"no moment", [] { return SaveTrigger(-1, {"101", "明细"}, "n", "", "select 1"); }},
        {"no SQL", [] { return SaveTrigger(-1, {"101", "明细"}, "n", "0", ""); }},
        {"no node", [] { return SaveTrigger(-1, {"", "明细"}, "n", "0", "select 1"); }},
        {"no result", [] { return SaveSqlCalculation(-1, {"101", "明细"}, "n", "5", "select 1", "a=b", ""); }},
        {"no shift", [] { return SaveSqlCalculation(-1, {"101", "明细"}, "n", "5", "select 1", "", "r"); }},
        {"no command", [] { return SaveSqlCalculation(-1, {"101", "明细"}, "n", "5", "", "a=b", "r"); }},
    };
    for (const auto &c : refused)
        EXPECT_EQ(c.save(), -1) << c.label;
    EXPECT_EQ(recording->requests.size(), sent);

    // The recorder now fails each command-3 request; the save still sends it, which the count of
    // sent+1 shows, and reports −1.
    recording->failWhen = [](const CSendData &request) { return request.Command == 3; };
    EXPECT_EQ(SaveTrigger(-1, {"101", "明细"}, "", "0", "select 1"), -1);
    EXPECT_EQ(recording->requests.size(), sent + 1);
}

// The tab control 选项卡 has two pages, the first holding 明细; 其他表格 names no control in the design.
TEST_P(RuleStorageTest, TheRulesOfAGridOnARemovedTabPageGoWithTheSave)
{
    const auto root = PanelDesign(QSize(600, 400), QStringLiteral("订单"), QStringLiteral("订单面板"));
    CDlgFile &tabs = AddControl(*root, 13, {10, 10, 500, 300}, QStringLiteral("选项卡"));
    CDlgFile &first = AddControl(tabs, 14, {}, QStringLiteral("明细页"), QStringLiteral("TAG1"));
    AddControl(first, 8, {5, 5, 300, 200}, QStringLiteral("明细"));
    AddControl(tabs, 14, {}, QStringLiteral("其他"), QStringLiteral("TAG2"));
    Store(kCustomerNode, *root);
    ASSERT_GT(SaveTrigger(-1, {QString::number(kCustomerNode), "明细"}, "", "0", "select 1"), 0);
    ASSERT_GT(SaveSqlCalculation(-1, {QString::number(kCustomerNode), "明细"}, "", "5", "select 1", "a=b", "r"), 0);
    ASSERT_GT(SaveTrigger(-1, {QString::number(kCustomerNode), "其他表格"}, "", "0", "select 1"), 0);

    CDlgView &view = *Open(kCustomerNode)->GetActiveView();
    auto *cool = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("选项卡")));
    ASSERT_NE(cool, nullptr);
    // The page goes straight from the control, without its property dialog.
    cool->DeletePage(QStringLiteral("明细页"));
    // Nothing goes before the design is saved.
    EXPECT_EQ(Rows(QStringLiteral("select AutoID from TheTrigger")).size(), 2);
    ASSERT_TRUE(view.OnSaveDesign());
    // Only the row for 其他表格 is left; the trigger of 明细 went with the save, and so did its
    // calculation.
    EXPECT_EQ(Rows(QStringLiteral("select CtrlName from TheTrigger")).size(), 1);
    EXPECT_TRUE(Rows(QStringLiteral("select AutoID from SQLCal")).isEmpty());
    const auto stored = StoredDesign(kCustomerNode);
    ASSERT_NE(stored, nullptr);
    // The stored tab control keeps only its second page.
    EXPECT_EQ(stored->Child(0)->Children.GetSize(), 1);
}

// Pages removed in the tab control's dialog: the save deletes the rules of their
// grids (one in a group box on the page too), also when the whole tab control
// went after its page. A new grid that takes a removed grid's free name keeps
// only the rules given to it, never the removed grid's.
TEST_P(RuleStorageTest, RemovedPagesTakeTheRulesOfTheirGridsAndANewGridOfAFreedNameStartsWithoutThem)
{
    const auto root = PanelDesign(QSize(700, 500), QStringLiteral("订单"), QStringLiteral("订单面板"));
    CDlgFile &tabs = AddControl(*root, 13, {10, 10, 300, 200}, QStringLiteral("选项卡"));
    CDlgFile &first = AddControl(tabs, 14, {}, QStringLiteral("明细页"), QStringLiteral("TAG1"));
    AddControl(first, 8, {5, 5, 120, 80}, QStringLiteral("Grid0"));
    CDlgFile &box = AddControl(first, 2, {130, 5, 150, 120}, QStringLiteral("框"), QStringLiteral("框"));
    AddControl(box, 8, {5, 20, 100, 80}, QStringLiteral("框内表格"));
    AddControl(tabs, 14, {}, QStringLiteral("其他"), QStringLiteral("TAG2"));
    CDlgFile &second = AddControl(*root, 13, {350, 10, 300, 200}, QStringLiteral("卡二"));
    CDlgFile &only = AddControl(second, 14, {}, QStringLiteral("页甲"), QString());
    AddControl(only, 8, {5, 5, 120, 80}, QStringLiteral("甲表"));
    AddControl(second, 14, {}, QStringLiteral("页乙"), QString());
    Store(kCustomerNode, *root);
    const QString node = QString::number(kCustomerNode);
    // 别处 names no control of this panel and must survive the save.
    for (const char *grid : {"Grid0", "框内表格", "甲表", "别处"})
        ASSERT_GT(SaveTrigger(-1, {node, grid}, "", "0", "select 1"), 0);
    // The grid inside the group box gets a calculation too, so it holds two rules.
    ASSERT_GT(SaveSqlCalculation(-1, {node, "框内表格"}, "", "5", "select 1", "a=b", "r"), 0);
    // Counts trigger plus calculation rows stored for one control name.
    const auto rules = [this](const char *grid) {
        return Rows(QStringLiteral("select AutoID from TheTrigger where CtrlName='%1'").arg(QString::fromUtf8(grid))).size()
               + Rows(QStringLiteral("select AutoID from SQLCal where CtrlName='%1'").arg(QString::fromUtf8(grid))).size();
    };

    CDlgView &view = *Open(kCustomerNode)->GetActiveView();
    // The handler selects the first page, deletes it and leaves by the cancel button; the checks
    // after it need the page gone from the control all the same.
    const auto removeFirstPage = [&view](const QString &control) {
        auto *cool = dynamic_cast<CCoolTabCtrl *>(Control(view, control));
        ASSERT_NE(cool, nullptr);
        WhenModal<CTabCtrlProperty> dialog([](CTabCtrlProperty &properties) {
            properties.Pages->setCurrentItem(properties.Pages->topLevelItem(0));
            properties.DeleteButton->click();
            properties.CancelButton()->click();
        });
        OpenTabCtrlProperty(view, cool);
        // The dialog must have opened exactly once.
        EXPECT_EQ(dialog.Met(), 1);
        EXPECT_EQ(cool->GetPageCount(), 1);
    };
    // An ASSERT inside the lambda only returns from the lambda, so its fatal failure has to be
    // caught here to stop the test.
    ASSERT_NO_FATAL_FAILURE(removeFirstPage(QStringLiteral("选项卡")));
    ASSERT_NO_FATAL_FAILURE(removeFirstPage(QStringLiteral("卡二")));
    // The whole second tab control goes after its page.
    const QRect card = view.CanvasRect(Control(view, QStringLiteral("卡二")));
    // One pixel inside the left edge at mid-height, so the click selects 卡二 itself, as the next
    // assertion demands.
    Click(view, QPoint(card.left() + 1, card.center().y()));
    ASSERT_EQ(view.Selected.data(), Control(view, QStringLiteral("卡二")));
    // Answers the confirmation that the delete command raises.
    boxes.answerWith(platform::IDYES);
    view.OnCommand(ID_DELETE_SELECTED);
    ASSERT_EQ(Control(view, QStringLiteral("卡二")), nullptr);
    // A new grid takes the free name, and a trigger of its own.
    dynamic_cast<CDlgFrame *>(view.window())->CommandAction(ID_TOOL_GRID)->trigger();
    // The grid tool places a grid at this point; with the first page's grid gone, its name Grid0
    // is free again.
    Click(view, QPoint(400, 300));
    QWidget *newGrid = Control(view, QStringLiteral("Grid0"));
    ASSERT_NE(newGrid, nullptr);
    // Its editors store under the name the canvas keeps for it until the save.
    ASSERT_GT(SaveTrigger(-1, {node, view.RulesName(newGrid)}, "新表格的", "4", "select 2"), 0);
    // Still one row under Grid0: the removed grid's trigger, since the new grid's rule sits under
    // its interim name.
    EXPECT_EQ(rules("Grid0"), 1);
    EXPECT_EQ(rules("框内表格"), 2);

    // Cleared so that only the save's own messages are checked.
    boxes.clear();
    ASSERT_TRUE(view.OnSaveDesign());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    // One Grid0 rule again, now the new grid's: the removed grid's rule was deleted and the
    // interim name became Grid0.
    EXPECT_EQ(rules("Grid0"), 1);
    EXPECT_EQ(Rows(QStringLiteral("select Name from TheTrigger where CtrlName='Grid0'")).value(0).value(QStringLiteral("NAME")),
              QStringLiteral("新表格的"));
    EXPECT_EQ(rules("框内表格"), 0);
    // 甲表's page was removed before its whole tab control went, and its rules still go.
    EXPECT_EQ(rules("甲表"), 0);
    // A name no control of the panel bore is not the design's business.
    EXPECT_EQ(rules("别处"), 1);
}

} // namespace

VESK_DATABASE_TEST_SUITE(RuleStorageTest);

} // namespace vesk::test
