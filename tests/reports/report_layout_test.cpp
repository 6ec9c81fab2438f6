#include "reports/fill/report_bands.h"
#include "reports/fill/report_pager.h"
#include "reports/model/report_page.h"

#include <gtest/gtest.h>

namespace {

FilledPage templateWith(int cells)
{
    static const CReportCell design;
    FilledPage page;
    for (int i = 0; i < cells; ++i) {
        FilledCell cell;
        cell.Design = &design;
        cell.Value = QStringLiteral("页头%1").arg(i);
        cell.X = i;
        page.Cells.push_back(cell);
    }
    return page;
}

TEST(ReportLayoutTest, MarginAreaOfAnA4LikePage)
{
    const ReportArea area = PageMarginArea(CReportPage());
    EXPECT_EQ(area.left, 2000);
    EXPECT_EQ(area.top, -2000);
    EXPECT_EQ(area.right, 19000);
    EXPECT_EQ(area.bottom, -27000);
}

TEST(ReportLayoutTest, BandsStackDownAndBreakWhenTheyNoLongerFit)
{
    ReportPager pager({0, -2000, 19000, -2300}, templateWith(2));
    pager.NewPage();
    EXPECT_EQ(pager.PlaceBand(2), -2000);
    // 100 units left: a band of 1 mm fits exactly, the next one does not.
    EXPECT_EQ(pager.PlaceBand(1), -2200);
    EXPECT_EQ(pager.PlaceBand(0), -2300);
    EXPECT_EQ(pager.PlaceBand(1), -2000);
    auto pages = pager.TakePages();
    ASSERT_EQ(pages.size(), 2u);
    // Every page starts as a copy of the template.
    ASSERT_EQ(pages[1].Cells.size(), 2u);
    EXPECT_EQ(pages[1].Cells[1].Value, QStringLiteral("页头1"));
    EXPECT_EQ(pages[1].Cells[1].X, 1);
}

// A pager that hands pages over keeps only the one being filled: each page goes
// whole, with the cells placed on it, once the next one starts.
TEST(ReportLayoutTest, PagesAreHandedOverOnceTheNextStarts)
{
    std::vector<FilledPage> handed;
    ReportPager pager({0, -2000, 19000, -2300}, templateWith(1), [&](FilledPage page) { handed.push_back(std::move(page)); });
    pager.NewPage();
    for (int band = 0; band < 7; ++band) {
        pager.PlaceBand(1);
        pager.CurrentPage().Cells.push_back(templateWith(1).Cells[0]);
        pager.CurrentPage().Cells.back().X = band;
    }
    // Three bands of 1 mm a page: pages 1 and 2 were handed over, page 3 is kept.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].Cells.size(), 4u);
    EXPECT_EQ(handed[1].Cells[3].X, 5);
    const auto kept = pager.TakePages();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Cells.size(), 2u);
    EXPECT_EQ(kept[0].Cells[1].X, 6);
}

// A band taller than the content area is placed on a new page all the same
// and leaves no room below: the band after it starts the next page instead of
// running on over the page footer.
TEST(ReportLayoutTest, OverTallBandFillsItsPage)
{
    ReportPager pager({0, -2000, 19000, -3000}, templateWith(0));
    pager.NewPage();
    EXPECT_EQ(pager.PlaceBand(2), -2000);
    EXPECT_EQ(pager.PlaceBand(30), -2000);
    EXPECT_EQ(pager.PlaceBand(1), -2000);
    EXPECT_EQ(pager.TakePages().size(), 3u);
}

TEST(ReportLayoutTest, BandsAreSortedIntoRolesAndGroups)
{
    CReportPage page;
    CReportBand *byKind[30] = {};
    for (qint32 kind : {3, 0, 23, 7, 102, 2, 1, 5, 6, 0, 13, 4, 14, 15}) {
        auto band = std::make_unique<CReportBand>();
        band->BandKind = kind;
        byKind[std::min(kind, 29)] = band.get();
        page.AddBand(std::move(band));
    }
    const SortedReportBands sorted = SortReportBands(page);
    EXPECT_EQ(sorted.PageHeader, page.Band(9)); // the later of the two
    EXPECT_EQ(sorted.ReportHeader, byKind[1]);
    EXPECT_EQ(sorted.ReportFooter, byKind[5]);
    EXPECT_EQ(sorted.PageFooter, byKind[6]);
    // Groups in the order of their first band: 0, 2, 10, 1.
    ASSERT_EQ(sorted.Groups.size(), 4u);
    EXPECT_EQ(sorted.Groups[0].Number, 0);
    EXPECT_EQ(sorted.Groups[0].Header, byKind[2]);
    EXPECT_EQ(sorted.Groups[0].Detail, byKind[3]);
    EXPECT_EQ(sorted.Groups[0].Footer, byKind[4]);
    EXPECT_EQ(sorted.Groups[1].Number, 2);
    EXPECT_EQ(sorted.Groups[1].Detail, byKind[23]);
    EXPECT_EQ(sorted.Groups[1].Header, nullptr);
    EXPECT_EQ(sorted.Groups[2].Number, 10);
    EXPECT_EQ(sorted.Groups[2].Header, page.Band(4));
    EXPECT_EQ(sorted.Groups[3].Number, 1);
    EXPECT_EQ(sorted.Groups[3].Detail, byKind[13]);
    EXPECT_EQ(sorted.Groups[3].Footer, byKind[14]);
}

} // namespace
