/*
 * Tests the conversion of a report page to its design-record tree (CDlgFile) and back. A sample
 * page with every field set to a distinct value is converted, archived, unarchived and read back.
 * The result is compared with the original by archive bytes, so a field that is lost or swapped
 * shows up. Other tests check which record slot each field lands in, that a childless band record
 * reads as a band without cells, and that stored lengths out of range make ReportPageFromDesign
 * return null while the largest allowed page still reads.
 */
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// Band b gets b cells, so bands 0, 1 and 2 hold 0, 1 and 2 cells. Every value differs between
// bands and cells, so a slot mix-up changes the bytes.
std::unique_ptr<CReportPage> samplePage()
{
    auto page = std::make_unique<CReportPage>();
    page->ReportType = 1;
    page->PageWidth = 297;
    page->PageHeight = 210;
    page->LeftMargin = 11;
    page->RightMargin = 12;
    page->TopMargin = 13;
    page->BottomMargin = 14;
    page->MasterSource = QStringLiteral("订单");
    page->DetailSources = QStringLiteral("明细;备注");
    for (int b = 0; b < 3; ++b) {
        auto band = std::make_unique<CReportBand>();
        // Gives kinds 1, 13 and 23 for bands 0, 1 and 2.
        band->BandKind = b == 0 ? 1 : 10 * b + 3;
        band->BandHeight = 10 + b;
        band->Rect = {0, 100 * b, 800, 100 * b + 60};
        band->BandSource = QStringLiteral("源%1").arg(b);
        band->KeySwitch = b % 2;
        band->DetailSwitch = b == 1 ? QStringLiteral("明细") : QString();
        band->BandOption = 40 + b;
        band->PageNumber = 9; // not stored
        for (int c = 0; c < b; ++c) {
            auto cell = std::make_unique<CReportCell>();
            cell->CellText = QStringLiteral("文本%1").arg(c);
            // For c = 1 this is left 100, top -10, right 190, bottom -510. The slot test reads it
            // back as width 90 and height -500.
            cell->Rect = {100 * c, -10, 100 * c + 90, -510};
            cell->BackColor = 0x00FF00 + c;
            cell->BorderColor = 0x0000FF;
            cell->CellKind = c + 1;
            cell->CellSource = QStringLiteral("源");
            cell->FieldName = QStringLiteral("F%1").arg(c);
            cell->RefRow = c;
            cell->RefColumn = c + 1;
            cell->Format = 2;
            cell->Decimals = 3;
            cell->HAlign = 0;
            cell->VAlign = 2;
            cell->LeftBorder = 0;
            cell->TopBorder = 1;
            cell->RightBorder = 0;
            cell->BottomBorder = 1;
            cell->ValueText = QStringLiteral("aGVsbG8=");
            cell->DisplayRule = QStringLiteral("?文本0+1");
            cell->Query = QStringLiteral("select 1");
            cell->Font.SetFaceNameStr(QStringLiteral("黑体"));
            cell->Font.SetHeight(-400);
            cell->Font.SetWeight(700);
            cell->Font.TextColor = 0x123456;
            // The whole font is kept, not face, height and weight only.
            cell->Font.LogFont.lfItalic = 1;
            cell->Font.LogFont.lfUnderline = 1;
            cell->Font.LogFont.lfStrikeOut = 1;
            cell->Font.LogFont.lfCharSet = 134;
            cell->RuntimeFlag = 1; // not stored
            band->AddCell(std::move(cell));
        }
        page->AddBand(std::move(band));
    }
    return page;
}

// Everything the design keeps, as archive bytes of a page whose fields are all
// in its bands (the page itself archives only its bands).
QByteArray bandsOf(const CReportPage &page)
{
    return ObjectToBytes(&page);
}

// The page goes through the same archive bytes a stored design does, not just the in-memory tree.
TEST(ReportDesignTest, SavedAndReadAgainGivesTheSameReport)
{
    const std::unique_ptr<CReportPage> page = samplePage();
    const std::unique_ptr<CDlgFile> tree = ReportPageToDesign(*page);
    // Through the stored bytes, as model.ShowObject holds them.
    const auto stored = ObjectCast<CDlgFile>(BytesToObject(ObjectToBytes(tree.get())));
    // A null cast means the bytes did not unarchive as a CDlgFile.
    ASSERT_TRUE(stored);
    const std::unique_ptr<CReportPage> back = ReportPageFromDesign(*stored);

    EXPECT_EQ(back->ReportType, 1);
    EXPECT_EQ(back->PageWidth, 297);
    EXPECT_EQ(back->PageHeight, 210);
    EXPECT_EQ(back->LeftMargin, 11);
    EXPECT_EQ(back->RightMargin, 12);
    EXPECT_EQ(back->TopMargin, 13);
    EXPECT_EQ(back->BottomMargin, 14);
    EXPECT_EQ(back->MasterSource, page->MasterSource);
    EXPECT_EQ(back->DetailSources, page->DetailSources);
    // Bands read back with page number -1 and cells without their marks.
    for (qsizetype b = 0; b < page->BandCount(); ++b) {
        // The original is set to what reading gives, so the byte comparison below covers every
        // other field.
        page->Band(b)->PageNumber = -1;
        for (qsizetype c = 0; c < page->Band(b)->CellCount(); ++c)
            page->Band(b)->Cell(c)->RuntimeFlag = 0;
    }
    // Comparing hex makes a failure print readable differing bytes.
    EXPECT_EQ(bandsOf(*back).toHex(), bandsOf(*page).toHex());
    // The face name is checked through its accessor as well, since it is set with SetFaceNameStr
    // rather than as a plain field.
    EXPECT_EQ(back->Band(2)->Cell(1)->Font.FaceName(), QStringLiteral("黑体"));
}

// Checks record slots directly. Page integers 5 to 11 carry the type, size and margins: 6 is the
// width and 11 the bottom margin.
TEST(ReportDesignTest, FieldsSitInTheirSlots)
{
    const std::unique_ptr<CDlgFile> root = ReportPageToDesign(*samplePage());
    // Page, band and cell records are all expected to carry ControlKind -1.
    EXPECT_EQ(root->ControlKind, -1);
    EXPECT_EQ(root->Integer(5), 1);
    EXPECT_EQ(root->Integer(6), 297);
    EXPECT_EQ(root->Integer(11), 14);
    EXPECT_EQ(root->String(1), QStringLiteral("订单"));
    EXPECT_EQ(root->String(2), QStringLiteral("明细;备注"));
    ASSERT_EQ(root->Children.GetSize(), 3);

    // Band 1 has rect {0,100,800,160}, which gives left 0, top 100, width 800 and height 60. Its
    // kind is 10*1+3 = 13 and its height is 10+1 = 11. Trailing slots hold KeySwitch 1%2 = 1 and
    // BandOption 41.
    CDlgFile &band = *root->Child(1);
    EXPECT_EQ(band.ControlKind, -1);
    EXPECT_EQ(band.Integer(1), 0);
    EXPECT_EQ(band.Integer(2), 100);
    EXPECT_EQ(band.Integer(3), 800);
    EXPECT_EQ(band.Integer(4), 60);
    EXPECT_EQ(band.Integer(5), 13);
    EXPECT_EQ(band.Integer(6), 11);
    EXPECT_EQ(band.String(1), QStringLiteral("源1"));
    EXPECT_EQ(band.String(2), QStringLiteral("明细"));
    EXPECT_EQ(band.Trailing(1), 1);
    EXPECT_EQ(band.Trailing(2), 41);

    CDlgFile &cell = *root->Child(2)->Child(1);
    EXPECT_EQ(cell.ControlKind, -1);
    // Cell 1 of band 2 has rect {100,-10,190,-510}, giving left 100, top -10, width 90 and height
    // -500. The back colour is 0x00FF00+1 and the kind is c+1 = 2.
    const qint32 ints[] = {100, -10, 90, -500, 0x00FF01, 0x0000FF, 2, 1, 2, 0, 2, 2, 3};
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(cell.Integer(n), ints[n - 1]) << "integer " << n;
    // The four border values, left, top, right and bottom, go to trailing slots 1 to 4.
    EXPECT_EQ(cell.Trailing(1), 0);
    EXPECT_EQ(cell.Trailing(2), 1);
    EXPECT_EQ(cell.Trailing(3), 0);
    EXPECT_EQ(cell.Trailing(4), 1);
    const char *texts[] = {"源", "F1", "aGVsbG8=", "?文本0+1", "select 1", "文本1"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(cell.String(n), QString::fromUtf8(texts[n - 1])) << "string " << n;
    EXPECT_EQ(cell.Font.LogFont.lfHeight, -400);
    EXPECT_EQ(cell.Font.LogFont.lfWeight, 700);
    EXPECT_EQ(cell.Font.TextColor, 0x123456u);
    // The conversion leaves a cell record's Data1 and Data2 empty.
    EXPECT_TRUE(cell.Data1.isEmpty() && cell.Data2.isEmpty());
}

// A record holding only its Page value becomes a band of that kind.
TEST(ReportDesignTest, BandRecordWithoutChildrenGivesABandWithoutCells)
{
    CDlgFile root;
    auto band = std::make_unique<CDlgFile>();
    band->Page = ReportBandKind::ReportFooter;
    root.AddChild(std::move(band));
    const std::unique_ptr<CReportPage> page = ReportPageFromDesign(root);
    ASSERT_EQ(page->BandCount(), 1);
    EXPECT_EQ(page->Band(0)->BandKind, ReportBandKind::ReportFooter);
    EXPECT_EQ(page->Band(0)->CellCount(), 0);
    // A band read from a design always gets page number -1, whatever was set when it was built.
    EXPECT_EQ(page->Band(0)->PageNumber, -1);
}

// Stored lengths no report can have (sums past int32 among them) make the
// design unreadable rather than wrapping around; the largest page there is reads.
TEST(ReportDesignTest, LengthsBeyondAnyReportMakeTheDesignUnreadable)
{
    const std::unique_ptr<CDlgFile> sound = ReportPageToDesign(*samplePage());
    // Each case names the damage and applies it to one record of a fresh copy.
    const struct {
        const char *what;
        std::function<void(CDlgFile &)> damage;
    } cases[] = {
        {"band left plus width past int32", [](CDlgFile &r) { r.Child(0)->Left = 2147483600; r.Child(0)->Width = 100; }},
        {"cell top plus height below int32",
         [](CDlgFile &r) { r.Child(1)->Child(0)->Top = -2147483600; r.Child(1)->Child(0)->Height = -100; }},
        {"cell wider than a report", [](CDlgFile &r) { r.Child(2)->Child(1)->Width = 200000000; }},
        {"page width", [](CDlgFile &r) { r.Int6 = 2000000000; }},
        {"page height", [](CDlgFile &r) { r.Int7 = -2000000000; }},
        {"left margin", [](CDlgFile &r) { r.Int8 = 100001; }},
        {"bottom margin", [](CDlgFile &r) { r.Int11 = INT32_MIN; }},
        {"band height", [](CDlgFile &r) { r.Child(1)->Int6 = 30000000; }},
    };
    for (const auto &c : cases) {
        // A new copy is taken through the bytes for every case, so damage from one case never
        // carries into the next.
        std::unique_ptr<CDlgFile> damaged = ObjectCast<CDlgFile>(BytesToObject(ObjectToBytes(sound.get())));
        ASSERT_TRUE(damaged);
        c.damage(*damaged);
        // For the first case, 2147483600 + 100 = 2147483700 is past INT32_MAX. It must be refused
        // rather than wrap to a negative edge.
        EXPECT_EQ(ReportPageFromDesign(*damaged), nullptr) << c.what;
    }
    std::unique_ptr<CDlgFile> largest = ObjectCast<CDlgFile>(BytesToObject(ObjectToBytes(sound.get())));
    // Width and height exactly at kMaxReportLengthMm are still accepted.
    largest->Int6 = largest->Int7 = kMaxReportLengthMm;
    largest->Child(0)->Left = -kMaxReportLengthMm * 100;
    // Right = left + width = -100·max + 200·max = 100·max, which fits within int32 and is checked
    // below.
    largest->Child(0)->Width = 2 * kMaxReportLengthMm * 100;
    const std::unique_ptr<CReportPage> page = ReportPageFromDesign(*largest);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageWidth, kMaxReportLengthMm);
    EXPECT_EQ(page->Band(0)->Rect.right, kMaxReportLengthMm * 100);
}

} // namespace
