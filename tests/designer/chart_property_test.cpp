// The chart's property dialog on a sales panel's canvas: the checks of "确定" in
// their order, nothing written while one fails; the fields of a grid or of the
// chart's own SQL, only numeric ones as values, stored colours ticked again and
// vanished columns dropped; a grid that is gone not taken for another; each data
// source leaving the other's setting alone;
// and the dialog run from "属性设置" on the canvas's chart, saved into the design.
// Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "designer/properties/chart_property.h"

#include "controls/chart_view.h"
#include "controls/color_list_box.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::test {
namespace {

// The value fields as "name", "name:colour" for the ticked ones.
QStringList ValueEntries(const CColorListBox *list)
{
    QStringList entries;
    for (int i = 0; i < list->GetCount(); ++i)
        entries.append(list->GetCheck(i) ? QStringLiteral("%1:%2").arg(list->GetText(i)).arg(list->GetItemData(i))
                                         : list->GetText(i));
    return entries;
}

int Row(const CColorListBox *list, const QString &text)
{
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == text)
            return i;
    return -1;
}

bool operator==(const ChartDesign &a, const ChartDesign &b)
{
    CDlgFile left, right;
    a.ToRecord(left);
    b.ToRecord(right);
    for (int n = 5; n <= 11; ++n)
        if (left.Integer(n) != right.Integer(n))
            return false;
    for (int n = 1; n <= 8; ++n)
        if (left.String(n) != right.String(n))
            return false;
    return true;
}

class ChartPropertyTest : public DesignerTest {
protected:
    enum : int { kSalesNode = 110 };

    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 销售(月份 varchar(10),数量 integer,金额 double precision,单价 numeric(10,2),"
                            "备注 varchar(50),年份 integer)"));
        exec(QStringLiteral("insert into 销售 values('一月',10,100.5,10.05,'首月',2024)"));
    }

    // The sales panel: two grids and a chart of the given settings.
    CDlgView &OpenSalesPanel(const ChartDesign &chart)
    {
        auto root = PanelDesign(QSize(700, 500), QStringLiteral("销售"), QStringLiteral("销售面板"), 2);
        root->Str3 = QStringLiteral("select * from 销售");
        AddControl(*root, CONTROL_GRID, {10, 10, 330, 200}, QStringLiteral("销售表"),
                   QStringLiteral("select 月份,数量,金额,单价,备注 from 销售 where 年份=?年份"));
        AddControl(*root, CONTROL_GRID, {10, 220, 330, 200}, QStringLiteral("汇总表"),
                   QStringLiteral("select 备注 as 说明,年份 from 销售"));
        CDlgFile &record = AddControl(*root, CONTROL_CHART, {350, 10, 330, 300}, chart.Name);
        chart.ToRecord(record);
        Store(kSalesNode, *root);
        return *Open(kSalesNode)->GetActiveView();
    }

    static ChartDesign NewChart()
    {
        ChartDesign chart;
        chart.Name = QStringLiteral("图表1");
        return chart;
    }

    // The dialog on a chart's settings, shown but not run.
    std::unique_ptr<CChartProperty> Opened(CDlgView &canvas, ChartDesign &chart)
    {
        auto dialog = std::make_unique<CChartProperty>(&canvas);
        dialog->Chart = &chart;
        dialog->Canvas = &canvas;
        dialog->show();
        return dialog;
    }
};

TEST_P(ChartPropertyTest, ConfirmingChecksInOrderAndWritesNothingUntilEveryCheckPasses)
{
    ChartDesign chart = NewChart();
    chart.ShowType = 7; // no legend entry of that number
    chart.DataSQL = QStringLiteral("select 1");
    CDlgView &canvas = OpenSalesPanel(chart);
    auto dialog = Opened(canvas, chart);
    const ChartDesign before = chart;
    EXPECT_EQ(Entries(dialog->Grids), (QStringList{"销售表", "汇总表"}));

    // Each step mends the field the previous one refused (and spoils what the
    // checks after it look at), then confirms.
    const struct {
        const char *message;
        std::function<void()> change;
    } steps[] = {
        {"图表类型没有选择",
         [&] {
             dialog->NameEdit->setText(QStringLiteral("销量图"));
             dialog->TitleEdit->setText(QStringLiteral("月销量"));
             dialog->DataSources->setCurrentIndex(-1);
             dialog->XFields->setCurrentIndex(-1);
             dialog->Legends->setCurrentIndex(-1);
         }},
        {"数据来源没有选择", [&] { dialog->TypeButtons[2]->click(); }},
        {"标志字段没有选择",
         [&] {
             // A new chart has no grid until one is chosen.
             EXPECT_EQ(dialog->Grids->currentIndex(), -1);
             dialog->DataSources->setCurrentIndex(0);
             Choose(dialog->Grids, QStringLiteral("销售表"));
         }},
        {"取值字段没有选择", [&] { Choose(dialog->XFields, QStringLiteral("月份")); }},
        {"显示方式没有选择",
         [&] {
             const int row = Row(dialog->ValueFields, QStringLiteral("金额"));
             dialog->ValueFields->SetCheck(row, true);
             dialog->ValueFields->SetItemData(row, 0x0000FF);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.message);
        boxes.clear();
        step.change();
        dialog->OkButton()->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(step.message));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(chart == before);
    }

    boxes.clear();
    dialog->Legends->setCurrentIndex(1);
    Choose(dialog->Angles, QStringLiteral("45"));
    Choose(dialog->Coordinates, QStringLiteral("3"));
    dialog->ValueDirections->setCurrentIndex(1);
    dialog->RecordsPerPageEdit->setText(QStringLiteral("12"));
    dialog->XCaptionEdit->setText(QStringLiteral("月份"));
    dialog->YCaptionEdit->setText(QStringLiteral("金额(元)"));
    dialog->OkButton()->click();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ChartDesign expected = before;
    expected.ChartType = 3;
    expected.Name = QStringLiteral("销量图");
    expected.ChartCaption = QStringLiteral("月销量");
    expected.DataGetType = 0;
    expected.MastGrid = QStringLiteral("销售表");
    expected.SignField = QStringLiteral("月份");
    expected.DataGetField = QStringLiteral("金额-255");
    expected.ShowType = 1;
    expected.XAngle = 45;
    expected.Coordinate = 3;
    expected.ChartGetData = 1;
    expected.PageRecordCnt = 12;
    expected.XCaption = QStringLiteral("月份");
    expected.YCaption = QStringLiteral("金额(元)");
    EXPECT_TRUE(chart == expected);
    EXPECT_EQ(chart.DataSQL, QStringLiteral("select 1")); // the grid's chart keeps its SQL
}

TEST_P(ChartPropertyTest, ValueFieldsAreTheSourcesNumbersWithTheirStoredColours)
{
    ChartDesign chart = NewChart();
    chart.ChartType = 1;
    chart.MastGrid = QStringLiteral("销售表");
    chart.SignField = QStringLiteral("金额");
    chart.DataGetField = QStringLiteral("数量-255;金额-65280;旧列-16711680");
    CDlgView &canvas = OpenSalesPanel(chart);
    auto dialog = Opened(canvas, chart);

    EXPECT_TRUE(dialog->TypeButtons[0]->isChecked());
    QStringList columns{"月份", "数量", "金额", "单价", "备注"};
    columns.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Entries(dialog->XFields), columns);
    EXPECT_EQ(dialog->XFields->currentText(), QStringLiteral("金额"));
    // Whole and floating numbers only; the ticked ones with their colours.
    EXPECT_EQ(ValueEntries(dialog->ValueFields), (QStringList{"数量:255", "金额:65280"}));
    grabToPng(dialog.get(), Png("chart-property"));

    // Another grid: both lists from its columns, nothing ticked.
    Choose(dialog->Grids, QStringLiteral("汇总表"));
    columns = QStringList{"说明", "年份"};
    columns.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Entries(dialog->XFields), columns);
    EXPECT_EQ(ValueEntries(dialog->ValueFields), QStringList{"年份"});

    // Back to the first: the column that is gone is dropped on confirming.
    Choose(dialog->Grids, QStringLiteral("销售表"));
    dialog->OkButton()->click();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(chart.DataGetField, QStringLiteral("数量-255;金额-65280"));
}

TEST_P(ChartPropertyTest, AGridThatIsGoneIsNotTakenForOneWhoseNameBeginsLikeIt)
{
    ChartDesign chart = NewChart();
    chart.ChartType = 1;
    chart.MastGrid = QStringLiteral("销售");
    chart.SignField = QStringLiteral("月份");
    chart.DataGetField = QStringLiteral("数量-255");
    chart.XAngle = 30;
    CDlgView &canvas = OpenSalesPanel(chart);
    const ChartDesign before = chart;
    auto dialog = Opened(canvas, chart);
    // Nothing of "销售表" is offered for the grid that is gone, and the dialog
    // cannot be confirmed on another grid's data unless one is chosen.
    EXPECT_EQ(dialog->Grids->currentIndex(), -1);
    EXPECT_EQ(dialog->Grids->placeholderText(), QStringLiteral("销售"));
    EXPECT_EQ(dialog->ValueFields->GetCount(), 0);
    EXPECT_EQ(dialog->Angles->placeholderText(), QStringLiteral("30"));
    dialog->OkButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("取值字段没有选择")});
    EXPECT_TRUE(chart == before);
    // Chosen, the grid is taken; the angle the list does not offer stays.
    boxes.clear();
    Choose(dialog->Grids, QStringLiteral("销售表"));
    EXPECT_EQ(ValueEntries(dialog->ValueFields), (QStringList{"数量:255", "金额"}));
    dialog->OkButton()->click();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
    EXPECT_EQ(chart.MastGrid, QStringLiteral("销售表"));
    EXPECT_EQ(chart.SignField, QStringLiteral("月份"));
    EXPECT_EQ(chart.XAngle, 30);
}

TEST_P(ChartPropertyTest, EachDataSourceLeavesTheOthersSettingAlone)
{
    // A chart of type 4 on its own SQL: no type button is marked, and it confirms
    // unchanged.
    ChartDesign chart = NewChart();
    chart.ChartType = 4;
    chart.DataGetType = 1;
    chart.MastGrid = QStringLiteral("汇总表");
    chart.DataSQL = QStringLiteral("select 月份,数量 from 销售");
    chart.SignField = QStringLiteral("月份");
    chart.DataGetField = QStringLiteral("数量-16711680");
    CDlgView &canvas = OpenSalesPanel(chart);
    {
        auto dialog = Opened(canvas, chart);
        for (QPushButton *button : dialog->TypeButtons)
            EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(ValueEntries(dialog->ValueFields), QStringList{"数量:16711680"});
        // Another statement: its fields once the edit is left.
        dialog->SqlEdit->setPlainText(QStringLiteral("select 备注,金额 from 销售"));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(dialog->SqlEdit, &out);
        EXPECT_EQ(ValueEntries(dialog->ValueFields), QStringList{"金额"});
        // Another grid chosen reloads the fields, still from the chart's SQL.
        Choose(dialog->Grids, QStringLiteral("销售表"));
        EXPECT_EQ(ValueEntries(dialog->ValueFields), QStringList{"金额"});
        dialog->ValueFields->SetCheck(0, true);
        Choose(dialog->XFields, QStringLiteral("备注"));
        dialog->OkButton()->click();
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join('\n'));
    }
    EXPECT_EQ(chart.ChartType, 4);
    EXPECT_EQ(chart.DataSQL, QStringLiteral("select 备注,金额 from 销售"));
    EXPECT_EQ(chart.MastGrid, QStringLiteral("汇总表"));
    EXPECT_EQ(chart.SignField, QStringLiteral("备注"));
    EXPECT_EQ(chart.DataGetField, QStringLiteral("金额-0"));

    // On a grid: the SQL typed is not taken.
    chart.DataGetType = 0;
    {
        auto dialog = Opened(canvas, chart);
        Choose(dialog->Grids, QStringLiteral("销售表"));
        Choose(dialog->XFields, QStringLiteral("月份"));
        dialog->ValueFields->SetCheck(0, true);
        dialog->SqlEdit->setPlainText(QStringLiteral("select 不会保存"));
        dialog->OkButton()->click();
    }
    EXPECT_EQ(chart.MastGrid, QStringLiteral("销售表"));
    EXPECT_EQ(chart.DataSQL, QStringLiteral("select 备注,金额 from 销售"));
}

TEST_P(ChartPropertyTest, TheCanvasCommandWritesTheChartIntoItsDesignOnlyWhenConfirmed)
{
    CDlgView &canvas = OpenSalesPanel(NewChart());
    auto *control = dynamic_cast<CChartView *>(Control(canvas, QStringLiteral("图表1")));
    ASSERT_NE(control, nullptr);

    // Refused, then cancelled: nothing changes.
    {
        WhenModal<CChartProperty> user([&](CChartProperty &dialog) {
            dialog.NameEdit->setText(QStringLiteral("不会写入"));
            dialog.OkButton()->click();
            EXPECT_EQ(boxes.last().text, QStringLiteral("图表类型没有选择"));
            dialog.CancelButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(canvas, canvas.Designs.RecordOf(control)->Name));
        ASSERT_EQ(user.Met(), 1);
    }
    EXPECT_EQ(canvas.Modified, 0);
    EXPECT_EQ(canvas.Designs.RecordOf(control)->Name, QStringLiteral("图表1"));
    EXPECT_EQ(control->ControlName(), QStringLiteral("图表1"));

    {
        WhenModal<CChartProperty> user([&](CChartProperty &dialog) {
            dialog.NameEdit->setText(QStringLiteral("销量图"));
            dialog.TypeButtons[1]->click();
            Choose(dialog.Grids, QStringLiteral("销售表"));
            Choose(dialog.XFields, QStringLiteral("月份"));
            for (const char *name : {"数量", "金额"}) {
                const int row = Row(dialog.ValueFields, QString::fromUtf8(name));
                dialog.ValueFields->SetCheck(row, true);
                dialog.ValueFields->SetItemData(row, row == 0 ? 0x00FF00 : 0xFF0000);
            }
            dialog.Legends->setCurrentIndex(0);
            dialog.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(canvas, canvas.Designs.RecordOf(control)->Name));
        ASSERT_EQ(user.Met(), 1);
    }
    EXPECT_EQ(canvas.Modified, 1);
    EXPECT_EQ(Control(canvas, QStringLiteral("销量图")), control);
    // The chart on the canvas has them at once.
    EXPECT_EQ(control->ControlName(), QStringLiteral("销量图"));
    EXPECT_EQ(control->ChartType, 2);
    EXPECT_EQ(control->SignField, QStringLiteral("月份"));
    EXPECT_EQ(control->DataGetField, QStringLiteral("数量-65280;金额-16711680"));
    boxes.clear();
    ASSERT_TRUE(canvas.OnSaveDesign());
    const auto stored = StoredDesign(kSalesNode);
    ASSERT_NE(stored, nullptr);
    const CDlgFile *record = nullptr;
    for (qsizetype i = 0; i < stored->Children.GetSize(); ++i)
        if (auto *child = dynamic_cast<CDlgFile *>(stored->Children.GetAt(i)); child && child->ControlKind == 15)
            record = child;
    ASSERT_NE(record, nullptr);
    const ChartDesign saved = ChartDesign::FromRecord(*record);
    EXPECT_EQ(saved.Name, QStringLiteral("销量图"));
    EXPECT_EQ(saved.ChartType, 2);
    EXPECT_EQ(saved.DataGetType, 0);
    EXPECT_EQ(saved.MastGrid, QStringLiteral("销售表"));
    EXPECT_EQ(saved.SignField, QStringLiteral("月份"));
    EXPECT_EQ(saved.DataGetField, QStringLiteral("数量-65280;金额-16711680"));
    EXPECT_EQ(saved.ShowType, 0);
    EXPECT_EQ(saved.Coordinate, 1);
    EXPECT_EQ(saved.PageRecordCnt, 10);
}

} // namespace

VESK_DATABASE_TEST_SUITE(ChartPropertyTest);

} // namespace vesk::test
