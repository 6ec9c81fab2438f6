// The grid settings sheet on a goods panel's canvas: the basic page's lists from
// the grid's columns, the sub-panels and the canvas's controls, reloaded when the
// SQL box is left after a change; the checks of "确定", every page checked before
// any writes; the SQL calculation editor and the calculation page, whose rows are
// stored at once; and the whole path from "属性设置" to the saved design, the
// reopened designer and the running panel. Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"
#include "support/qt_printers.h"

#include "designer/editors/item_list_editor.h"
#include "designer/rule_editors.h"
#include "designer/editors/sql_cal_dlg.h"
#include "designer/grid/grid_base_set.h"
#include "designer/grid/grid_cal_set.h"
#include "designer/grid/column_format_list.h"
#include "designer/grid/grid_modify_set.h"
#include "designer/grid/grid_oprate_dlg.h"
#include "designer/grid/grid_section.h"
#include "designer/grid/grid_property_set.h"

#include "controls/edit_list_ctrl.h"
#include "grid/grid_ctrl.h"

#include "runtime/my_log.h"

#include "core/request_submission.h"
#include "shell/shell_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vesk::test {
namespace {

constexpr int kGoodsNode = 120;

// A page added after the sheet's own that refuses while `refuses` is set.
class RefusingPage : public CGridSettingsPage {
public:
    bool refuses = true;
    bool CheckPage() override { return !refuses; }
};

CGridCtrl *RunningGrid(const CMyLog &panel)
{
    for (const KeyValueItem &item : panel.Controls)
        if (item.Name == QStringLiteral("货品表"))
            return dynamic_cast<CGridCtrl *>(item.Value.data());
    return nullptr;
}

void LeaveEdit(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
}

// The cells of the SQL calculation editor's field list, as "replaced=replacing".
QStringList FieldRows(const CEditListCtrl *list)
{
    QStringList rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.append(list->GetItemText(row, 0) + u'=' + list->GetItemText(row, 1));
    return rows;
}

class GridSettingsTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 货品(ID integer primary key,类别 varchar(20),品名 varchar(50),数量 integer,"
                  "单价 numeric(10,2),金额 double precision,入库日期 datetime)",
                  "create table 货品(ID integer primary key,类别 varchar(20),品名 varchar(50),数量 integer,"
                  "单价 numeric(10,2),金额 double precision,入库日期 timestamp)"));
        exec(QStringLiteral("insert into 货品 values(1,'文具','铅笔',4,2.50,0,'2024-03-01 00:00:00')"));
        exec(QStringLiteral("insert into 货品 values(2,'文具','橡皮',1,1.20,0,'2024-03-02 00:00:00')"));
        // Sub-panels of the goods panel (a nameless one among them) and one elsewhere.
        StorePanel(db, ModelNodeRow{121, kGoodsNode, QStringLiteral("货品编辑"), 3}, nullptr);
        StorePanel(db, ModelNodeRow{122, kGoodsNode, QString(), 3}, nullptr);
        StorePanel(db, ModelNodeRow{123, kGoodsNode, QStringLiteral("货品查看"), 3}, nullptr);
        StorePanel(db, ModelNodeRow{124, 999, QStringLiteral("别处"), 3}, nullptr);
    }

    // The goods panel: a master grid, a detail grid and the controls a grid's
    // companions and calculations may name.
    CDlgView &OpenGoodsPanel(const std::function<void(CDlgFile &grid)> &adjust = {})
    {
        auto root = PanelDesign(QSize(700, 520), QStringLiteral("货品录入"), QStringLiteral("货品"), 2);
        root->Str3 = QStringLiteral("select * from 货品 where ID=1");
        root->Str4 = QStringLiteral("货品");
        root->Str5 = QStringLiteral("ID");
        AddControl(*root, 1, {10, 10, 60, 22}, QStringLiteral("lbl记录"), QStringLiteral("记录"));
        AddControl(*root, 3, {80, 10, 80, 22}, QStringLiteral("记录数"));
        AddControl(*root, 6, {170, 10, 80, 22}, QStringLiteral("当前页"));
        AddControl(*root, 7, {260, 10, 120, 22}, QStringLiteral("入库日期"));
        AddControl(*root, 5, {390, 10, 80, 22}, QStringLiteral("已审核"), QStringLiteral("已审核"));
        CDlgFile &grid = AddControl(*root, 8, {10, 40, 660, 220}, QStringLiteral("货品表"),
                                    QStringLiteral("select ID,品名,数量,入库日期 from 货品"));
        grid.String(3) = QStringLiteral("货品");
        grid.String(4) = QStringLiteral("ID");
        grid.Integer(5) = 30;
        if (adjust)
            adjust(grid);
        CDlgFile &detail = AddControl(*root, 8, {10, 270, 660, 200}, QStringLiteral("明细表"),
                                      QStringLiteral("select ID,品名 from 货品"));
        detail.Integer(8) = 1; // a detail grid
        Store(kGoodsNode, *root);
        return *Open(kGoodsNode)->GetActiveView();
    }

    // The goods panel running as a user opens it, its data requested.
    static std::unique_ptr<CMyLog> RunningPanel()
    {
        auto panel = std::make_unique<CMyLog>();
        panel->SetNodeID(kGoodsNode);
        EXPECT_TRUE(panel->LoadPanel());
        panel->RequestData(true);
        panel->show();
        QCoreApplication::processEvents();
        return panel;
    }

    static QString CellOf(CGridCtrl *grid, int row, const QString &column)
    {
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            if (grid->GetHeaderText(col) == column)
                return grid->GetItemText(row, col);
        return QStringLiteral("<no column %1>").arg(column);
    }

    // "属性设置" on the goods grid with the user's part in the sheet, then "确定",
    // which must pass (a sheet left open is cancelled).
    void ConfirmInSheet(CDlgView &view, const std::function<void(CGridPropertySet &)> &act)
    {
        WhenModal<CGridPropertySet> user([&](CGridPropertySet &sheet) {
            act(sheet);
            boxes.clear();
            sheet.OkButton()->click();
            EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);
            if (sheet.isVisible())
                sheet.reject();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(view, QStringLiteral("货品表")));
        ASSERT_EQ(user.Met(), 1);
    }

    static CGridCtrl *Grid(const CDlgView &view, const QString &name)
    {
        return dynamic_cast<CGridCtrl *>(Control(view, name));
    }

    // The sheet on a grid of the canvas, shown but not run.
    static std::unique_ptr<CGridPropertySet> Sheet(CDlgView &view, CGridCtrl *grid)
    {
        auto sheet = std::make_unique<CGridPropertySet>(&view);
        sheet->Canvas = &view;
        sheet->Panel = view.Panel;
        sheet->Grid = grid;
        sheet->show();
        return sheet;
    }

    QList<ResultRow> CalculationRows(const QString &control)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(
            QStringLiteral("select * from SQLCal where ID=%1 and CtrlName='%2' order by AutoID").arg(kGoodsNode).arg(control),
            &rows));
        return rows;
    }

    // A calculation stored directly, as an earlier session left it.
    void StoreCalculation(const QString &name, const QString &shift)
    {
        exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command,Shift,Result) values(%1,'货品表','%2',"
                            "6,'select 数量*单价 as 小计,品名 as 名 from 货品 where ID=?ID','%3','货品表')")
                 .arg(kGoodsNode)
                 .arg(name, shift));
    }
};

TEST_P(GridSettingsTest, TheBasicPageOffersColumnsPanelsAndControlsAndReloadsWhenTheSqlIsLeft)
{
    CDlgView &view = OpenGoodsPanel([](CDlgFile &grid) {
        grid.String(11) = QStringLiteral("货品编辑-121"); // ParWndID
        grid.String(12) = QStringLiteral("记录数");       // RecordCountName
        grid.String(13) = QStringLiteral("已删除的控件"); // RecordPageName, gone from the canvas
        grid.String(14) = QStringLiteral("当前页");       // CurPageName
    });
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    auto sheet = Sheet(view, grid);
    ASSERT_EQ(sheet->Tabs->count(), 4);
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(sheet->Tabs->tabText(tab), (QStringList{"基本设置", "主从显示", "相关计算", "增删改"}[tab]));
    auto *page = sheet->FindPage<CGridBaseSet>();
    ASSERT_NE(page, nullptr);

    // Whole numbers only may key the rows; a date column may not.
    EXPECT_EQ(Entries(page->Keys), (QStringList{"", "ID", "数量"}));
    EXPECT_EQ(page->Keys->currentText(), QStringLiteral("ID"));
    // The panels under the designed node with a name; the stored one chosen.
    for (QComboBox *windows : {page->EditWindows, page->AddWindows, page->ParameterWindows, page->ViewWindows})
        EXPECT_EQ(Entries(windows), (QStringList{"", "货品编辑-121", "货品查看-123"}));
    EXPECT_EQ(page->ParameterWindows->currentText(), QStringLiteral("货品编辑-121"));
    EXPECT_EQ(page->EditWindows->currentIndex(), 0); // nothing stored: the empty entry
    // Static texts and edits count records and pages, drop-downs show the page.
    EXPECT_EQ(Entries(page->RecordCountControls), (QStringList{"", "lbl记录", "记录数"}));
    EXPECT_EQ(Entries(page->CurrentPageControls), (QStringList{"", "当前页"}));
    EXPECT_EQ(page->RecordCountControls->currentText(), QStringLiteral("记录数"));
    EXPECT_EQ(page->PageCountControls->currentIndex(), -1);
    EXPECT_EQ(page->ParamSources->currentIndex(), 0);
    grabToPng(sheet.get(), Png("grid-settings-basic"));

    // A typed statement counts only once the box is left.
    page->SqlEdit->setPlainText(QStringLiteral("select 数量 as 件数,品名 from 货品 where 类别='?类别'"));
    EXPECT_EQ(Entries(page->Keys), (QStringList{"", "ID", "数量"}));
    LeaveEdit(page->SqlEdit);
    EXPECT_EQ(Entries(page->Keys), (QStringList{"", "件数"}));
    EXPECT_EQ(page->Keys->currentIndex(), -1); // the stored key is gone

    // Refused: no key; the grid keeps everything.
    page->ParameterWindows->setCurrentIndex(1);
    sheet->OkButton()->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("主键字段不能为空"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(grid->SQLText, QStringLiteral("select ID,品名,数量,入库日期 from 货品"));

    // Chosen: written, the vanished companion left as stored.
    boxes.clear();
    Choose(page->Keys, QStringLiteral("件数"));
    sheet->OkButton()->click();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(grid->SQLText, QStringLiteral("select 数量 as 件数,品名 from 货品 where 类别='?类别'"));
    EXPECT_EQ(grid->DataKeyField, QStringLiteral("件数"));
    EXPECT_EQ(grid->RecordPageName, QStringLiteral("已删除的控件"));
    EXPECT_EQ(grid->RecordCountName, QStringLiteral("记录数"));
}

TEST_P(GridSettingsTest, ConfirmingChecksEveryPageBeforeAnyIsWritten)
{
    CDlgView &view = OpenGoodsPanel();
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    auto sheet = Sheet(view, grid);
    auto *page = sheet->FindPage<CGridBaseSet>();
    ASSERT_NE(page, nullptr);
    const auto unchanged = [&] {
        EXPECT_EQ(grid->ControlName, QStringLiteral("货品表"));
        EXPECT_EQ(grid->SQLText, QStringLiteral("select ID,品名,数量,入库日期 from 货品"));
        EXPECT_EQ(grid->DataList, QStringLiteral("货品"));
        EXPECT_EQ(grid->PageRecordCount, 30);
        EXPECT_EQ(grid->ParamSource, 0);
    };

    // Each step spoils one field after mending the one refused before.
    const struct {
        const char *message;
        std::function<void()> change;
    } steps[] = {
        {"控件名称不能为空",
         [&] {
             page->NameEdit->clear();
             page->PageRecordCountEdit->setText(QStringLiteral("50"));
             page->ParamSources->setCurrentIndex(1);
         }},
        {"数据源命令不能为空",
         [&] {
             page->NameEdit->setText(QStringLiteral("货品清单"));
             page->SqlEdit->clear();
         }},
        {"数据源表不能为空",
         [&] {
             page->SqlEdit->setPlainText(QStringLiteral("select ID,品名 from 货品 where 类别='?类别'"));
             page->DataListEdit->clear();
         }},
        {"主键字段不能为空",
         [&] {
             page->DataListEdit->setText(QStringLiteral("货品"));
             page->Keys->setCurrentIndex(0); // the empty entry
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.message);
        boxes.clear();
        step.change();
        sheet->OkButton()->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(step.message));
        EXPECT_TRUE(sheet->isVisible());
        unchanged();
    }

    // A "?" statement without a parameter panel: Yes stays to choose one.
    Choose(page->Keys, QStringLiteral("ID"));
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    sheet->OkButton()->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("本数据源有参数,是否现在设置参数窗口?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("询问"));
    EXPECT_TRUE(sheet->isVisible());
    unchanged();

    // No goes on, but a later page refuses: the basic page has written nothing.
    auto *refusing = new RefusingPage;
    sheet->AddPage(refusing, QStringLiteral("另一页"));
    boxes.clear();
    boxes.answerWith(platform::IDNO);
    sheet->OkButton()->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(sheet->isVisible());
    unchanged();

    refusing->refuses = false;
    sheet->OkButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(grid->ControlName, QStringLiteral("货品清单"));
    EXPECT_EQ(grid->SQLText, QStringLiteral("select ID,品名 from 货品 where 类别='?类别'"));
    EXPECT_EQ(grid->PageRecordCount, 50);
    EXPECT_EQ(grid->ParamSource, 1);
    EXPECT_EQ(grid->DataKeyField, QStringLiteral("ID"));
}

TEST_P(GridSettingsTest, TheSqlCalculationEditorPairsFieldsOfTheResultWithColumnsOfTheStatement)
{
    CDlgView &view = OpenGoodsPanel();
    const QString panel = CanvasControls(&view).GetAt(0).Name;
    const auto opened = [&](const QString &result, const QString &statement, const QString &shift, int moment) {
        auto dialog = std::make_unique<CSqlCalDlg>(&view);
        dialog->Canvas = &view;
        dialog->Candidates = panel + QStringLiteral(";货品表;记录数");
        dialog->Result = result;
        dialog->Statement = statement;
        dialog->Shift = shift;
        dialog->Moment = moment;
        dialog->show();
        return dialog;
    };

    // A new calculation: the checks in order, the dialog open with what was typed.
    {
        auto dialog = opened(QString(), QString(), QString(), -1);
        EXPECT_EQ(dialog->Moments->currentIndex(), -1);
        EXPECT_EQ(Entries(dialog->Results), (QStringList{panel, "货品表", "记录数"}));
        const struct {
            const char *message;
            std::function<void()> change;
        } steps[] = {
            {"名称不能为空", [] {}},
            {"SQL命令不能为空", [&] { dialog->NameEdit->setText(QStringLiteral("合计")); }},
            {"未选触发时刻",
             [&] {
                 // Parameters in quotes and outside them still give the columns.
                 dialog->StatementEdit->setPlainText(
                     QStringLiteral("select sum(数量) as 总数,max(品名) as 名 from 货品 where 类别='?类别' and ID>?最小"));
                 LeaveEdit(dialog->StatementEdit);
             }},
            {"结果控件未选择", [&] { Choose(dialog->Moments, QStringLiteral("删除后")); }},
            // Neither the panel nor a grid: nothing to replace.
            {"替换字段未选择", [&] { Choose(dialog->Results, QStringLiteral("记录数")); }},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.message);
            boxes.clear();
            step.change();
            dialog->OkButton()->click();
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(step.message));
            EXPECT_TRUE(dialog->isVisible());
        }
        EXPECT_EQ(dialog->Fields->GetItemCount(), 0);

        // The panel's value controls in canvas order; no check box, no grid.
        Choose(dialog->Results, panel);
        EXPECT_EQ(FieldRows(dialog->Fields), (QStringList{"lbl记录=", "记录数=", "当前页=", "入库日期="}));
        dialog->Fields->EditCell(0, 1);
        ASSERT_NE(dialog->Fields->OpenCombo(), nullptr);
        EXPECT_EQ(Entries(dialog->Fields->OpenCombo()), (QStringList{"", "总数", "名"}));
        dialog->Fields->SetItemText(1, 1, QStringLiteral("总数"));
        dialog->Fields->SetItemText(2, 1, QStringLiteral("名"));
        grabToPng(dialog.get(), Png("sql-calculation"));
        boxes.clear();
        dialog->OkButton()->click();
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Moment, 8);
        EXPECT_EQ(dialog->Result, panel);
        EXPECT_EQ(dialog->Shift, QStringLiteral("记录数=总数;当前页=名"));
    }

    // A grid's columns, its statement's parameters neutralised; a stored pair whose
    // field is gone drops out, the others come back as they were.
    const QString statement = QStringLiteral("select 数量*单价 as 小计,品名 as 名 from 货品 where ID=?ID");
    {
        auto dialog = opened(QStringLiteral("货品表"), statement, QStringLiteral("数量=小计;旧列=名;品名=名"), 5);
        EXPECT_EQ(dialog->Moments->currentText(), QStringLiteral("保存后"));
        EXPECT_EQ(dialog->Results->currentText(), QStringLiteral("货品表"));
        EXPECT_EQ(FieldRows(dialog->Fields), (QStringList{"ID=", "品名=名", "数量=小计", "入库日期="}));
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->Shift, QStringLiteral("品名=名;数量=小计"));
        EXPECT_EQ(dialog->Moment, 5);
        EXPECT_EQ(dialog->Result, QStringLiteral("货品表"));
    }
    // Confirmed unchanged, the text is the same.
    {
        auto dialog = opened(QStringLiteral("货品表"), statement, QStringLiteral("品名=名;数量=小计"), 7);
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->Shift, QStringLiteral("品名=名;数量=小计"));
        EXPECT_EQ(dialog->Moment, 7);
    }
}

TEST_P(GridSettingsTest, TheCalculationPageStoresRulesAtOnceAndVerificationsOnlyWhenConfirmed)
{
    CDlgView &view = OpenGoodsPanel([](CDlgFile &grid) {
        grid.String(19) = QStringLiteral("<Contents><ITEM NAME=\"有名\" TIME=\"1\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                                         "TIPCONTENTS=\"需要品名\" ENGINE=\"0\">'?品名'==''</ITEM></Contents>");
    });
    StoreCalculation(QStringLiteral("旧计算"), QStringLiteral("数量=小计"));
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    CGridCtrl *detail = Grid(view, QStringLiteral("明细表"));
    ASSERT_TRUE(grid && detail);
    const QString panel = CanvasControls(&view).GetAt(0).Name;

    // Result controls: the panel with its data statement and the master grids;
    // a detail grid also offers itself.
    {
        auto sheet = Sheet(view, detail);
        EXPECT_EQ(sheet->FindPage<CGridCalSet>()->ResultCandidates(), panel + QStringLiteral(";货品表;明细表"));
        sheet->CancelButton()->click();
    }

    auto sheet = Sheet(view, grid);
    auto *page = sheet->FindPage<CGridCalSet>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ResultCandidates(), panel + QStringLiteral(";货品表"));
    sheet->Tabs->setCurrentWidget(page);
    ASSERT_EQ(page->Calculations->List()->RowCount(), 1);
    const QString oldKey = page->Calculations->List()->Cell(0, 0);
    EXPECT_EQ(page->Calculations->List()->Row(0),
              (QStringList{oldKey, "旧计算", "select 数量*单价 as 小计,品名 as 名 from 货品 where ID=?ID", "6", "货品表",
                           "数量=小计"}));
    EXPECT_EQ(page->Verifications->List()->RowCount(), 1);

    // Added: stored at once with its pairs.
    {
        WhenModal<CSqlCalDlg> user([&](CSqlCalDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("算金额"));
            dialog.StatementEdit->setPlainText(QStringLiteral("select 数量*单价 as 小计,品名 as 名 from 货品 where ID=?ID"));
            LeaveEdit(dialog.StatementEdit);
            Choose(dialog.Moments, QStringLiteral("保存后"));
            Choose(dialog.Results, QStringLiteral("货品表"));
            dialog.Fields->SetItemText(2, 1, QStringLiteral("小计"));
            dialog.Fields->SetItemText(1, 1, QStringLiteral("名"));
            dialog.OkButton()->click();
        });
        page->Calculations->AddButton()->click();
        ASSERT_EQ(user.Met(), 1);
    }
    auto rows = CalculationRows(QStringLiteral("货品表"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(QStringLiteral("NAME")), QStringLiteral("算金额"));
    EXPECT_EQ(rows[1].value(QStringLiteral("STIME")), QStringLiteral("5"));
    EXPECT_EQ(rows[1].value(QStringLiteral("RESULT")), QStringLiteral("货品表"));
    EXPECT_EQ(rows[1].value(QStringLiteral("SHIFT")), QStringLiteral("品名=名;数量=小计"));
    ASSERT_EQ(page->Calculations->List()->RowCount(), 2);
    EXPECT_EQ(page->Calculations->List()->Cell(1, 0), rows[1].value(QStringLiteral("AUTOID")));

    // Edited in place under its key; the editor opens on the row's values.
    {
        WhenModal<CSqlCalDlg> user([&](CSqlCalDlg &dialog) {
            EXPECT_EQ(dialog.KeyEdit->text(), oldKey);
            EXPECT_EQ(dialog.Moments->currentText(), QStringLiteral("新增后"));
            dialog.NameEdit->setText(QStringLiteral("新计算"));
            dialog.OkButton()->click();
        });
        page->Calculations->List()->SetSelectionMark(0);
        page->Calculations->EditButton()->click();
        ASSERT_EQ(user.Met(), 1);
    }
    rows = CalculationRows(QStringLiteral("货品表"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("AUTOID")), oldKey);
    EXPECT_EQ(rows[0].value(QStringLiteral("NAME")), QStringLiteral("新计算"));
    EXPECT_EQ(rows[0].value(QStringLiteral("SHIFT")), QStringLiteral("数量=小计"));
    EXPECT_EQ(page->Calculations->List()->Cell(0, 1), QStringLiteral("新计算"));

    // Deleted without a question.
    boxes.clear();
    page->Calculations->List()->SetSelectionMark(0);
    page->Calculations->DeleteButton()->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(CalculationRows(QStringLiteral("货品表")).size(), 1);
    EXPECT_EQ(page->Calculations->List()->RowCount(), 1);
    grabToPng(sheet.get(), Png("grid-settings-calculations"));

    // The verification removed and the sheet cancelled: the grid keeps it, the
    // calculation stays stored.
    page->Verifications->List()->SetSelectionMark(0);
    page->Verifications->DeleteButton()->click();
    const QString verifications = grid->SqlVerify;
    sheet->CancelButton()->click();
    EXPECT_EQ(grid->SqlVerify, verifications);
    EXPECT_EQ(CalculationRows(QStringLiteral("货品表")).size(), 1);

    // Removed and confirmed: the empty text, not an empty document.
    sheet = Sheet(view, grid);
    page = sheet->FindPage<CGridCalSet>();
    ASSERT_EQ(page->Verifications->List()->RowCount(), 1);
    page->Verifications->List()->SetSelectionMark(0);
    page->Verifications->DeleteButton()->click();
    sheet->OkButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(grid->SqlVerify, QString());
}

TEST_P(GridSettingsTest, TheRuleButtonsOpenTheEditorsOnTheGridAsStored)
{
    CDlgView &view = OpenGoodsPanel();
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    auto sheet = Sheet(view, grid);
    auto *page = sheet->FindPage<CGridBaseSet>();
    // The name typed but not confirmed is not the one the rules are kept under.
    page->NameEdit->setText(QStringLiteral("未确认的名字"));

    page->WorkflowButton->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("“工作流”在此版本中尚不可用。"));

    // Each opened editor as its name, node, control and table.
    QList<QStringList> opened;
    RegisterRuleEditors(
        [&](QWidget *, int nodeId, const QString &controlName) {
            opened.append(QStringList{QStringLiteral("工作流"), QString::number(nodeId), controlName, QString()});
        },
        [&](QWidget *, int nodeId, const QString &controlName, const QString &tableName) {
            opened.append(QStringList{QStringLiteral("短信"), QString::number(nodeId), controlName, tableName});
        });
    page->WorkflowButton->click();
    page->SmsTriggerButton->click();
    RegisterRuleEditors(nullptr, nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], (QStringList{QStringLiteral("工作流"), QString::number(kGoodsNode), QStringLiteral("货品表"), QString()}));
    EXPECT_EQ(opened[1], (QStringList{QStringLiteral("短信"), QString::number(kGoodsNode), QStringLiteral("货品表"), QStringLiteral("货品")}));
    EXPECT_EQ(grid->ControlName, QStringLiteral("货品表"));
}

TEST_P(GridSettingsTest, ChangesMadeInTheSheetAreSavedReopenedAndShownByTheRunningGrid)
{
    OpenGoodsPanel();
    // A design opened and saved unchanged keeps its bytes.
    {
        const QByteArray before = StoredBytes(kGoodsNode);
        CDlgView &view = *Open(kGoodsNode)->GetActiveView();
        ASSERT_TRUE(view.OnSaveDesign());
        EXPECT_EQ(StoredBytes(kGoodsNode), before);
    }

    CDlgView &view = *Open(kGoodsNode)->GetActiveView();
    {
        WhenModal<CSqlCalDlg> calculation([&](CSqlCalDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("算金额"));
            dialog.StatementEdit->setPlainText(QStringLiteral("select 数量*单价 as 小计 from 货品 where ID=?ID"));
            LeaveEdit(dialog.StatementEdit);
            Choose(dialog.Moments, QStringLiteral("更新后"));
            Choose(dialog.Results, QStringLiteral("货品表"));
            // The grid's columns after the sheet is confirmed do not count yet:
            // the stored statement's are offered.
            for (int row = 0; row < dialog.Fields->GetItemCount(); ++row)
                if (dialog.Fields->GetItemText(row, 0) == QStringLiteral("数量"))
                    dialog.Fields->SetItemText(row, 1, QStringLiteral("小计"));
            dialog.OkButton()->click();
        });
        WhenModal<CGridPropertySet> user([&](CGridPropertySet &sheet) {
            auto *page = sheet.FindPage<CGridBaseSet>();
            page->SqlEdit->setPlainText(QStringLiteral("select ID,品名,数量,单价,金额 from 货品 order by ID"));
            LeaveEdit(page->SqlEdit);
            Choose(page->Keys, QStringLiteral("ID"));
            page->ParamSources->setCurrentIndex(1);
            page->RefreshIntervalEdit->setText(QStringLiteral("15"));
            page->RefreshModes->setCurrentIndex(1);
            Choose(page->EditWindows, QStringLiteral("货品编辑-121"));
            sheet.FindPage<CGridCalSet>()->Calculations->AddButton()->click();
            sheet.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(view, QStringLiteral("货品表")));
        ASSERT_EQ(user.Met(), 1);
        ASSERT_EQ(calculation.Met(), 1);
    }
    EXPECT_EQ(view.Modified, 1);
    boxes.clear();
    ASSERT_TRUE(view.OnSaveDesign());

    const auto stored = StoredDesign(kGoodsNode);
    ASSERT_NE(stored, nullptr);
    CDlgFile *record = nullptr;
    for (qsizetype i = 0; i < stored->Children.GetSize(); ++i)
        if (auto *child = dynamic_cast<CDlgFile *>(stored->Children.GetAt(i)); child && child->Name == QStringLiteral("货品表"))
            record = child;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("select ID,品名,数量,单价,金额 from 货品 order by ID"));
    EXPECT_EQ(record->String(10), QStringLiteral("货品编辑-121"));
    EXPECT_EQ(record->String(29), QStringLiteral("1"));
    EXPECT_EQ(record->Integer(6), 15);
    EXPECT_EQ(record->Integer(9), 1);
    const auto rows = CalculationRows(QStringLiteral("货品表"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("SHIFT")), QStringLiteral("数量=小计"));
    EXPECT_EQ(rows[0].value(QStringLiteral("STIME")), QStringLiteral("7"));

    // Reopened: the sheet shows what was saved, the parameter source included; and
    // the unchanged design keeps its bytes again.
    {
        const QByteArray before = StoredBytes(kGoodsNode);
        CDlgView &again = *Open(kGoodsNode)->GetActiveView();
        CGridCtrl *grid = Grid(again, QStringLiteral("货品表"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->ParamSource, 1);
        auto sheet = Sheet(again, grid);
        auto *page = sheet->FindPage<CGridBaseSet>();
        EXPECT_EQ(page->ParamSources->currentText(), QStringLiteral("工作窗口"));
        EXPECT_EQ(page->RefreshModes->currentText(), QStringLiteral("滚动翻页"));
        EXPECT_EQ(page->EditWindows->currentText(), QStringLiteral("货品编辑-121"));
        EXPECT_EQ(Entries(page->Keys), (QStringList{"", "ID", "数量"}));
        EXPECT_EQ(sheet->FindPage<CGridCalSet>()->Calculations->List()->RowCount(), 1);
        sheet->CancelButton()->click();
        ASSERT_TRUE(again.OnSaveDesign());
        EXPECT_EQ(StoredBytes(kGoodsNode), before);
    }

    // The running grid shows the new statement's columns; an update of a row
    // written as the grid writes it runs the calculation into the row.
    const auto running = [] { return RunningPanel(); };
    const auto cellOf = &CellOf;
    {
        auto panel = running();
        auto *grid = RunningGrid(*panel);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->SQLText, QStringLiteral("select ID,品名,数量,单价,金额 from 货品 order by ID"));
        QTRY_VERIFY_WITH_TIMEOUT(grid->GetRowCount() >= 3, 5000);
        QStringList headers;
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            headers.append(grid->GetHeaderText(col));
        EXPECT_TRUE(headers.contains(QStringLiteral("单价")) && headers.contains(QStringLiteral("金额")))
            << qPrintable(headers.join(','));
        EXPECT_EQ(cellOf(grid, 1, QStringLiteral("品名")), QStringLiteral("铅笔"));
        grabToPng(panel.get(), Png("grid-settings-running"));
    }

    CSendData request;
    request.Command = RequestCommand::UpdateRow;
    request.TableName = QStringLiteral("货品");
    request.KeyField = QStringLiteral("ID");
    request.KeyValue = QStringLiteral("1");
    request.Number1 = kGoodsNode;
    request.FileName = QStringLiteral("货品表");
    request.XmlData = QStringLiteral("<Contents><ITEM KEY=\"数量\">6</ITEM></Contents>");
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    {
        auto panel = running();
        auto *grid = RunningGrid(*panel);
        ASSERT_NE(grid, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(grid->GetRowCount() >= 3, 5000);
        // 6 × 2.50 went into 数量 by the pair 数量=小计.
        EXPECT_EQ(cellOf(grid, 1, QStringLiteral("数量")).toDouble(), 15.0);
    }
}

// The section page: the binding controls follow "本表作为", the checks come in
// order with the grid unchanged after each, switching back to a master keeps the
// relation text, and what is written (display formats with empty cells, rights,
// messages) is saved, reopened equal and followed by the running grid.
TEST_P(GridSettingsTest, SectionPageChecksWritesAndTheRunningGridFollows)
{
    CDlgView &view = OpenGoodsPanel([](CDlgFile &grid) {
        grid.String(27) = QStringLiteral("<ITEM><ITEM WIDTH=\"120\" PRECISION=\"\" DATEFORMAT=\"\">品名</ITEM>"
                                         "<ITEM WIDTH=\"9\" PRECISION=\"\" DATEFORMAT=\"\">已删除的列</ITEM></ITEM>");
    });
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    ConfirmInSheet(view, [&](CGridPropertySet &dialog) {
        CGridPropertySet *sheet = &dialog;
        auto *page = sheet->FindPage<CGridSection>();
        sheet->Tabs->setCurrentWidget(page);
        // A master: no master control or cascade; masters and panels with data offered.
        EXPECT_TRUE(page->MasterControls->isHidden());
        EXPECT_TRUE(page->Cascades->isHidden());
        EXPECT_EQ(page->RelationLabel->text(), QStringLiteral("从表绑定"));
        EXPECT_TRUE(page->CompareFields->isHidden());
        EXPECT_EQ(page->MasterControls->itemText(0), QString());
        EXPECT_GE(page->MasterControls->findText(QStringLiteral("货品表")), 1);
        EXPECT_LT(page->MasterControls->findText(QStringLiteral("明细表")), 0);
        // The formats of the statement's columns; the vanished column's is gone.
        EXPECT_EQ(page->Formats->ColumnNames(), (QStringList{"ID", "品名", "数量", "入库日期"}));
        EXPECT_EQ(page->Formats->GetItemText(1, 1), QStringLiteral("120"));
        grabToPng(sheet, Png("grid-settings-section"));

        page->GridTypes->setCurrentIndex(1);
        page->ShowBindingControls(1);
        EXPECT_FALSE(page->MasterControls->isHidden());
        EXPECT_EQ(page->RelationLabel->text(), QStringLiteral("主从关联"));
        page->DisplayModes->setCurrentIndex(1);
        page->ShowIconControls(1);
        EXPECT_FALSE(page->CompareFields->isHidden());
        grabToPng(sheet, Png("grid-settings-section-detail"));
        const std::vector<std::pair<std::function<void()>, QString>> steps{
            {[] {}, QStringLiteral("本表为从表,字段关联不能为空")},
            {[&] { page->RelationEdit->setPlainText(QStringLiteral("ID=ID")); },
             QStringLiteral("本表为从表,主表控件不能为空")},
            {[&] { Choose(page->MasterControls, QStringLiteral("货品表")); },
             QStringLiteral("本表显示方式为图标,比较字段不能为空")},
            {[&] { Choose(page->CompareFields, QStringLiteral("数量")); },
             QStringLiteral("本表显示方式为图标,标题字段不能为空")},
            {[&] { Choose(page->TitleFields, QStringLiteral("品名")); },
             QStringLiteral("本表显示方式为图标,比较规则不能为空")},
        };
        for (const auto &[act, message] : steps) {
            act();
            boxes.clear();
            sheet->OkButton()->click();
            ASSERT_EQ(boxes.count(), 1) << qPrintable(message);
            EXPECT_EQ(boxes.last().text, message);
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(grid->GridType, 0);
            EXPECT_EQ(grid->CompareField, QString());
        }
        // Back to a master shown as a table: the relation text stays, the chosen
        // fields are written without their checks.
        page->GridTypes->setCurrentIndex(0);
        page->ShowBindingControls(0);
        EXPECT_EQ(page->RelationEdit->toPlainText(), QStringLiteral("ID=ID"));
        page->DisplayModes->setCurrentIndex(0);
        page->RelationEdit->clear();
        page->NoDeleteCheck->setChecked(true);
        page->ReadOnlyCheck->setChecked(true);
        page->DeleteKeyCheck->setChecked(true);
        page->Formats->SetItemText(3, 3, QStringLiteral("日期"));
        page->Formats->SetItemText(2, 2, QStringLiteral("2"));
        page->Messages->List()->AppendRow({QStringLiteral("记录数"), QStringLiteral("0"), QStringLiteral("9"),
                                           QString(), QString()});
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(view.Modified, 1);
    EXPECT_EQ(grid->GridType, 0);
    EXPECT_EQ(grid->LinkMode, 0);
    EXPECT_EQ(grid->CompareField, QStringLiteral("数量"));
    EXPECT_EQ(grid->TitleField, QStringLiteral("品名"));
    EXPECT_EQ(grid->DisplayMode, 0);
    EXPECT_EQ((QList<int>{grid->ROnly, grid->NoAdd, grid->NoDelete, grid->IsLevel, grid->IsUniteSave,
                          grid->AllowDeleteKey}),
              (QList<int>{1, 0, 1, 0, 0, 1}));
    // Every row is an item, its empty cells as empty attributes.
    EXPECT_EQ(grid->ShowFormat.toStdString(),
              QStringLiteral("<ITEM>\r\n<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM>\r\n"
                             "<ITEM WIDTH=\"120\" PRECISION=\"\" DATEFORMAT=\"\">品名</ITEM>\r\n"
                             "<ITEM WIDTH=\"\" PRECISION=\"2\" DATEFORMAT=\"\">数量</ITEM>\r\n"
                             "<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"日期\">入库日期</ITEM>\r\n</ITEM>\r\n")
                  .toStdString());
    EXPECT_EQ(MessageListForm().Read(grid->MessageQueue),
              (QList<QStringList>{{"记录数", "0", "9", "", ""}}));
    ASSERT_TRUE(view.OnSaveDesign());

    // Reopened equal; confirmed unchanged, the design keeps its bytes.
    {
        const QByteArray before = StoredBytes(kGoodsNode);
        CDlgView &again = *Open(kGoodsNode)->GetActiveView();
        WhenModal<CGridPropertySet> reopened([&](CGridPropertySet &sheet) {
            auto *page = sheet.FindPage<CGridSection>();
            EXPECT_EQ(page->GridTypes->currentIndex(), 0);
            EXPECT_EQ(page->CompareFields->currentText(), QStringLiteral("数量"));
            EXPECT_TRUE(page->ReadOnlyCheck->isChecked() && page->NoDeleteCheck->isChecked()
                        && page->DeleteKeyCheck->isChecked() && !page->NoAddCheck->isChecked());
            EXPECT_EQ(page->Formats->StoredText(), grid->ShowFormat);
            EXPECT_EQ(page->Messages->StoredText(), grid->MessageQueue);
            sheet.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(again, QStringLiteral("货品表")));
        ASSERT_EQ(reopened.Met(), 1);
        ASSERT_TRUE(again.OnSaveDesign());
        EXPECT_EQ(StoredBytes(kGoodsNode), before);
    }

    // The running grid: the width and the date format of the columns, and the
    // rights it enforces.
    auto panel = RunningPanel();
    CGridCtrl *running = RunningGrid(*panel);
    ASSERT_NE(running, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(running->GetRowCount() >= 3, 5000);
    int nameColumn = -1;
    for (int col = 1; col < running->GetColumnCount(); ++col)
        if (running->GetHeaderText(col) == QStringLiteral("品名"))
            nameColumn = col;
    EXPECT_EQ(running->GetColumnWidth(nameColumn), 120);
    EXPECT_EQ(CellOf(running, 1, QStringLiteral("入库日期")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(running->ROnly, 1);
    EXPECT_EQ(running->NoDelete, 1);
    grabToPng(panel.get(), Png("grid-settings-section-running"));
}

// A detail grid written by the page is bound as one: its link mode follows.
TEST_P(GridSettingsTest, SectionPageMakesTheDataBindingFollowMasterAndDetail)
{
    CDlgView &view = OpenGoodsPanel();
    CGridCtrl *detail = Grid(view, QStringLiteral("明细表"));
    ASSERT_NE(detail, nullptr);
    detail->LinkMode = 0; // as older designs may hold it
    auto sheet = Sheet(view, detail);
    auto *page = sheet->FindPage<CGridSection>();
    EXPECT_FALSE(page->MasterControls->isHidden());
    page->RelationEdit->setPlainText(QStringLiteral("ID=ID"));
    Choose(page->MasterControls, QStringLiteral("货品表"));
    Choose(sheet->FindPage<CGridBaseSet>()->Keys, QStringLiteral("ID"));
    sheet->FindPage<CGridBaseSet>()->DataListEdit->setText(QStringLiteral("货品"));
    sheet->OkButton()->click();
    ASSERT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);
    EXPECT_EQ(detail->GridType, 1);
    EXPECT_EQ(detail->LinkMode, 1);
    EXPECT_EQ(detail->MastDataName, QStringLiteral("货品表"));
    EXPECT_EQ(detail->RelationRegulation, QStringLiteral("ID=ID"));
}

// The operation editor: its checks under "提示", verifications stored with the
// moment the grid checks (9) whatever the row held, empty lists as empty texts.
TEST_P(GridSettingsTest, OperationEditorChecksAndStoredForms)
{
    CGridOprateDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.Icons->count(), 9);
    const std::vector<std::pair<std::function<void()>, QString>> steps{
        {[] {}, QStringLiteral("提示信息不能为空")},
        {[&] { dialog.TipEdit->setText(QStringLiteral("加一")); }, QStringLiteral("图标没有选择")},
    };
    for (const auto &[act, message] : steps) {
        act();
        boxes.clear();
        dialog.OkButton()->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, message);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.Icons->setCurrentIndex(3);
    boxes.clear();
    dialog.OkButton()->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.Operation.IMAGENUM, QStringLiteral("3"));
    EXPECT_EQ(dialog.Operation.VERIFY, QString());
    EXPECT_EQ(dialog.Operation.MESSAGE, QString());
    grabToPng(&dialog, Png("grid-operation"));

    // An operation opened again: its lists and icon; a verification the editor
    // showed at another moment is stored at 9.
    CGridOprateDlg again;
    again.Operations = {GridOperation{QStringLiteral("7"), QStringLiteral("审核"),
                                      QStringLiteral("<Contents><ITEM NAME=\"库存\" TIME=\"5\" TIPTYPE=\"0\" "
                                                     "TIPCONDITION=\"1\" TIPCONTENTS=\"不够\" ENGINE=\"1\">select 1</ITEM></Contents>"),
                                      QStringLiteral("update 货品 set 数量=0 where ID=?ID"), QString(), QString(),
                                      QStringLiteral("不可读的消息")}};
    again.Index = 0;
    again.show();
    EXPECT_EQ(again.Icons->currentText(), QStringLiteral("7"));
    EXPECT_EQ(again.Verifications->List()->RowCount(), 1);
    EXPECT_EQ(again.Messages->List()->RowCount(), 0);
    again.OkButton()->click();
    EXPECT_EQ(again.Operation.VERIFY.toStdString(),
              QStringLiteral("<Contents>\r\n<ITEM NAME=\"库存\" TIME=\"9\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                             "TIPCONTENTS=\"不够\" ENGINE=\"1\">select 1</ITEM>\r\n</Contents>\r\n")
                  .toStdString());
    EXPECT_EQ(again.Operation.MESSAGE, QString());
}

// The modification page: operations added, edited and deleted on the page's
// copy; a cancelled sheet leaves the grid's operations and their text as they
// were; a confirmed one writes both (golden text), which is saved, reopened and
// run by the running grid. The auto-number check.
TEST_P(GridSettingsTest, ModificationPageWritesOperationsOnConfirmationAndTheRunningGridRunsThem)
{
    CDlgView &view = OpenGoodsPanel([](CDlgFile &grid) {
        grid.String(32) = QStringLiteral("<Contents><ITEM><IMAGENUM>1</IMAGENUM><IMAGETIP>旧</IMAGETIP></ITEM></Contents>");
    });
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    const QString oldText = grid->FixColOprateString;
    ASSERT_EQ(grid->Operations.size(), 1);

    const auto addOperation = [&](CGridModifySet *page, const QString &icon, const QString &tip, const QString &sql) {
        WhenModal<CGridOprateDlg> user([&](CGridOprateDlg &dialog) {
            Choose(dialog.Icons, icon);
            dialog.TipEdit->setText(tip);
            dialog.SqlEdit->setPlainText(sql);
            dialog.SuccessTipEdit->setText(QStringLiteral("已完成"));
            dialog.OkButton()->click();
        });
        page->OperationBox->AddButton()->click();
        EXPECT_EQ(user.Met(), 1);
    };

    // Added and deleted, then cancelled: the grid is as it was.
    {
        auto sheet = Sheet(view, grid);
        auto *page = sheet->FindPage<CGridModifySet>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->OperationBox->List()->Row(0), (QStringList{"1", "旧"}));
        addOperation(page, QStringLiteral("2"), QStringLiteral("清零"), QStringLiteral("update 货品 set 数量=0"));
        page->OperationBox->List()->SetSelectionMark(0);
        page->OperationBox->DeleteButton()->click();
        EXPECT_EQ(page->OperationBox->List()->Row(0), (QStringList{"2", "清零"}));
        sheet->CancelButton()->click();
    }
    ASSERT_EQ(grid->Operations.size(), 1);
    EXPECT_EQ(grid->Operations[0].IMAGETIP, QStringLiteral("旧"));
    EXPECT_EQ(grid->FixColOprateString, oldText);

    // Confirmed.
    ConfirmInSheet(view, [&](CGridPropertySet &dialog) {
        CGridPropertySet *sheet = &dialog;
        auto *page = sheet->FindPage<CGridModifySet>();
        sheet->Tabs->setCurrentWidget(page);
        EXPECT_EQ(Entries(page->AutoFields), (QStringList{"", "品名"}));
        // An auto-number field needs its rule.
        Choose(page->AutoFields, QStringLiteral("品名"));
        boxes.clear();
        sheet->OkButton()->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("您设置了自动编号字段,但未设置编号规则"));
        EXPECT_TRUE(sheet->isVisible());
        // The empty entry clears the field and keeps the rule as typed.
        page->AutoFields->setCurrentIndex(0);
        page->AutoRuleEdit->setPlainText(QStringLiteral("select max(ID)+1 from 货品"));
        page->BeforeDelEdit->setText(QStringLiteral("删掉吗?"));
        addOperation(page, QStringLiteral("4"), QStringLiteral("加一"),
                     QStringLiteral("update 货品 set 数量=数量+1 where ID=?ID"));
        page->OperationBox->List()->SetSelectionMark(0);
        WhenModal<CGridOprateDlg> edit([&](CGridOprateDlg &dialog) {
            EXPECT_EQ(dialog.TipEdit->text(), QStringLiteral("旧"));
            dialog.TipEdit->setText(QStringLiteral("改过"));
            dialog.OkButton()->click();
        });
        page->OperationBox->EditButton()->click();
        EXPECT_EQ(edit.Met(), 1);
        grabToPng(sheet, Png("grid-settings-modification"));
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(grid->AutoField, QString());
    EXPECT_EQ(grid->AutoFieldRegulation, QStringLiteral("select max(ID)+1 from 货品"));
    EXPECT_EQ(grid->BeforeDelTip, QStringLiteral("删掉吗?"));
    ASSERT_EQ(grid->Operations.size(), 2);
    EXPECT_EQ(grid->FixColOprateString.toStdString(),
              QStringLiteral("<Contents>\r\n<ITEM>\r\n<IMAGENUM>1</IMAGENUM>\r\n<IMAGETIP>改过</IMAGETIP>\r\n<SQL/>\r\n"
                             "<SUCCESSTIP/>\r\n<FAILEDTIP/>\r\n<VERIFY/>\r\n<MESSAGE/>\r\n</ITEM>\r\n"
                             "<ITEM>\r\n<IMAGENUM>4</IMAGENUM>\r\n<IMAGETIP>加一</IMAGETIP>\r\n"
                             "<SQL>update 货品 set 数量=数量+1 where ID=?ID</SQL>\r\n<SUCCESSTIP>已完成</SUCCESSTIP>\r\n"
                             "<FAILEDTIP/>\r\n<VERIFY/>\r\n<MESSAGE/>\r\n</ITEM>\r\n</Contents>\r\n")
                  .toStdString());
    ASSERT_TRUE(view.OnSaveDesign());

    // Reopened: the page lists the saved operations.
    {
        CDlgView &again = *Open(kGoodsNode)->GetActiveView();
        CGridCtrl *reopened = Grid(again, QStringLiteral("货品表"));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->Operations, grid->Operations);
        auto sheet = Sheet(again, reopened);
        auto *page = sheet->FindPage<CGridModifySet>();
        EXPECT_EQ(page->OperationBox->List()->Row(1), (QStringList{"4", "加一"}));
        EXPECT_EQ(page->AutoRuleEdit->toPlainText(), QStringLiteral("select max(ID)+1 from 货品"));
        sheet->CancelButton()->click();
    }

    // The running grid runs the second operation on the first row.
    auto panel = RunningPanel();
    CGridCtrl *running = RunningGrid(*panel);
    ASSERT_NE(running, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(running->GetRowCount() >= 3, 5000);
    ASSERT_EQ(running->Operations.size(), 2);
    boxes.clear();
    EXPECT_EQ(running->RunOperation(1, 1), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("已完成")));
    QList<ResultRow> rows;
    ASSERT_TRUE(QueryRows(QStringLiteral("select 数量 from 货品 where ID=1"), &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("数量")).toInt(), 5);
    grabToPng(panel.get(), Png("grid-settings-operations-running"));
}

} // namespace

VESK_DATABASE_TEST_SUITE(GridSettingsTest);

} // namespace vesk::test
