/*
 * Checks the report model's defaults and its archive form. A band writes its eight fields, then a
 * cell count and its cells field by field, font last, and reads back from those bytes. A page
 * archives only its bands, so its own settings come back at their defaults. Copying a cell leaves
 * the target's font and RuntimeFlag as they were, and band and cell kind numbers map to labels.
 * Expected bytes are built with ArchiveBytes and compared as hex, so a failure shows where the
 * streams part.
 */
#include "core/archive_bytes.h"
#include "core/object_encoding.h"
#include "reports/model/report_page.h"

#include <gtest/gtest.h>

namespace {

// The bytes of a band's eight fields before its cell array.
ArchiveBytes bandFields(qint32 kind, qint32 height, const ReportRect &rect, const QString &source, qint32 keySwitch,
                        const QString &detailSwitch, qint32 option, qint32 pageNumber)
{
    // Order: kind, height and the four rect edges, then source, the key switch, the detail switch,
    // then option and page number.
    ArchiveBytes b;
    b.ints({kind, height, rect.left, rect.top, rect.right, rect.bottom});
    // An empty string goes through emptyTexts(1) rather than text(), matching the form the archive
    // gives an empty string.
    source.isEmpty() ? b.emptyTexts(1) : b.text(source);
    b.int32(keySwitch);
    detailSwitch.isEmpty() ? b.emptyTexts(1) : b.text(detailSwitch);
    return b.ints({option, pageNumber});
}

TEST(ReportModelTest, NewRecordsCarryTheirDefaults)
{
    // These defaults are what a page, band or cell reads back as whenever the archive does not
    // carry a field.
    const CReportPage page;
    EXPECT_EQ(page.ReportType, 0);
    EXPECT_EQ(page.PageWidth, 210);
    EXPECT_EQ(page.PageHeight, 290);
    EXPECT_EQ(page.LeftMargin, 20);
    EXPECT_EQ(page.RightMargin, 20);
    EXPECT_EQ(page.TopMargin, 20);
    EXPECT_EQ(page.BottomMargin, 20);
    EXPECT_EQ(page.BandCount(), 0);

    const CReportBand band;
    EXPECT_EQ(band.BandKind, 0);
    EXPECT_EQ(band.BandHeight, 16);
    EXPECT_EQ(band.KeySwitch, 0);
    EXPECT_EQ(band.PageNumber, -1);

    const CReportCell cell;
    EXPECT_EQ(cell.BackColor, 0xFFFFFF);
    EXPECT_EQ(cell.BorderColor, 0);
    EXPECT_EQ(cell.Decimals, 2);
    EXPECT_EQ(cell.RefRow, -1);
    EXPECT_EQ(cell.RefColumn, -1);
    EXPECT_EQ(cell.HAlign, 1);
    EXPECT_EQ(cell.VAlign, 1);
    // One sum covers all four border flags of a fresh cell.
    EXPECT_EQ(cell.LeftBorder + cell.TopBorder + cell.RightBorder + cell.BottomBorder, 4);
    EXPECT_EQ(cell.Font.LogFont.lfHeight, -328);
    EXPECT_EQ(cell.Font.LogFont.lfWeight, 400);
    EXPECT_EQ(cell.Font.FaceName(), QStringLiteral("宋体"));
}

TEST(ReportModelTest, EmptyBandArchivesItsFieldsAndACountOfZero)
{
    CReportBand band;
    band.BandKind = 13;
    band.BandHeight = 8;
    band.Rect = {1, -2, 300, -800};
    band.BandSource = QStringLiteral("明细");
    band.KeySwitch = 1;
    band.DetailSwitch = QStringLiteral("a;b");
    band.BandOption = 5;
    band.PageNumber = 3;
    // A class header with schema 0, the eight fields, then a word of 0 as the cell count.
    const QByteArray expected = ArchiveBytes()
                                    .newClass("CReportBand", 0)
                                    .raw(bandFields(13, 8, {1, -2, 300, -800}, QStringLiteral("明细"), 1,
                                                    QStringLiteral("a;b"), 5, 3))
                                    .word(0);
    // Hex on both sides makes a failure print the two byte streams side by side.
    EXPECT_EQ(ObjectToBytes(&band).toHex(), expected.toHex());

    // Reading the expected bytes, not the ones just written, tests the reader apart from the
    // writer.
    const auto back = ObjectCast<CReportBand>(BytesToObject(expected));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CellCount(), 0);
    EXPECT_EQ(back->Rect, band.Rect);
    EXPECT_EQ(back->BandSource, band.BandSource);
    EXPECT_EQ(back->DetailSwitch, band.DetailSwitch);
    EXPECT_EQ(back->KeySwitch, 1);
    EXPECT_EQ(back->BandOption, 5);
    EXPECT_EQ(back->PageNumber, 3);
}

// Cells follow the band: the class header on the first, a class reference on
// the next; each cell's fields in their order, the font last.
TEST(ReportModelTest, CellsArchiveFieldByField)
{
    CReportBand band;
    for (int i = 0; i < 2; ++i) {
        auto cell = std::make_unique<CReportCell>();
        cell->CellText = QStringLiteral("t%1").arg(i);
        cell->Rect = {10, -20, 110, -520};
        cell->CellKind = ReportCellKind::Field;
        cell->FieldName = QStringLiteral("Qty");
        cell->ValueText = QStringLiteral("v");
        cell->Font.TextColor = 0x0000FF;
        band.AddCell(std::move(cell));
    }
    // Every field a cell archives, in order; only text, rect, kind, field name, value and text
    // colour differ from the defaults.
    const auto cellBytes = [](const char *text) {
        ArchiveBytes b;
        b.text(QString::fromLatin1(text)).ints({10, -20, 110, -520, 0xFFFFFF, 0, 1});
        b.emptyTexts(1).text(QStringLiteral("Qty"));
        // RefRow and RefColumn at their default of -1 lead this run of untouched fields.
        b.ints({-1, -1, 0, 2, 1, 1, 1, 1, 1, 1});
        b.text(QStringLiteral("v")).emptyTexts(2);
        // The font closes the cell: the default height with the text colour set above.
        return b.defaultFont(-328, 0x0000FF);
    };
    // The first cell carries the class header; the second refers back to that class with a tag
    // instead of a second header.
    const QByteArray expected = ArchiveBytes()
                                    .newClass("CReportBand", 0)
                                    .raw(bandFields(0, 16, {}, {}, 0, {}, 0, -1))
                                    .word(2)
                                    .newClass("CReportCell", 0)
                                    .raw(cellBytes("t0"))
                                    .classTag(3)
                                    .raw(cellBytes("t1"));
    EXPECT_EQ(ObjectToBytes(&band).toHex(), expected.toHex());
    const auto back = ObjectCast<CReportBand>(BytesToObject(expected));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->CellCount(), 2);
    EXPECT_EQ(back->Cell(1)->CellText, QStringLiteral("t1"));
    EXPECT_EQ(back->Cell(1)->Font.TextColor, 0x0000FFu);
    // Writing what was read gives the very same bytes, so the round trip loses nothing.
    EXPECT_EQ(ObjectToBytes(back.get()), expected);

    // Only cells may stand in a band.
    CReportBand wrong;
    // Cells is filled directly, since AddCell takes only cells; the reader then refuses the band
    // and returns nothing.
    wrong.Cells.Add(std::make_unique<CReportBand>());
    EXPECT_FALSE(BytesToObject(ObjectToBytes(&wrong)));
}

TEST(ReportModelTest, PageArchivesOnlyItsBands)
{
    CReportPage page;
    page.ReportType = 1;
    page.PageWidth = 100;
    page.TopMargin = 5;
    page.MasterSource = QStringLiteral("订单");
    page.DetailSources = QStringLiteral("明细");
    auto band = std::make_unique<CReportBand>();
    band->BandKind = ReportBandKind::Detail;
    band->AddCell(std::make_unique<CReportCell>());
    page.AddBand(std::move(band));
    page.AddBand(std::make_unique<CReportBand>());

    // ReportType, PageWidth, TopMargin and both sources were changed before writing, yet all come
    // back at their defaults, because only the bands are stored.
    const auto back = ObjectCast<CReportPage>(BytesToObject(ObjectToBytes(&page)));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->BandCount(), 2);
    EXPECT_EQ(back->Band(0)->BandKind, ReportBandKind::Detail);
    EXPECT_EQ(back->Band(0)->CellCount(), 1);
    EXPECT_EQ(back->Band(1)->CellCount(), 0);
    EXPECT_EQ(back->ReportType, 0);
    EXPECT_EQ(back->PageWidth, 210);
    EXPECT_EQ(back->TopMargin, 20);
    EXPECT_TRUE(back->MasterSource.isEmpty());
    EXPECT_TRUE(back->DetailSources.isEmpty());
}

TEST(ReportModelTest, CopyLeavesFontAndSelectionMark)
{
    CReportCell source;
    source.CellText = QStringLiteral("a");
    source.Rect = {1, 2, 3, 4};
    source.BackColor = 7;
    source.BorderColor = 8;
    source.CellKind = ReportCellKind::Query;
    source.CellSource = QStringLiteral("s");
    source.FieldName = QStringLiteral("f");
    source.RefRow = 1;
    source.RefColumn = 2;
    source.Format = 1;
    source.Decimals = 4;
    source.HAlign = 2;
    source.VAlign = 0;
    source.LeftBorder = source.TopBorder = source.RightBorder = source.BottomBorder = 0;
    source.ValueText = QStringLiteral("v");
    source.DisplayRule = QStringLiteral("r");
    source.Query = QStringLiteral("q");
    source.Font.SetHeight(-500);
    source.RuntimeFlag = 1;

    CReportCell target;
    target.Font.SetFaceNameStr(QStringLiteral("黑体"));
    // The target's face name was set first, so the checks below can show the copy did not take the
    // source's font.
    target = source;
    source.Font = target.Font; // the archive compares whole records: give both one font
    // The copy does not take RuntimeFlag (target keeps 0), so the source drops its flag before the
    // bytes are compared.
    source.RuntimeFlag = 0;
    EXPECT_EQ(ObjectToBytes(&target), ObjectToBytes(&source));
    EXPECT_EQ(target.Font.FaceName(), QStringLiteral("黑体"));
    EXPECT_EQ(target.RuntimeFlag, 0);

    const QByteArray before = ObjectToBytes(&target);
    // Self-assignment through a reference must leave every archived field as it was.
    CReportCell &self = target;
    target = self;
    EXPECT_EQ(ObjectToBytes(&target), before);
}

TEST(ReportModelTest, KindLabels)
{
    // Kinds 0 to 6 are the report's own bands. As the table shows, a tens digit numbers a group:
    // units 2, 3 and 4 give its header, detail and footer (12 is 明细头1, 102 is 明细头10). Other kinds,
    // like 7, 9 or 15, have an empty label.
    const std::pair<qint32, const char *> bands[] = {
        {0, "页头"}, {1, "表头"}, {2, "明细头"}, {3, "明细"}, {4, "明细尾"}, {5, "表尾"}, {6, "页尾"},
        {7, ""},     {9, ""},     {12, "明细头1"}, {13, "明细1"}, {14, "明细尾1"}, {102, "明细头10"}, {15, ""},
    };
    for (const auto &[kind, label] : bands)
        EXPECT_EQ(ReportBandKindLabel(kind), QString::fromUtf8(label)) << kind;
    EXPECT_EQ(ReportCellKindLabel(ReportCellKind::Text), QStringLiteral("文本"));
    EXPECT_EQ(ReportCellKindLabel(ReportCellKind::RecordNumber), QStringLiteral("行序号"));
    // A kind with no label, and a number past the kinds, both give an empty string rather than
    // failing.
    EXPECT_EQ(ReportCellKindLabel(ReportCellKind::Barcode), QString());
    EXPECT_EQ(ReportCellKindLabel(19), QString());
}

} // namespace
