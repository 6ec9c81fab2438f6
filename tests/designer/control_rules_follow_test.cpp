// A control's rules (TheTrigger, SQLCal, WorkFlow, Msg) and every group's rights
// on it (UserFuction.CtrlSet) are stored under its name and follow it with the
// save that stores the design: renamed in the property dialogs (grid, a grid on a
// tab page, tree, edit, the panel itself), they move to the new name, a
// calculation's receiving control too; deleted, they go; converted into another
// kind, they stay; a new control given a freed default name starts without them.
// Until the save, the stored design and its rules stay as they were. They are
// moved against the design stored when the save lands: a save sent again after
// its reply was lost, or from a window opened before another one saved, moves
// nothing twice. Both engines.
#include "grid_settings_fixture.h"

#include "designer/editors/sql_cal_dlg.h"
#include "designer/editors/trigger_dlg.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/panel_property.h"
#include "designer/properties/tab_ctrl_property.h"
#include "designer/properties/tree_property.h"

#include "controls/cool_tab_ctrl.h"
#include "grid/grid_design.h"
#include "runtime/control_type_code.h"

#include "core/control_renames.h"
#include "core/control_rights_document.h"
#include "core/request_command.h"
#include "core/sql_literal.h"

#include <QTreeWidget>

namespace vesk::test {
namespace {

constexpr int kOtherNode = 999;

class ControlRulesFollowTest : public GridSettingsTest {
protected:
    // The names the rules and rights are seeded under: the panel's and its
    // controls'.
    static QStringList SeededNames()
    {
        return {QStringLiteral("货品"), QStringLiteral("Grid0"), QStringLiteral("Tree0"), QStringLiteral("Edit0"),
                QStringLiteral("页表")};
    }

    // The goods panel with a grid, a tree, an edit and a tab control whose first
    // page holds a grid; one rule of each table and both groups' rights stored
    // under each name, and a rule of another panel under a name of this one.
    CDlgView &OpenSeeded()
    {
        auto root = PanelDesign(QSize(700, 520), QStringLiteral("货品录入"), QStringLiteral("货品"), 2);
        root->Str3 = QStringLiteral("select * from 货品 where ID=1");
        root->Str4 = QStringLiteral("货品");
        root->Str5 = QStringLiteral("ID");
        const auto grid = [](CDlgFile &parent, const QRect &rect, const QString &name) {
            CDlgFile &record = AddControl(parent, CONTROL_GRID, rect, name, QStringLiteral("select ID,品名,数量 from 货品"));
            record.String(3) = QStringLiteral("货品");
            record.String(4) = QStringLiteral("ID");
        };
        grid(*root, {10, 40, 300, 150}, QStringLiteral("Grid0"));
        AddControl(*root, CONTROL_TREE, {320, 40, 150, 150}, QStringLiteral("Tree0"));
        AddControl(*root, CONTROL_EDIT, {480, 40, 100, 22}, QStringLiteral("Edit0"));
        CDlgFile &tabs = AddControl(*root, CONTROL_TABCTRL, {10, 220, 400, 250}, QStringLiteral("TabCtrl0"));
        grid(AddControl(tabs, CONTROL_TABPAGE, {}, QStringLiteral("明细页"), QStringLiteral("TAG1")), {5, 5, 300, 150},
             QStringLiteral("页表"));
        AddControl(tabs, CONTROL_TABPAGE, {}, QStringLiteral("其他"), QStringLiteral("TAG2"));
        Store(kGoodsNode, *root);

        for (const QString &name : SeededNames()) {
            const QString values = QStringLiteral("%1,%2").arg(kGoodsNode).arg(SqlQuoted(name));
            exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(%1,%2,1,'select 1')")
                     .arg(values, SqlQuoted(QStringLiteral("旧") + name)));
            // Each calculation writes into its own control's row.
            exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command,Result,Shift) "
                                "values(%1,'c',5,'select 1',%2,'a=b')")
                     .arg(values, SqlQuoted(name)));
            exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(%1,6,1,'select 1','')")
                     .arg(values));
            exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(%1,6,'电话','m')").arg(values));
        }
        exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(%1,'Grid0','别的',1,'select 1')")
                 .arg(kOtherNode));
        // Group 01 may only read each of them, group 02 does not see them.
        for (const char *level : {"01", "02"}) {
            ControlRightsArray rights;
            for (const QString &name : SeededNames()) {
                ControlRightsItem item;
                item.Name = name;
                (QLatin1String(level) == QLatin1String("01") ? item.ReadOnly : item.Hide) = 1;
                rights.Add(item);
            }
            exec(QStringLiteral("insert into UserFuction(ID,GroupName,GroupLevel,NodeType,CtrlSet) values(%1,'组%2','%2',2,%3)")
                     .arg(kGoodsNode)
                     .arg(QLatin1String(level), SqlQuoted(WriteControlRights(rights))));
        }
        return *Open(kGoodsNode)->GetActiveView();
    }

    // The panel's rules under the name, one count per table: "1111" for the seeded.
    QString Rules(const QString &name)
    {
        QString counts;
        for (const char *table : {"TheTrigger", "SQLCal", "WorkFlow", "Msg"})
            counts += Scalar(QStringLiteral("select count(*) from %1 where ID=%2 and CtrlName=%3")
                                 .arg(QLatin1String(table))
                                 .arg(kGoodsNode)
                                 .arg(SqlQuoted(name)));
        return counts;
    }

    QString Scalar(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows)) << qPrintable(sql);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().begin().value();
    }

    // A group's rights on the panel's controls: "name:flags" with the read-only
    // and hide flags.
    QStringList Rights(const char *level)
    {
        ControlRightsArray rights;
        EXPECT_TRUE(ReadControlRights(
            Scalar(QStringLiteral("select CtrlSet from UserFuction where ID=%1 and GroupLevel='%2'")
                       .arg(kGoodsNode)
                       .arg(QLatin1String(level))),
            &rights));
        QStringList out;
        for (qsizetype i = 0; i < rights.GetSize(); ++i)
            out << QStringLiteral("%1:%2%3").arg(rights[i].Name).arg(rights[i].ReadOnly).arg(rights[i].Hide);
        return out;
    }

    // The grid sheet on a grid picked on the canvas: the triggers it lists for the
    // grid, then its name changed and "确定".
    void RenameGrid(CDlgView &view, const QString &from, const QString &to, const QStringList &triggers)
    {
        WhenModal<CGridPropertySet> user([&](CGridPropertySet &sheet) {
            QStringList listed;
            QTreeWidget *list = sheet.FindPage<CGridCalSet>()->Triggers->List();
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                listed << list->topLevelItem(row)->text(1);
            EXPECT_EQ(listed, triggers) << qPrintable(from);
            sheet.FindPage<CGridBaseSet>()->NameEdit->setText(to);
            boxes.clear();
            sheet.OkButton()->click();
            EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);
            if (sheet.isVisible())
                sheet.reject();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(view, from));
        ASSERT_EQ(user.Met(), 1);
    }

    // A property dialog of class D on the control (the panel for an empty name):
    // its name edit set to `to`, then "确定".
    template <class D>
    void RenameIn(CDlgView &view, const QString &from, const QString &to)
    {
        WhenModal<D> user([&](D &dialog) {
            dialog.NameEdit->setText(to);
            dialog.OkButton()->click();
            if (dialog.isVisible())
                dialog.reject();
        });
        if (from.isEmpty()) {
            Click(view, QPoint(650, 500));
            ASSERT_EQ(view.Selected.data(), view.Panel.data());
            view.OnCommand(ID_CONTROL_PROPERTIES);
        } else {
            ASSERT_NO_FATAL_FAILURE(OpenProperties(view, from));
        }
        ASSERT_EQ(user.Met(), 1);
    }

    void Save(CDlgView &view)
    {
        boxes.clear();
        ASSERT_TRUE(view.OnSaveDesign());
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    }

    // A grid of the grid tool placed at a point of the panel: its name.
    QString PlaceGrid(CDlgView &view, const QPoint &at)
    {
        dynamic_cast<CDlgFrame *>(view.window())->CommandAction(ID_TOOL_GRID)->trigger();
        const qsizetype before = view.Controls.GetSize();
        Click(view, at);
        EXPECT_EQ(view.Controls.GetSize(), before + 1);
        return view.Controls.GetSize() > before ? view.Controls[view.Controls.GetSize() - 1].Name : QString();
    }

    // The triggers the grid sheet lists for a grid of the canvas.
    static QStringList ListedTriggers(CDlgView &view, const QString &grid)
    {
        auto sheet = Sheet(view, Grid(view, grid));
        QStringList listed;
        QTreeWidget *list = sheet->FindPage<CGridCalSet>()->Triggers->List();
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            listed << list->topLevelItem(row)->text(1);
        sheet->CancelButton()->click();
        return listed;
    }
};

TEST_P(ControlRulesFollowTest, RenamedControlsTakeTheirRulesAndRightsAlongWithTheSave)
{
    CDlgView &view = OpenSeeded();
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("Grid0"), QStringLiteral("货品表"), {QStringLiteral("旧Grid0")}));
    // Until the save the grid's rules stay under the stored name, and its sheet
    // still lists them.
    ASSERT_NO_FATAL_FAILURE(
        RenameGrid(view, QStringLiteral("货品表"), QStringLiteral("货品表"), {QStringLiteral("旧Grid0")}));
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("页表"), QStringLiteral("明细表"), {QStringLiteral("旧页表")}));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CTreeProperty>(view, QStringLiteral("Tree0"), QStringLiteral("部门树")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, QStringLiteral("Edit0"), QStringLiteral("数量")));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CDlgProperty>(view, QString(), QStringLiteral("货品单")));
    for (const QString &name : SeededNames())
        EXPECT_EQ(Rules(name), QStringLiteral("1111")) << qPrintable(name);

    ASSERT_NO_FATAL_FAILURE(Save(view));
    const QStringList renamed = {QStringLiteral("货品单"), QStringLiteral("货品表"), QStringLiteral("部门树"),
                                 QStringLiteral("数量"), QStringLiteral("明细表")};
    for (int i = 0; i < renamed.size(); ++i) {
        SCOPED_TRACE(qPrintable(renamed[i]));
        EXPECT_EQ(Rules(SeededNames()[i]), QStringLiteral("0000"));
        EXPECT_EQ(Rules(renamed[i]), QStringLiteral("1111"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select Name from TheTrigger where ID=%1 and CtrlName='部门树'").arg(kGoodsNode)),
              QStringLiteral("旧Tree0"));
    // A calculation still writes into the row of the control that owns it.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQLCal where ID=%1 and CtrlName=Result").arg(kGoodsNode)),
              QStringLiteral("5"));
    EXPECT_EQ(Scalar(QStringLiteral("select Result from SQLCal where ID=%1 and CtrlName='货品表'").arg(kGoodsNode)),
              QStringLiteral("货品表"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TheTrigger where ID=%1 and CtrlName='Grid0'").arg(kOtherNode)),
              QStringLiteral("1"));
    // The groups keep their rights on the same controls, now by their new names.
    EXPECT_EQ(Rights("01"), (QStringList{"货品单:10", "货品表:10", "部门树:10", "数量:10", "明细表:10"}));
    EXPECT_EQ(Rights("02"), (QStringList{"货品单:01", "货品表:01", "部门树:01", "数量:01", "明细表:01"}));

    // Reopened, the sheet lists the grid's rules under its new name; saving
    // again unchanged moves nothing.
    CDlgView &again = *Open(kGoodsNode)->GetActiveView();
    EXPECT_EQ(ListedTriggers(again, QStringLiteral("货品表")), QStringList{QStringLiteral("旧Grid0")});
    auto recording = RecordRequests();
    ASSERT_NO_FATAL_FAILURE(Save(again));
    ASSERT_FALSE(recording->requests.empty());
    DesignRenames sent;
    ASSERT_TRUE(DesignRenames::FromDocument(recording->requests.front()->Text14, &sent));
    ASSERT_EQ(sent.Sets.size(), 1);
    EXPECT_TRUE(sent.Sets.first().Renames.IsEmpty());
    EXPECT_EQ(Rules(QStringLiteral("货品表")), QStringLiteral("1111"));
}

TEST_P(ControlRulesFollowTest, DeletedControlsTakeThemAwayConvertedOnesKeepThemAndAFreedNameStartsWithout)
{
    CDlgView &view = OpenSeeded();
    // The grid deleted, the tree turned into an edit and the edit into a
    // drop-down under their names, the tab page with its grid removed.
    boxes.answerWith(platform::IDYES);
    Click(view, view.CanvasRect(Control(view, QStringLiteral("Grid0"))).center());
    view.OnCommand(ID_DELETE_SELECTED);
    ASSERT_EQ(Control(view, QStringLiteral("Grid0")), nullptr);
    QTest::keyPress(view.Overlay(), Qt::Key_Control);
    Click(view, view.CanvasRect(Control(view, QStringLiteral("Tree0"))).center());
    QTest::keyRelease(view.Overlay(), Qt::Key_Control);
    view.ConvertControls(CONTROL_EDIT);
    ASSERT_EQ(GetControlTypeCode(Control(view, QStringLiteral("Tree0"))), CONTROL_EDIT);
    Click(view, QPoint(650, 500));
    QTest::keyPress(view.Overlay(), Qt::Key_Control);
    Click(view, view.CanvasRect(Control(view, QStringLiteral("Edit0"))).center());
    QTest::keyRelease(view.Overlay(), Qt::Key_Control);
    view.ConvertControls(CONTROL_DROPDOWN);
    ASSERT_EQ(GetControlTypeCode(Control(view, QStringLiteral("Edit0"))), CONTROL_DROPDOWN);
    auto *tabs = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("TabCtrl0")));
    ASSERT_NE(tabs, nullptr);
    tabs->DeletePage(QStringLiteral("明细页"));
    view.RebuildControlList();
    // A new grid takes the freed default name; it lists none of the old grid's
    // triggers, and the one given to it is its own.
    ASSERT_EQ(PlaceGrid(view, QPoint(450, 300)), QStringLiteral("Grid0"));
    EXPECT_EQ(ListedTriggers(view, QStringLiteral("Grid0")), QStringList());
    {
        WhenModal<CTriggerDlg> trigger([](CTriggerDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("新的"));
            dialog.Moments->setCurrentIndex(4);
            dialog.StatementEdit->setPlainText(QStringLiteral("select 2"));
            dialog.OkButton()->click();
        });
        auto sheet = Sheet(view, Grid(view, QStringLiteral("Grid0")));
        sheet->FindPage<CGridCalSet>()->Triggers->AddButton()->click();
        EXPECT_EQ(trigger.Met(), 1);
        sheet->CancelButton()->click();
    }
    EXPECT_EQ(ListedTriggers(view, QStringLiteral("Grid0")), QStringList{QStringLiteral("新的")});
    // Nothing stored changes before the save.
    for (const QString &name : SeededNames())
        EXPECT_EQ(Rules(name), QStringLiteral("1111")) << qPrintable(name);

    ASSERT_NO_FATAL_FAILURE(Save(view));
    EXPECT_EQ(Rules(QStringLiteral("Grid0")), QStringLiteral("1000"));
    EXPECT_EQ(Scalar(QStringLiteral("select Name from TheTrigger where ID=%1 and CtrlName='Grid0'").arg(kGoodsNode)),
              QStringLiteral("新的"));
    EXPECT_EQ(Rules(QStringLiteral("Tree0")), QStringLiteral("1111"));
    EXPECT_EQ(Rules(QStringLiteral("页表")), QStringLiteral("0000"));
    EXPECT_EQ(Rules(QStringLiteral("货品")), QStringLiteral("1111"));
    EXPECT_EQ(Rules(QStringLiteral("Edit0")), QStringLiteral("1111"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from TheTrigger where ID=%1").arg(kOtherNode)), QStringLiteral("1"));
    // No group keeps rights on a control that went, nor passes them to the new
    // one; a converted control keeps them: the edit read-only for one group and
    // hidden from the other is so as a drop-down.
    EXPECT_EQ(Rights("01"), (QStringList{"货品:10", "Tree0:10", "Edit0:10"}));
    EXPECT_EQ(Rights("02"), (QStringList{"货品:01", "Tree0:01", "Edit0:01"}));

    // The new grid deleted and saved: a grid placed after that takes the name
    // once more, and nothing with it.
    boxes.answerWith(platform::IDYES);
    Click(view, QPoint(650, 500)); // the picks of the conversion let go
    Click(view, view.CanvasRect(Control(view, QStringLiteral("Grid0"))).center());
    ASSERT_EQ(view.Selected.data(), Control(view, QStringLiteral("Grid0")));
    view.OnCommand(ID_DELETE_SELECTED);
    ASSERT_EQ(Control(view, QStringLiteral("Grid0")), nullptr);
    ASSERT_NO_FATAL_FAILURE(Save(view));
    EXPECT_EQ(Rules(QStringLiteral("Grid0")), QStringLiteral("0000"));
    ASSERT_EQ(PlaceGrid(view, QPoint(450, 300)), QStringLiteral("Grid0"));
    EXPECT_EQ(ListedTriggers(view, QStringLiteral("Grid0")), QStringList());
}

// Two grids trade names; a calculation given to one of them before the save,
// writing into its own row, still does after it: the receiving control is
// stored under the name its rules stand under and moves with them.
TEST_P(ControlRulesFollowTest, ACalculationGivenBeforeTheSaveKeepsTheControlItWritesInto)
{
    CDlgView &view = OpenSeeded();
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("Grid0"), QStringLiteral("临时"), {QStringLiteral("旧Grid0")}));
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("页表"), QStringLiteral("Grid0"), {QStringLiteral("旧页表")}));
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("临时"), QStringLiteral("页表"), {QStringLiteral("旧Grid0")}));
    {
        WhenModal<CSqlCalDlg> user([&](CSqlCalDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("新算"));
            dialog.StatementEdit->setPlainText(QStringLiteral("select 1 as 小计"));
            Choose(dialog.Moments, QStringLiteral("保存后"));
            Choose(dialog.Results, QStringLiteral("页表"));
            dialog.Fields->SetItemText(0, 1, QStringLiteral("小计"));
            dialog.OkButton()->click();
        });
        auto sheet = Sheet(view, Grid(view, QStringLiteral("页表")));
        sheet->FindPage<CGridCalSet>()->Calculations->AddButton()->click();
        EXPECT_EQ(user.Met(), 1);
        sheet->CancelButton()->click();
    }
    ASSERT_NO_FATAL_FAILURE(Save(view));
    EXPECT_EQ(Scalar(QStringLiteral("select CtrlName from SQLCal where ID=%1 and Name='新算'").arg(kGoodsNode)),
              QStringLiteral("页表"));
    EXPECT_EQ(Scalar(QStringLiteral("select Result from SQLCal where ID=%1 and Name='新算'").arg(kGoodsNode)),
              QStringLiteral("页表"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQLCal where ID=%1 and CtrlName=Result").arg(kGoodsNode)),
              QStringLiteral("6"));
    EXPECT_EQ(Rights("01"), (QStringList{"货品:10", "页表:10", "Tree0:10", "Edit0:10", "Grid0:10"}));
}

// A record of the stored design by its name, at any depth.
const CDlgFile *StoredRecord(const CDlgFile &record, const QString &name)
{
    if (record.Name == name)
        return &record;
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i)
        if (const CDlgFile *child = record.Child(i))
            if (const CDlgFile *found = StoredRecord(*child, name))
                return found;
    return nullptr;
}

// The design's own references by name (the panel's bound detail grids, a grid's
// master and its record count and page controls) follow a rename; with a
// deletion they go, so that a control placed later under the freed name, or a
// tab page's grid gone with its page, is referred to by nothing.
TEST_P(ControlRulesFollowTest, TheDesignsOwnReferencesFollowARenameAndGoWithADeletion)
{
    CDlgView &view = OpenSeeded();
    view.Panel->ChildTable = QStringLiteral("页表;Grid0");
    Grid(view, QStringLiteral("页表"))->MastDataName = QStringLiteral("Grid0");
    Grid(view, QStringLiteral("页表"))->RecordCountName = QStringLiteral("Edit0");
    Grid(view, QStringLiteral("Grid0"))->CurPageName = QStringLiteral("Edit0");
    for (const QString &name : {QStringLiteral("页表"), QStringLiteral("Grid0")}) {
        CDlgFile *record = view.Designs.RecordOf(Grid(view, name));
        ASSERT_NE(record, nullptr);
        WriteGridDesign(*Grid(view, name), *record);
    }
    ASSERT_NO_FATAL_FAILURE(Save(view));

    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("页表"), QStringLiteral("明细表"), {QStringLiteral("旧页表")}));
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(view, QStringLiteral("Edit0"), QStringLiteral("数量")));
    ASSERT_NO_FATAL_FAILURE(Save(view));
    {
        const std::unique_ptr<CDlgFile> stored = StoredDesign(kGoodsNode);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Str9, QStringLiteral("明细表;Grid0"));
        const CDlgFile *detail = StoredRecord(*stored, QStringLiteral("明细表"));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->Str15, QStringLiteral("Grid0"));
        EXPECT_EQ(detail->Str12, QStringLiteral("数量"));
        const CDlgFile *master = StoredRecord(*stored, QStringLiteral("Grid0"));
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->Str14, QStringLiteral("数量"));
    }

    // The master deleted and a new grid placed under its freed name.
    boxes.answerWith(platform::IDYES);
    Click(view, view.CanvasRect(Control(view, QStringLiteral("Grid0"))).center());
    view.OnCommand(ID_DELETE_SELECTED);
    ASSERT_EQ(Control(view, QStringLiteral("Grid0")), nullptr);
    ASSERT_EQ(PlaceGrid(view, QPoint(450, 300)), QStringLiteral("Grid0"));
    ASSERT_NO_FATAL_FAILURE(Save(view));
    {
        const std::unique_ptr<CDlgFile> stored = StoredDesign(kGoodsNode);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Str9, QStringLiteral("明细表"));
        const CDlgFile *detail = StoredRecord(*stored, QStringLiteral("明细表"));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->Str15, QString());
        EXPECT_EQ(detail->Str12, QStringLiteral("数量"));
    }

    // The tab page removed with its grid in the tab control's dialog: the panel
    // binds no detail grid.
    auto *tabs = dynamic_cast<CCoolTabCtrl *>(Control(view, QStringLiteral("TabCtrl0")));
    ASSERT_NE(tabs, nullptr);
    {
        WhenModal<CTabCtrlProperty> dialog([](CTabCtrlProperty &properties) {
            properties.Pages->setCurrentItem(properties.Pages->topLevelItem(0));
            properties.DeleteButton->click();
            properties.CancelButton()->click();
        });
        OpenTabCtrlProperty(view, tabs);
        EXPECT_EQ(dialog.Met(), 1);
    }
    ASSERT_EQ(Control(view, QStringLiteral("明细表")), nullptr);
    ASSERT_NO_FATAL_FAILURE(Save(view));
    const std::unique_ptr<CDlgFile> stored = StoredDesign(kGoodsNode);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Str9, QString());
}

// The executor stores what it is given and its reply never arrives: the designer
// hears nothing back from the saves the test picks.
class LostReplies : public LocalRequestExecutor {
public:
    explicit LostReplies(std::shared_ptr<LocalRequestExecutor> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) override
    {
        std::unique_ptr<CGetData> reply = inner_->ExecuteLocalRequest(request);
        if (lose > 0 && request.TableName.compare(QLatin1String("MODEL"), Qt::CaseInsensitive) == 0
            && request.Command == RequestCommand::UpdateRow) {
            --lose;
            stored += reply && reply->Status == 1 ? 1 : 0;
            auto lost = std::make_unique<CGetData>();
            lost->Status = 0;
            return lost;
        }
        return reply;
    }
    int lose = 0;
    int stored = 0;

private:
    std::shared_ptr<LocalRequestExecutor> inner_;
};

TEST_P(ControlRulesFollowTest, ASaveSentAgainAfterItsReplyWasLostMovesNothingTwice)
{
    CDlgView &view = OpenSeeded();
    // The tree deleted and the grid given its name: its rows go, the grid's
    // take the name. A new grid takes the grid's freed name and a trigger.
    boxes.answerWith(platform::IDYES);
    Click(view, view.CanvasRect(Control(view, QStringLiteral("Tree0"))).center());
    view.OnCommand(ID_DELETE_SELECTED);
    ASSERT_EQ(Control(view, QStringLiteral("Tree0")), nullptr);
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("Grid0"), QStringLiteral("Tree0"), {QStringLiteral("旧Grid0")}));
    ASSERT_EQ(PlaceGrid(view, QPoint(450, 300)), QStringLiteral("Grid0"));
    {
        WhenModal<CTriggerDlg> trigger([](CTriggerDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("新的"));
            dialog.Moments->setCurrentIndex(4);
            dialog.StatementEdit->setPlainText(QStringLiteral("select 2"));
            dialog.OkButton()->click();
        });
        auto sheet = Sheet(view, Grid(view, QStringLiteral("Grid0")));
        sheet->FindPage<CGridCalSet>()->Triggers->AddButton()->click();
        EXPECT_EQ(trigger.Met(), 1);
        sheet->CancelButton()->click();
    }

    auto losing = std::make_shared<LostReplies>(service);
    SetLocalExecutor(losing);
    const auto expectMoved = [&] {
        EXPECT_EQ(Scalar(QStringLiteral("select Name from TheTrigger where ID=%1 and CtrlName='Tree0'").arg(kGoodsNode)),
                  QStringLiteral("旧Grid0"));
        EXPECT_EQ(Rules(QStringLiteral("Tree0")), QStringLiteral("1111"));
        EXPECT_EQ(Scalar(QStringLiteral("select Name from TheTrigger where ID=%1 and CtrlName='Grid0'").arg(kGoodsNode)),
                  QStringLiteral("新的"));
        EXPECT_EQ(Rules(QStringLiteral("Grid0")), QStringLiteral("1000"));
        EXPECT_EQ(Rights("01"), (QStringList{"货品:10", "Tree0:10", "Edit0:10", "页表:10"}));
    };
    // Twice the design is stored and the designer hears nothing: it says so.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        losing->lose = 1;
        boxes.clear();
        EXPECT_FALSE(view.OnSaveDesign());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存新数据失败")});
        EXPECT_EQ(losing->stored, attempt + 1);
        expectMoved();
    }
    // Sent once more, it is answered; the rules and rights stay where the first
    // sending put them, and the next save starts from there.
    ASSERT_NO_FATAL_FAILURE(Save(view));
    expectMoved();
    ASSERT_NO_FATAL_FAILURE(RenameGrid(view, QStringLiteral("Tree0"), QStringLiteral("货品表"), {QStringLiteral("旧Grid0")}));
    ASSERT_NO_FATAL_FAILURE(Save(view));
    EXPECT_EQ(Rules(QStringLiteral("货品表")), QStringLiteral("1111"));
    EXPECT_EQ(Rules(QStringLiteral("Tree0")), QStringLiteral("0000"));
    EXPECT_EQ(Rights("01"), (QStringList{"货品:10", "货品表:10", "Edit0:10", "页表:10"}));
}

TEST_P(ControlRulesFollowTest, AWindowOpenedBeforeAnotherSavedCannotStoreItsOlderNames)
{
    CDlgView &first = OpenSeeded();
    CDlgView &second = *Open(kGoodsNode)->GetActiveView();
    ASSERT_NE(&first, &second);
    ASSERT_NO_FATAL_FAILURE(RenameGrid(first, QStringLiteral("Grid0"), QStringLiteral("货品表"), {QStringLiteral("旧Grid0")}));
    ASSERT_NO_FATAL_FAILURE(Save(first));
    const QByteArray stored = StoredBytes(kGoodsNode);
    EXPECT_EQ(Rules(QStringLiteral("货品表")), QStringLiteral("1111"));

    // The second window, opened on the design before the rename, saves a change
    // of its own: the stored design it would replace is not the one it read, and
    // its grid would bear the old name without its rules. It is refused, said so.
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(second, QStringLiteral("Edit0"), QStringLiteral("数量")));
    boxes.clear();
    EXPECT_FALSE(second.OnSaveDesign());
    ASSERT_EQ(boxes.count(), 2) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("已在别处保存过"))) << qPrintable(boxes.texts().first());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存新数据失败"));
    EXPECT_EQ(StoredBytes(kGoodsNode), stored);
    EXPECT_EQ(Rules(QStringLiteral("货品表")), QStringLiteral("1111"));
    EXPECT_EQ(Rules(QStringLiteral("Grid0")), QStringLiteral("0000"));
    EXPECT_EQ(Rules(QStringLiteral("Edit0")), QStringLiteral("1111"));
    EXPECT_EQ(Rights("01"), (QStringList{"货品:10", "货品表:10", "Tree0:10", "Edit0:10", "页表:10"}));
    EXPECT_EQ(Rights("02"), (QStringList{"货品:01", "货品表:01", "Tree0:01", "Edit0:01", "页表:01"}));

    // Opened again, it saves on the stored design.
    CDlgView &reopened = *Open(kGoodsNode)->GetActiveView();
    ASSERT_NO_FATAL_FAILURE(RenameIn<CEditProperty>(reopened, QStringLiteral("Edit0"), QStringLiteral("数量")));
    ASSERT_NO_FATAL_FAILURE(Save(reopened));
    EXPECT_EQ(Rules(QStringLiteral("数量")), QStringLiteral("1111"));
    EXPECT_EQ(Rules(QStringLiteral("货品表")), QStringLiteral("1111"));
}

VESK_DATABASE_TEST_SUITE(ControlRulesFollowTest);

} // namespace
} // namespace vesk::test
