// Every kind of cell that adds up, in a list report of two pages on a grid's
// rows, its cells set through the cell properties dialog as a designer sets
// them: the report footer's grand total and average, the detail group's
// footer totals, the page totals and averages and the record numbers, each
// checked against SQL over the same rows on both engines. The grid's focused
// row is the first one, which a footer total once printed in place of the sum.
#include "designer_readings.h"
#include "report_designer_fixture.h"

#include "core/number_text.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "reports/designer/cell_property_dlg.h"
#include "runtime/control_type_code.h"
#include "support/panel_designs.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk::test {
namespace {

const QString kGrid = QStringLiteral("明细面板");
// The grid's query; the field list names its columns in capitals, as every
// result document does.
const QString kGridSql = QStringLiteral("select ItemID,Qty,Price from items order by ItemID");

class ReportTotalsTest : public ReportDesignerTest {
protected:
    void SetUp() override
    {
        ReportDesignerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useLocal();
        // Prices with cents that do not add up exactly in binary.
        exec(QStringLiteral("update items set Price=ItemID*13.37+0.01"));
        auto panel = PanelDesign(QSize(800, 600), QStringLiteral("订单窗口"), QStringLiteral("订单"));
        AddControl(*panel, CONTROL_GRID, QRect(0, 0, 600, 400), kGrid, kGridSql);
        storePanel(401, *panel);
    }

    // A cell set up through the dialog: kind, the grid as its source, the
    // field, the decimals, then "确定".
    void setCell(CReportPage &page, CReportBand &band, qint32 left, const QString &kind, const QString &field,
                 int decimals = 2)
    {
        CReportCell &cell = AddCell(band, ReportCellKind::Text, left, 2500);
        CCellPropertyDlg dialog;
        dialog.Page = &page;
        dialog.Band = &band;
        dialog.Cell = &cell;
        dialog.SourceNodeId = 401;
        dialog.show();
        Choose(dialog.KindBox, kind);
        // Every kind that reads the grid names it as its source.
        if (dialog.SourceBox->isEnabled())
            Choose(dialog.SourceBox, kGrid);
        if (!field.isEmpty()) {
            ASSERT_TRUE(Texts(dialog.FieldBox).contains(field)) << qPrintable(Texts(dialog.FieldBox).join(u','));
            Choose(dialog.FieldBox, field);
        }
        dialog.DecimalsEdit->setText(QString::number(decimals));
        dialog.OkButton()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(ReportCellKindLabel(cell.CellKind), kind);
        if (!field.isEmpty()) {
            ASSERT_EQ(cell.CellSource, kGrid);
            ASSERT_EQ(cell.FieldName, field);
        }
    }

    // One number of SQL over the items, with the decimals.
    QString sql(const QString &expression, const QString &where, int decimals = 2)
    {
        CADOConnection db;
        EXPECT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        CADORecordset rs(db.GetConnection());
        const QString text = QStringLiteral("select %1 as V from items where %2").arg(expression, where);
        EXPECT_TRUE(rs.Open(text, db.GetConnection())) << qPrintable(rs.GetLastErrorText());
        return FormatNumber(decimals, rs.GetFieldText(QStringLiteral("V"), 6, 0).toDouble());
    }
};
VESK_SERVER_TEST_SUITE(ReportTotalsTest);

TEST_P(ReportTotalsTest, EveryTotalMatchesSqlOverTheRowsItCovers)
{
    auto page = std::make_unique<CReportPage>();
    page->MasterSource = kGrid;
    // Page header and footer take 20 mm each of the 250 between the margins:
    // 21 detail rows of 10 mm fit the first page, the other 7 and the footers
    // go on the second.
    CReportBand &pageHeader = AddBand(*page, ReportBandKind::PageHeader, 20);
    CReportBand &detail = AddBand(*page, ReportBandKind::Detail, 10, kGrid);
    CReportBand &groupFooter = AddBand(*page, ReportBandKind::GroupFooter, 10, kGrid);
    CReportBand &footer = AddBand(*page, ReportBandKind::ReportFooter, 10, kGrid);
    CReportBand &pageFooter = AddBand(*page, ReportBandKind::PageFooter, 20);
    AddCell(pageHeader, ReportCellKind::Text, 0, 5000).CellText = QStringLiteral("明细");
    ASSERT_NO_FATAL_FAILURE(setCell(*page, detail, 0, QStringLiteral("行序号"), QString()));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, detail, 2500, QStringLiteral("字段"), QStringLiteral("QTY"), 0));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, detail, 5000, QStringLiteral("字段"), QStringLiteral("PRICE")));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, groupFooter, 0, QStringLiteral("总合计"), QStringLiteral("PRICE")));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, groupFooter, 2500, QStringLiteral("总平均"), QStringLiteral("QTY"), 3));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, footer, 0, QStringLiteral("总合计"), QStringLiteral("PRICE")));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, footer, 2500, QStringLiteral("总平均"), QStringLiteral("PRICE"), 4));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, footer, 5000, QStringLiteral("总合计"), QStringLiteral("QTY"), 0));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, pageFooter, 0, QStringLiteral("页合计"), QStringLiteral("PRICE")));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, pageFooter, 2500, QStringLiteral("页平均"), QStringLiteral("PRICE"), 3));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, pageFooter, 5000, QStringLiteral("页合计"), QStringLiteral("QTY"), 0));
    ASSERT_NO_FATAL_FAILURE(setCell(*page, pageFooter, 7500, QStringLiteral("总页数"), QString()));
    storeReport(402, *page);

    // As a panel sends it for its grid: the query, and the focused row (the
    // first) as the master record.
    CSendData sent = request(RequestCommand::FillReport);
    sent.Number1 = 402;
    sent.Text10 = kGridSql;
    sent.Text6 = QStringLiteral("items");
    sent.Text7 = QStringLiteral("ItemID");
    sent.Text8 = QStringLiteral("1");
    const auto reply = submit(sent);
    ASSERT_TRUE(reply && reply->Status == 1) << (reply ? qPrintable(reply->Message) : "no reply");
    const QString document = reply->ResultXml;
    ASSERT_EQ(PageValues(document).size(), 2);

    // The record numbers say which rows each page holds.
    const QStringList numbers = CellsOf(document, ReportCellKind::RecordNumber);
    ASSERT_EQ(numbers.size(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(numbers[i], QStringLiteral(":%1").arg(i + 1));
    const QString firstPage = QStringLiteral("ItemID<=21"), secondPage = QStringLiteral("ItemID>21");
    EXPECT_EQ(CellsOf(document, ReportCellKind::PageTotal),
              (QStringList{"PRICE:" + sql("sum(Price)", firstPage), "QTY:" + sql("sum(Qty)", firstPage, 0),
                           "PRICE:" + sql("sum(Price)", secondPage), "QTY:" + sql("sum(Qty)", secondPage, 0)}));
    EXPECT_EQ(CellsOf(document, ReportCellKind::PageAverage),
              (QStringList{"PRICE:" + sql("avg(Price)", firstPage, 3), "PRICE:" + sql("avg(Price)", secondPage, 3)}));
    EXPECT_EQ(CellsOf(document, ReportCellKind::PageCount), (QStringList{":共2页", ":共2页"}));

    // The group's footer and the report's footer add up all 28 rows, not the
    // focused one (Price 13.38).
    const QString all = QStringLiteral("1=1");
    EXPECT_EQ(CellsOf(document, ReportCellKind::GrandTotal),
              (QStringList{"PRICE:" + sql("sum(Price)", all), "PRICE:" + sql("sum(Price)", all),
                           "QTY:" + sql("sum(Qty)", all, 0)}));
    // Qty is an integer column: its average is cut to a whole number, as the
    // recordset averages integers.
    EXPECT_EQ(CellsOf(document, ReportCellKind::GrandAverage),
              (QStringList{"QTY:" + QString::number(sql("sum(Qty)", all, 0).toInt() / 28),
                           "PRICE:" + sql("avg(Price)", all, 4)}));

    // "打印焦点行" on the report footer keeps its totals on the focused row.
    footer.KeySwitch = 1;
    storeReport(403, *page);
    sent.Number1 = 403;
    const auto focused = submit(sent);
    ASSERT_TRUE(focused && focused->Status == 1);
    const QStringList totals = CellsOf(focused->ResultXml, ReportCellKind::GrandTotal);
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(totals[1], "PRICE:" + sql("sum(Price)", QStringLiteral("ItemID=1")));
}

} // namespace
} // namespace vesk::test
