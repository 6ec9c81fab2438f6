// The chart in a real panel beside the grid it draws from, on both engines: the
// JSON of each chart kind and data mode made of the grid's loaded rows, escaped;
// the grid's code 9 after its load, kept until the page has loaded and then drawn
// by the program's own chart page on the real browser (columns, lines, a pie); and
// the designs that never call the page.
#include "../runtime/panel_engine_fixture.h"
#include "support/assist_pages.h"
#include "support/grab_png.h"

#include "controls/chart_view.h"
#include "controls/edit_ch.h"
#include "controls/register_controls.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"
#include "runtime/control_command.h"
#include "runtime/my_log.h"
#include "support/event_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vesk::test {
namespace {

constexpr int kChartNode = 430;

class ChartViewTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        RegisterGridControl();
        UseSoftPrecision(2);
        ASSERT_TRUE(LayAssistPages(folder.path()));
        exec(QStringLiteral("create table 销售(ID int primary key, 月份 varchar(10), 销量 int, 利润 numeric(8,2))"));
        exec(QStringLiteral("insert into 销售 values(1, '一月', 120, 10.5)"));
        exec(QStringLiteral("insert into 销售 values(2, '二\"月\\', 80, -3.25)"));
        exec(QStringLiteral("insert into 销售 values(3, '三月', 200, NULL)"));
    }

    // The panel: the sales grid on the left, naming the chart as its related
    // control, and the chart on the right; an edit for the page number.
    std::unique_ptr<CMyLog> OpenChartPanel(const std::function<void(CDlgFile &)> &design)
    {
        exec(QStringLiteral("delete from model where ID=%1").arg(kChartNode));
        auto root = PanelDesign(QSize(760, 340), QStringLiteral("销售图表"));
        CDlgFile &grid = AddControl(*root, 8, {10, 10, 300, 200}, QStringLiteral("销售表"));
        SetDesignS(grid, 1, QStringLiteral("select ID,月份,销量,利润 from 销售 order by ID"));
        SetDesignS(grid, 2, QStringLiteral("销售"));
        SetDesignS(grid, 3, QStringLiteral("ID"));
        SetDesignS(grid, 8, QStringLiteral("图表"));
        SetDesignI(grid, 4, 50); // rows per page
        CDlgFile &chart = AddControl(*root, 15, {320, 10, 430, 300}, QStringLiteral("图表"));
        SetDesignS(chart, 1, QStringLiteral("销售表"));
        SetDesignS(chart, 2, QStringLiteral("月份"));
        SetDesignS(chart, 3, QStringLiteral("销量-件;利润-元"));
        SetDesignS(chart, 4, QStringLiteral("月度\"销售\""));
        SetDesignS(chart, 5, QStringLiteral("月份"));
        SetDesignS(chart, 6, QStringLiteral("数量"));
        SetDesignI(chart, 4, 1);
        SetDesignI(chart, 7, 30);
        AddControl(*root, 3, {10, 230, 120, 22}, QStringLiteral("页号"));
        design(chart);
        StorePanel(db, ModelNodeRow{kChartNode, 0, QStringLiteral("销售图表"), 2, 1}, root.get());
        auto host = std::make_unique<CMyLog>();
        host->SetNodeID(kChartNode);
        // As the menu opens a dialog panel, without its modal loop: the grid's rows
        // are asked for with the panel's data.
        host->OnInitDialog();
        host->resize(760, 340);
        host->show();
        return host;
    }

    template <class Control>
    static Control *Find(const CMyLog &panel, const QString &name)
    {
        for (const KeyValueItem &item : panel.Controls)
            if (item.Name == name)
                if (auto *control = dynamic_cast<Control *>(item.Value.data()))
                    return control;
        return nullptr;
    }

    // What the page shows, once it shows a chart of the type.
    static QJsonObject Shown(CChartView *chart, const QString &type)
    {
        QJsonObject shown;
        waitUntil(
            [&] {
                shown = QJsonDocument::fromJson(chart->CallFunction(QStringLiteral("DescribeChart"), QString()).toUtf8())
                            .object();
                return shown.value(QStringLiteral("type")).toString() == type;
            });
        return shown;
    }

    // Code 9 from the grid, as the grid sends it after a load.
    static LRESULT Reload(CChartView *chart, CGridCtrl *grid, const QString &value = QStringLiteral("1"))
    {
        ControlCommandRecord record;
        record.target = chart->ControlName();
        record.value = value;
        record.param = grid;
        return SendDataChange(chart, CMD_RELOAD, &record);
    }

    QString Png(const QString &name) const
    {
        return QStringLiteral("chart_%1_%2").arg(name, onPostgres() ? u"pg" : u"sqlite");
    }
};

TEST_P(ChartViewTest, EachKindAndDataModeMakesItsJsonOfTheGridsRows)
{
    auto panel = OpenChartPanel([](CDlgFile &) {});
    auto *chart = Find<CChartView>(*panel, QStringLiteral("图表"));
    auto *grid = Find<CGridCtrl>(*panel, QStringLiteral("销售表"));
    ASSERT_TRUE(chart && grid);
    EXPECT_EQ(chart->Kind(), CONTROL_CHART);
    EXPECT_EQ(chart->Url(), QUrl::fromLocalFile(folder.file(QStringLiteral("Assist/Chart/Chart.html"))));
    ASSERT_EQ(grid->GetRowCount(), 4) << "the header row and three rows";
    // The grid shows a missing profit as a zero.
    EXPECT_EQ(grid->GetItemText(3, 3), QStringLiteral("0.00"));

    const QString head = QStringLiteral(
        R"({"ChartType":"%1","ChartCaption":"月度\"销售\"","XCaption":"月份","YCaption":"数量","XAngle":"30",)");
    const QString months = QStringLiteral(R"(["一月","二\"月\\","三月"])");
    // Data mode 1 reads the current row: the second.
    const struct {
        int kind;
        int mode;
        QString fields;
        QString json; // without the head
    } cases[] = {
        {1, 0, QStringLiteral("销量-件;利润-元"),
         R"("xAxis":)" + months + R"(,"Series":[{"name":"销量","data":[120,80,200]},{"name":"利润","data":[10.50,-3.25,0.00]}]})"},
        {1, 1, QStringLiteral("销量-件;利润-元"),
         QStringLiteral(R"("xAxis":["销量","利润"],"Series":[{"name":"月份","data":[80,-3.25]}]})")},
        {3, 0, QStringLiteral("销量-件;利润-元"),
         R"("SignField":"销量","xAxis":)" + months + R"(,"Series":[120,80,200]})"},
        {3, 1, QStringLiteral("销量-件;利润-元"),
         QStringLiteral(R"("SignField":"月份","xAxis":["月份","销量","利润"],"Series":["二\"月\\",80,-3.25]})")},
        // Kinds 2, 5, 6 and 8 take the form of 1, kind 9 that of 3.
        {2, 0, QStringLiteral("利润-元"), R"("xAxis":)" + months + R"(,"Series":[{"name":"利润","data":[10.50,-3.25,0.00]}]})"},
        {9, 0, QStringLiteral("利润-元;销量-件"), R"("SignField":"利润","xAxis":)" + months + R"(,"Series":[10.50,-3.25,0.00]})"},
        // An entry without "-" names no column: a series of nothing.
        {8, 0, QStringLiteral("销量"), R"("xAxis":)" + months + R"(,"Series":[{"name":"","data":[null,null,null]}]})"},
        {4, 0, QStringLiteral("销量-件"), QString()},
        {4, 1, QStringLiteral("销量-件"), QString()},
        {7, 0, QStringLiteral("销量-件"), QString()},
        {1, 2, QStringLiteral("销量-件"), QString()},
    };
    grid->SetFocusCell(2, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 mode %2").arg(c.kind).arg(c.mode).toStdString());
        chart->ChartType = c.kind;
        chart->ChartGetData = c.mode;
        chart->DataGetField = c.fields;
        const QString json = chart->BuildJson(*grid);
        EXPECT_EQ(json, c.json.isEmpty() ? QString() : head.arg(c.kind) + c.json) << qPrintable(json);
        if (!json.isEmpty()) {
            EXPECT_FALSE(QJsonDocument::fromJson(json.toUtf8()).isNull()) << qPrintable(json);
        }
    }

    // Mode 0 needs a sign field, mode 1 a current data row.
    chart->SignField.clear();
    chart->ChartGetData = 0;
    for (int kind : {1, 3}) {
        chart->ChartType = kind;
        EXPECT_EQ(chart->BuildJson(*grid), QString()) << kind;
    }
    chart->SignField = QStringLiteral("月份");
    chart->ChartGetData = 1;
    grid->SetFocusCell(-1, -1);
    EXPECT_EQ(chart->BuildJson(*grid), QString());
}

TEST_P(ChartViewTest, TheGridsRowsWaitForThePageAndAreDrawnAsColumnsLinesAndAPie)
{
    auto panel = OpenChartPanel([](CDlgFile &) {});
    auto *chart = Find<CChartView>(*panel, QStringLiteral("图表"));
    auto *grid = Find<CGridCtrl>(*panel, QStringLiteral("销售表"));
    ASSERT_TRUE(chart && grid);
    // The grid loaded with the panel and sent its rows before the page was there:
    // the chart keeps the JSON until the page has loaded, then draws it.
    EXPECT_FALSE(chart->PageLoaded());
    EXPECT_TRUE(chart->PendingJson().startsWith(QStringLiteral(R"({"ChartType":"1")"))) << qPrintable(chart->PendingJson());
    ASSERT_TRUE(chart->WaitForLoad(vesk::test::kPatienceMs));
    EXPECT_TRUE(chart->PageLoaded());
    EXPECT_TRUE(chart->PendingJson().isEmpty());
    QJsonObject shown = Shown(chart, QStringLiteral("bar"));
    EXPECT_EQ(shown.value(QStringLiteral("title")).toString(), QStringLiteral("月度\"销售\""));
    EXPECT_EQ(shown.value(QStringLiteral("labels")).toArray(),
              (QJsonArray{QStringLiteral("一月"), QStringLiteral("二\"月\\"), QStringLiteral("三月")}));
    const QJsonArray columns = shown.value(QStringLiteral("datasets")).toArray();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].toObject().value(QStringLiteral("data")).toArray(), (QJsonArray{120, 80, 200}));
    EXPECT_EQ(columns[1].toObject().value(QStringLiteral("data")).toArray(), (QJsonArray{10.5, -3.25, 0}));
    // The first series' columns in the page's first colour, the second's in its
    // second, once the page has painted them.
    EXPECT_TRUE(waitUntil([&] {
        return pixelsNear(chart, QColor(0x1f, 0x77, 0xb4)) > 2000 && pixelsNear(chart, QColor(0xd6, 0x27, 0x28)) > 50;
    })) << pixelsNear(chart, QColor(0x1f, 0x77, 0xb4)) << " " << pixelsNear(chart, QColor(0xd6, 0x27, 0x28));
    grabToPng(panel.get(), Png(QStringLiteral("columns")));

    // Lines: the series as lines, redrawn on the grid's next code 9.
    chart->ChartType = 2;
    EXPECT_EQ(Reload(chart, grid), 1);
    shown = Shown(chart, QStringLiteral("line"));
    EXPECT_EQ(shown.value(QStringLiteral("datasets")).toArray().size(), 2);
    int lineBlue = 0;
    EXPECT_TRUE(waitUntil([&] {
        lineBlue = pixelsNear(chart, QColor(0x1f, 0x77, 0xb4));
        return lineBlue > 200 && lineBlue < 2000;
    })) << lineBlue << " pixels of the first colour: lines, not columns";
    grabToPng(panel.get(), Png(QStringLiteral("lines")));

    // A pie of the current row's columns would hold the label text; of the sales, a
    // slice per month in the page's first three colours.
    chart->ChartType = 3;
    EXPECT_EQ(Reload(chart, grid), 1);
    shown = Shown(chart, QStringLiteral("pie"));
    EXPECT_EQ(shown.value(QStringLiteral("datasets")).toArray()[0].toObject().value(QStringLiteral("data")).toArray(),
              (QJsonArray{120, 80, 200}));
    const QList<QColor> slices{QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c)};
    const auto allSlicesDrawn = [&] {
        return std::all_of(slices.begin(), slices.end(),
                           [&](const QColor &slice) { return pixelsNear(chart, slice) > 1000; });
    };
    EXPECT_TRUE(waitUntil(allSlicesDrawn));
    for (const QColor &slice : slices)
        EXPECT_GT(pixelsNear(chart, slice), 1000) << qPrintable(slice.name());
    grabToPng(panel.get(), Png(QStringLiteral("pie")));

    // Code 9 with a value other than "1" does not draw in mode 0, but answers 1;
    // any other data mode answers 0.
    chart->ChartType = 1;
    EXPECT_EQ(Reload(chart, grid, QStringLiteral("0")), 1);
    runEventsFor(200);
    EXPECT_EQ(Shown(chart, QStringLiteral("pie")).value(QStringLiteral("type")).toString(), QStringLiteral("pie"));
    chart->ChartGetData = 5;
    EXPECT_EQ(Reload(chart, grid), 0);
}

TEST_P(ChartViewTest, KindsWithoutJsonAndOtherDataSourcesNeverCallThePage)
{
    const struct {
        const char *name;
        int kind;
        int dataGetType;
    } cases[] = {{"kind 4", 4, 0}, {"kind 7", 7, 0}, {"data source 1", 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = OpenChartPanel([&](CDlgFile &chart) {
            SetDesignI(chart, 4, c.kind);
            SetDesignI(chart, 5, c.dataGetType);
        });
        auto *chart = Find<CChartView>(*panel, QStringLiteral("图表"));
        auto *grid = Find<CGridCtrl>(*panel, QStringLiteral("销售表"));
        ASSERT_TRUE(chart && grid);
        EXPECT_TRUE(chart->PendingJson().isEmpty());
        ASSERT_TRUE(chart->WaitForLoad(vesk::test::kPatienceMs));
        EXPECT_EQ(Reload(chart, grid), 1);
        runEventsFor(200);
        EXPECT_EQ(chart->CallFunction(QStringLiteral("DescribeChart"), QString()), QString());
    }

    // A grid left with its header row only still sends its rows: an empty chart
    // replaces the old one. Paging has no pages: every paging code answers 0.
    auto panel = OpenChartPanel([](CDlgFile &) {});
    auto *chart = Find<CChartView>(*panel, QStringLiteral("图表"));
    auto *grid = Find<CGridCtrl>(*panel, QStringLiteral("销售表"));
    ASSERT_TRUE(chart && grid && chart->WaitForLoad(vesk::test::kPatienceMs));
    ASSERT_FALSE(Shown(chart, QStringLiteral("bar")).isEmpty());
    exec(QStringLiteral("delete from 销售"));
    ControlCommandRecord reload;
    reload.target = grid->ControlName;
    SendDataChange(grid, CMD_RELOAD, &reload);
    ASSERT_EQ(grid->GetRowCount(), 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QJsonObject shown = Shown(chart, QStringLiteral("bar"));
            return shown.value(QStringLiteral("labels")).toArray().isEmpty();
        }));
    Find<CEditCh>(*panel, QStringLiteral("页号"))->SetValue(QStringLiteral("0"));
    for (int code : {CMD_GOTO_PAGE, CMD_PREVIOUS_PAGE, CMD_NEXT_PAGE, CMD_FIRST_PAGE, CMD_LAST_PAGE}) {
        ControlCommandRecord record;
        record.value = QStringLiteral("页号");
        EXPECT_EQ(SendDataChange(chart, code, &record), 0) << code;
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_DATABASE_TEST_SUITE(ChartViewTest);

} // namespace
} // namespace vesk::test
