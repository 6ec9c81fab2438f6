#include "contents_values.h"
#include "core/archive_bytes.h"
#include "core/object_encoding.h"
#include "core/xml_doc.h"
#include "reports/fill/report_contents.h"
#include "reports/model/report_page.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vesk::test::PageValues;

// Filled cells on design cells that live as long as the test.
class FilledPages {
public:
    // A design cell with its kind, field, format and decimals, filled with the value.
    FilledCell &add(FilledPage &page, qint32 kind, const QString &field, const QString &value, qint32 format = 0,
                    qint32 decimals = 2)
    {
        auto design = std::make_unique<CReportCell>();
        design->CellKind = kind;
        design->FieldName = field;
        design->Format = format;
        design->Decimals = decimals;
        FilledCell cell;
        cell.Design = design.get();
        cell.Kind = kind;
        cell.Value = value;
        cell.X = 2000;
        cell.Y = -3000;
        cell.Width = 1500;
        cell.Height = -500;
        designs_.push_back(std::move(design));
        page.Cells.push_back(cell);
        return page.Cells.back();
    }
    CReportCell &designOf(const FilledCell &cell) { return const_cast<CReportCell &>(*cell.Design); }

    std::vector<FilledPage> pages(int count, const std::function<void(FilledPage &, int)> &fill = {})
    {
        std::vector<FilledPage> out(static_cast<size_t>(count));
        for (int n = 1; n <= count; ++n) {
            if (fill)
                fill(out[size_t(n - 1)], n);
        }
        return out;
    }

private:
    std::vector<std::unique_ptr<CReportCell>> designs_;
};

TEST(ReportContentsTest, DocumentCarriesSizeTypeAndEveryCellsAttributesInOrder)
{
    FilledPages filled;
    auto pages = filled.pages(2, [&](FilledPage &page, int n) {
        if (n == 2)
            return;
        CReportCell &design = filled.designOf(
            filled.add(page, ReportCellKind::Text, QStringLiteral("名<&>\""), QStringLiteral("甲 & 乙 <b>")));
        design.BackColor = 0xFFFFFF;
        design.BorderColor = 0x0000FF;
        design.HAlign = 2;
        design.VAlign = 0;
        design.LeftBorder = 0;
        design.Font.SetHeight(-400);
        design.Font.SetWeight(700);
        design.Font.SetFaceNameStr(QStringLiteral("黑体"));
        design.Font.TextColor = 0x00FF00;
    });
    const QString xml = WriteReportContents(210, 290, 0, std::move(pages));
    EXPECT_EQ(xml, QStringLiteral("<Contents>\r\n<PAGEWIDTH>210</PAGEWIDTH>\r\n<PAGEHEIGHT>290</PAGEHEIGHT>\r\n"
                                  "<REPORTTYPE>0</REPORTTYPE>\r\n<PAGE1>\r\n"
                                  "<I F=\"名&lt;&amp;&gt;&quot;\" T=\"0\" D=\"0\" X=\"2000\" Y=\"-3000\" W=\"1500\" "
                                  "H=\"-500\" B=\"16777215\" L=\"255\" HS=\"2\" VS=\"0\" LL=\"0\" RL=\"1\" TL=\"1\" "
                                  "BL=\"1\" FH=\"-400\" FN=\"黑体\" FC=\"65280\" FW=\"700\">甲 &amp; 乙 &lt;b&gt;</I>\r\n"
                                  "</PAGE1>\r\n<PAGE2/>\r\n</Contents>\r\n"));
    // The same document as the element builder would write it, so every reader agrees.
    CXmlDoc built;
    built.AddSiblingElement(QStringLiteral("Contents"));
    built.AddChildElementInt(QStringLiteral("PAGEWIDTH"), 210);
    EXPECT_TRUE(xml.startsWith(built.GetDocText().left(built.GetDocText().indexOf(QStringLiteral("</Contents>")))));
    EXPECT_EQ(PageValues(xml), (QList<QStringList>{{QStringLiteral("甲 & 乙 <b>")}, {}}));
}

TEST(ReportContentsTest, PageNumbersAndCountsAreFilledPerPage)
{
    FilledPages filled;
    auto pages = filled.pages(5, [&](FilledPage &page, int) {
        filled.add(page, ReportCellKind::PageNumber, {}, {});
        filled.add(page, ReportCellKind::PageCount, {}, {});
    });
    const QList<QStringList> values = PageValues(WriteReportContents(210, 290, 1, std::move(pages)));
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[1], (QStringList{QStringLiteral("第2页"), QStringLiteral("共5页")}));
    EXPECT_EQ(values[4], (QStringList{QStringLiteral("第5页"), QStringLiteral("共5页")}));
}

// Written page by page, the page count is known only at the end: it is put into
// every page that shows it, however many digits it has and wherever the cells
// stand, and the document is the one written from all pages at once.
TEST(ReportContentsTest, PagesWrittenOneByOneGetTheCountAtTheEnd)
{
    for (const int count : {1, 9, 12, 101}) {
        SCOPED_TRACE(count);
        FilledPages filled;
        const auto fill = [&](FilledPage &page, int n) {
            if (n % 4 == 3)
                return; // a page without cells
            filled.add(page, ReportCellKind::PageCount, {}, {});
            filled.add(page, ReportCellKind::Text, QStringLiteral("名"), QStringLiteral("页%1 <&>").arg(n));
            filled.add(page, ReportCellKind::PageNumber, {}, {});
            filled.add(page, ReportCellKind::PageCount, {}, QStringLiteral("旧值"));
        };
        ReportContentsWriter writer(210, 290, 0);
        for (FilledPage &page : filled.pages(count, fill))
            writer.AddPage(std::move(page));
        const QString text = writer.Finish();
        EXPECT_EQ(text, WriteReportContents(210, 290, 0, filled.pages(count, fill)));
        const QList<QStringList> values = PageValues(text);
        ASSERT_EQ(values.size(), count);
        const QString total = QStringLiteral("共%1页").arg(count);
        EXPECT_EQ(values[0], (QStringList{total, QStringLiteral("页1 <&>"), QStringLiteral("第1页"), total}));
        EXPECT_EQ(values[count - 1].value(3), total);
    }
}

// A report of many pages outgrows the room a small one starts with, whether its
// rows were announced or not: its document is still the one written from all
// pages at once.
TEST(ReportContentsTest, LargeDocumentsAreWrittenAsSmallOnes)
{
    constexpr int kPages = 120, kRows = 80;
    FilledPages filled;
    std::vector<const CReportCell *> designs;
    filled.pages(1, [&](FilledPage &page, int) {
        for (const qint32 kind : {ReportCellKind::PageCount, ReportCellKind::Field, ReportCellKind::PageTotal})
            designs.push_back(filled.add(page, kind, QStringLiteral("金额"), {}).Design);
    });
    const auto fill = [&](FilledPage &page, int n) {
        for (int row = 0; row < kRows; ++row) {
            FilledCell cell;
            cell.Design = designs[1];
            cell.Kind = ReportCellKind::Field;
            cell.Value = QStringLiteral("%1.25 <行>").arg(n * kRows + row);
            cell.Y = -row * 500;
            page.Cells.push_back(cell);
        }
        for (const size_t design : {size_t(0), size_t(2)}) {
            FilledCell cell;
            cell.Design = designs[design];
            cell.Kind = designs[design]->CellKind;
            page.Cells.push_back(cell);
        }
    };
    const QString whole = WriteReportContents(210, 290, 0, filled.pages(kPages, fill));
    ASSERT_GT(whole.size(), qsizetype(1) << 20);
    for (const bool announced : {false, true}) {
        SCOPED_TRACE(announced);
        ReportContentsWriter writer(210, 290, 0);
        if (announced)
            writer.Expect(qsizetype(kPages) * kRows);
        for (FilledPage &page : filled.pages(kPages, fill))
            writer.AddPage(std::move(page));
        EXPECT_EQ(writer.Finish(), whole);
    }
    const QList<QStringList> values = PageValues(whole);
    ASSERT_EQ(values.size(), kPages);
    EXPECT_EQ(values[kPages - 1].value(kRows), QStringLiteral("共%1页").arg(kPages));
}

// Page totals add the field cells of their own page with their field name;
// totals take their Chinese forms by format.
TEST(ReportContentsTest, PageTotalsAveragesAndChineseForms)
{
    FilledPages filled;
    auto pages = filled.pages(2, [&](FilledPage &page, int n) {
        if (n == 1) {
            filled.add(page, ReportCellKind::Field, QStringLiteral("Qty"), QStringLiteral("1.5"));
            filled.add(page, ReportCellKind::FieldByIndex, QStringLiteral("Qty"), QStringLiteral("2"));
            filled.add(page, ReportCellKind::RowColumn, QStringLiteral("Qty"), QStringLiteral("3abc"));
            filled.add(page, ReportCellKind::Field, QStringLiteral("Price"), QStringLiteral("100"));
            filled.add(page, ReportCellKind::Text, QStringLiteral("Qty"), QStringLiteral("1000"));
        }
        filled.add(page, ReportCellKind::PageTotal, QStringLiteral("Qty"), {}, 0, 1);
        filled.add(page, ReportCellKind::PageAverage, QStringLiteral("Qty"), QStringLiteral("原样"));
        filled.add(page, ReportCellKind::PageTotal, QStringLiteral("Qty"), {}, 1);
        filled.add(page, ReportCellKind::GrandTotal, QStringLiteral("Price"), QStringLiteral("1001"), 1);
        filled.add(page, ReportCellKind::GrandAverage, QStringLiteral("Price"), QStringLiteral("-12.5"), 2);
        filled.add(page, ReportCellKind::GrandTotal, QStringLiteral("Price"), QStringLiteral("1001"), 0);
    });
    const QList<QStringList> values = PageValues(WriteReportContents(210, 290, 0, std::move(pages)));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].mid(5), (QStringList{"6.5", "2.17", "陆元伍角", "壹仟零壹元整", "负壹贰点伍", "1001"}));
    // A page without field cells: a total of 0, the average left as it was.
    EXPECT_EQ(values[1], (QStringList{"0.0", "原样", "零元整", "壹仟零壹元整", "负壹贰点伍", "1001"}));
}

TEST(ReportContentsTest, ZeroPagesGiveOnlyTheHead)
{
    const QString xml = WriteReportContents(100, 200, 2, {});
    EXPECT_EQ(xml, QStringLiteral("<Contents>\r\n<PAGEWIDTH>100</PAGEWIDTH>\r\n<PAGEHEIGHT>200</PAGEHEIGHT>\r\n"
                                  "<REPORTTYPE>2</REPORTTYPE>\r\n</Contents>\r\n"));
    ReportContents read;
    ASSERT_TRUE(ReadReportContents(xml, &read));
    EXPECT_EQ(read.PageWidth, 100);
    EXPECT_EQ(read.PageHeight, 200);
    EXPECT_EQ(read.ReportType, 2);
    EXPECT_EQ(read.Pages->BandCount(), 0);
}

// A document read back archives each page as the client stores it in table
// Report: the bytes below are written out by hand from the record layout.
TEST(ReportContentsTest, PagesReadBackArchiveAsTheStoredPageRecords)
{
    const QString xml = QStringLiteral(
        "<Contents><PAGEWIDTH>210</PAGEWIDTH><PAGEHEIGHT>290</PAGEHEIGHT><REPORTTYPE>0</REPORTTYPE>"
        "<PAGE1>"
        "<I F=\"Qty\" T=\"1\" D=\"2\" X=\"2000\" Y=\"-3000\" W=\"1500\" H=\"-500\" B=\"16777215\" L=\"255\" HS=\"2\" "
        "VS=\"0\" LL=\"0\" RL=\"1\" TL=\"1\" BL=\"0\" FH=\"-328\" FN=\"宋体\" FC=\"65280\" FW=\"700\">12.50</I>"
        "<I T=\"17\" D=\"1\" X=\"1\" Y=\"-2\" W=\"3\" H=\"-4\">6901028157643</I>"
        "</PAGE1></Contents>");
    ReportContents read;
    ASSERT_TRUE(ReadReportContents(xml, &read));
    ASSERT_EQ(read.Pages->BandCount(), 1);
    EXPECT_EQ(read.PageWidth, 210);
    EXPECT_EQ(read.PageHeight, 290);

    const auto fontBytes = [](qint32 height, qint32 weight, const QString &face, quint32 colour) {
        ArchiveBytes b;
        b.ints({height, 0, 0, 0, weight}).hex("0000000100000212");
        for (int i = 0; i < 32; ++i)
            b.word(i < face.size() ? face[i].unicode() : 0);
        return b.dword(colour);
    };
    const QByteArray expected =
        ArchiveBytes()
            .newClass("CReportBand", 0)
            .ints({0, 16, 0, 0, 0, 0})
            .emptyTexts(1)
            .int32(0)
            .emptyTexts(1)
            .ints({0, 1}) // option, page number
            .word(2)
            .newClass("CReportCell", 0)
            .emptyTexts(1) // cell text
            .ints({2000, -3000, 3500, -3500, 0xFFFFFF, 255, 1})
            .emptyTexts(1)
            .text(QStringLiteral("Qty"))
            .ints({-1, -1, 0, 2, 2, 0, 0, 1, 1, 0}) // the format is not kept
            .text(QStringLiteral("12.50"))
            .emptyTexts(2)
            .raw(fontBytes(-328, 700, QStringLiteral("宋体"), 0x00FF00))
            .classTag(3)
            .emptyTexts(1)
            .ints({1, -2, 4, -6, 0, 0, 17})
            .emptyTexts(2)
            .ints({-1, -1, 1, 2, 0, 0, 0, 0, 0, 0}) // a barcode keeps its symbology
            .text(QStringLiteral("6901028157643"))
            .emptyTexts(2)
            .raw(fontBytes(0, 0, QString(), 0));
    EXPECT_EQ(ObjectToBytes(read.Pages->Band(0)).toHex(), expected.toHex());
}

TEST(ReportContentsTest, PagesEndAtTheFirstMissingNumber)
{
    const auto pageNumbers = [](const QString &body) {
        ReportContents read;
        EXPECT_TRUE(ReadReportContents(QStringLiteral("<Contents>") + body + QStringLiteral("</Contents>"), &read));
        QList<int> numbers;
        for (qsizetype i = 0; i < read.Pages->BandCount(); ++i)
            numbers << read.Pages->Band(i)->PageNumber << int(read.Pages->Band(i)->CellCount());
        return numbers;
    };
    // Number order, not document order; the first element of a number counts;
    // names that only look like pages are not pages.
    EXPECT_EQ(pageNumbers(QStringLiteral("<PAGE2><I/></PAGE2><PAGE1/><PAGE1><I/></PAGE1><PAGE4/>")),
              (QList<int>{1, 0, 2, 1}));
    EXPECT_EQ(pageNumbers(QStringLiteral("<PAGE01/><PAGE-1/><PAGE/><PAGEX/><PAGE0/><PAGE99999999999/>")), QList<int>{});
    EXPECT_EQ(pageNumbers(QStringLiteral("<PAGE2147483647/><PAGE1/>")), (QList<int>{1, 0}));

    ReportContents read;
    EXPECT_FALSE(ReadReportContents(QStringLiteral("<Contents><PAGE1>"), &read));
    EXPECT_FALSE(ReadReportContents(QString(), &read));
}

// Read page by page, each page is handed on as soon as it can go in number order:
// pages ahead of a missing number wait for it, and a reader that refuses a page
// ends the read there.
TEST(ReportContentsTest, PagesAreHandedOnOneByOneInNumberOrder)
{
    const QString text = QStringLiteral("<Contents><PAGEWIDTH>210</PAGEWIDTH><PAGE1/><PAGE3><I/></PAGE3><PAGE1><I/></PAGE1>"
                                        "<PAGE2><I/><I/></PAGE2><PAGE5/><PAGE4/></Contents>");
    const struct {
        int refuseAt; // the page number refused, 0 for none
        bool read;
        QList<int> pages; // numbers and cell counts as handed on
    } cases[] = {
        {0, true, {1, 0, 2, 2, 3, 1, 4, 0, 5, 0}},
        {3, false, {1, 0, 2, 2, 3, 1}},
        {1, false, {1, 0}},
    };
    for (const auto &c : cases) {
        ReportContents read;
        QList<int> pages;
        const bool whole = ReadReportContents(text, &read, [&](std::unique_ptr<CReportBand> page) {
            pages << page->PageNumber << int(page->CellCount());
            return page->PageNumber != c.refuseAt;
        });
        EXPECT_EQ(whole, c.read) << c.refuseAt;
        EXPECT_EQ(pages, c.pages) << c.refuseAt;
        EXPECT_EQ(read.PageWidth, 210);
        EXPECT_EQ(read.Pages, nullptr);
    }
}

// What the writer writes, the reader reads; the rectangle turns into edges.
TEST(ReportContentsTest, WrittenPagesReadBack)
{
    FilledPages filled;
    auto pages = filled.pages(3, [&](FilledPage &page, int n) {
        for (int i = 0; i < n; ++i)
            filled.add(page, ReportCellKind::Field, QStringLiteral("F"), QStringLiteral("值%1'\"").arg(i));
    });
    ReportContents read;
    ASSERT_TRUE(ReadReportContents(WriteReportContents(210, 290, 0, std::move(pages)), &read));
    ASSERT_EQ(read.Pages->BandCount(), 3);
    const CReportBand &third = *read.Pages->Band(2);
    EXPECT_EQ(third.PageNumber, 3);
    ASSERT_EQ(third.CellCount(), 3);
    EXPECT_EQ(third.Cell(2)->ValueText, QStringLiteral("值2'\""));
    EXPECT_EQ(third.Cell(2)->Rect, (ReportRect{2000, -3000, 3500, -3500}));
    EXPECT_EQ(third.Cell(2)->Font.FaceName(), QStringLiteral("宋体"));
    EXPECT_EQ(third.Cell(2)->Font.LogFont.lfHeight, -328);
}

} // namespace
