// The grid settings sheet on a goods panel's canvas: the basic page's lists from
// the grid's columns, the sub-panels and the canvas's controls, reloaded when the
// SQL box is left after a change; the checks of "确定", every page checked before
// any writes; the SQL calculation editor and the calculation page, whose rows are
// stored at once; and the rule buttons. Both engines.
#include "grid_settings_fixture.h"

namespace vesk::test {
namespace {

// A page added after the sheet's own that refuses while `refuses` is set.
class RefusingPage : public CGridSettingsPage {
public:
    bool refuses = true;
    bool CheckPage() override { return !refuses; }
};

// The cells of the SQL calculation editor's field list, as "replaced=replacing".
QStringList FieldRows(const CEditListCtrl *list)
{
    QStringList rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.append(list->GetItemText(row, 0) + u'=' + list->GetItemText(row, 1));
    return rows;
}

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

// The calculation editor learns its statement's columns from the engine's
// description of it: opening it, changing the statement and cancelling runs
// nothing, whatever the statement writes, and the choices are the columns a
// query among its statements gives.
TEST_P(GridSettingsTest, TheSqlCalculationEditorRunsNothingToLearnTheColumns)
{
    CDlgView &view = OpenGoodsPanel();
    const auto stock = [] {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(QStringLiteral("select ID, 数量 from 货品 order by ID"), &rows));
        QStringList values;
        for (const ResultRow &row : rows)
            values << row.value(QStringLiteral("数量"));
        return values.join(QLatin1Char(','));
    };
    ASSERT_EQ(stock(), QStringLiteral("4,1"));
    const struct {
        const char *opened;
        const char *typed;
        QStringList choices;
    } cases[] = {
        {"update 货品 set 数量=数量-1 where 品名 like '?名称%'", "update 货品 set 数量=0", {""}},
        {"update 货品 set 数量=数量-2\r\ngo\r\nselect 品名 as 名,数量 from 货品 where 类别='?类别'",
         "delete from 货品 where ID>?最小\r\ngo\r\nselect ID as 编号 from 货品", {"", "编号"}},
        {"update 货品 set 数量=数量-1; select 品名 as 名 from 货品", "insert into 货品(ID) values(9); select 1 as 一", {"", "一"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opened);
        CSqlCalDlg dialog(&view);
        dialog.Canvas = &view;
        dialog.Candidates = QStringLiteral("货品表");
        dialog.Result = QStringLiteral("货品表");
        dialog.Statement = QString::fromUtf8(c.opened);
        dialog.show();
        EXPECT_EQ(stock(), QStringLiteral("4,1"));
        dialog.StatementEdit->setPlainText(QString::fromUtf8(c.typed));
        LeaveEdit(dialog.StatementEdit);
        dialog.Fields->EditCell(0, 1);
        ASSERT_NE(dialog.Fields->OpenCombo(), nullptr);
        EXPECT_EQ(Entries(dialog.Fields->OpenCombo()), c.choices);
        dialog.reject();
        EXPECT_EQ(stock(), QStringLiteral("4,1"));
    }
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
    // A result control that is gone is not taken for one whose name begins like
    // it: shown as stored with the fields it replaces, confirmed unchanged it
    // keeps both.
    {
        auto dialog = opened(QStringLiteral("记录"), statement, QStringLiteral("品名=名;数量=小计"), 7);
        dialog->NameEdit->setText(QStringLiteral("合计"));
        EXPECT_EQ(dialog->Results->currentIndex(), -1);
        EXPECT_EQ(dialog->Results->placeholderText(), QStringLiteral("记录"));
        EXPECT_EQ(FieldRows(dialog->Fields), (QStringList{"品名=名", "数量=小计"}));
        boxes.clear();
        dialog->OkButton()->click();
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
        EXPECT_EQ(dialog->Result, QStringLiteral("记录"));
        EXPECT_EQ(dialog->Shift, QStringLiteral("品名=名;数量=小计"));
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
            EXPECT_EQ(dialog.KeyEdit->text(), QStringLiteral("0")); // not stored yet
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
        [&](QWidget *, const RulesOwner &owner) {
            opened.append(QStringList{QStringLiteral("工作流"), owner.NodeId, owner.ControlName, QString()});
        },
        [&](QWidget *, const RulesOwner &owner, const QString &tableName) {
            opened.append(QStringList{QStringLiteral("短信"), owner.NodeId, owner.ControlName, tableName});
        });
    page->WorkflowButton->click();
    page->SmsTriggerButton->click();
    RegisterRuleEditors(nullptr, nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], (QStringList{QStringLiteral("工作流"), QString::number(kGoodsNode), QStringLiteral("货品表"), QString()}));
    EXPECT_EQ(opened[1], (QStringList{QStringLiteral("短信"), QString::number(kGoodsNode), QStringLiteral("货品表"), QStringLiteral("货品")}));
    EXPECT_EQ(grid->ControlName, QStringLiteral("货品表"));
}

} // namespace

VESK_DATABASE_TEST_SUITE(GridSettingsTest);

} // namespace vesk::test
