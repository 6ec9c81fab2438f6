#include "reports/fill/report_pager.h"

#include "reports/model/report_page.h"

ReportArea PageMarginArea(const CReportPage &page)
{
    ReportArea area;
    area.left = qint64(page.LeftMargin) * 100;
    area.top = -qint64(page.TopMargin) * 100;
    area.right = (qint64(page.PageWidth) - page.RightMargin) * 100;
    area.bottom = (qint64(page.BottomMargin) - page.PageHeight) * 100;
    return area;
}

ReportPager::ReportPager(const ReportArea &content, std::unique_ptr<CReportBand> templatePage)
    : content_(content)
    , freeTop_(content.top)
    , template_(std::move(templatePage))
{
}

ReportPager::~ReportPager() = default;

void ReportPager::NewPage()
{
    auto page = std::make_unique<CReportBand>();
    page->PageNumber = qint32(pages_.size() + 1);
    page->Cells.Reserve(template_->CellCount());
    for (qsizetype i = 0; i < template_->CellCount(); ++i) {
        const CReportCell &source = *template_->Cell(i);
        auto cell = std::make_unique<CReportCell>();
        *cell = source;
        CopyFontAndColor(source.Font, cell->Font);
        page->AddCell(std::move(cell));
    }
    pages_.push_back(std::move(page));
    freeTop_ = content_.top;
}

qint64 ReportPager::PlaceBand(qint32 heightMm)
{
    // The free height is measured from the top down to the bottom; a top that
    // an over-tall band pushed past the bottom leaves no room at all.
    if (freeTop_ - content_.bottom < qint64(heightMm) * 100)
        NewPage();
    return PlaceAtTop(heightMm);
}

qint64 ReportPager::PlaceAtTop(qint32 heightMm)
{
    const qint64 y = freeTop_;
    freeTop_ -= qint64(heightMm) * 100;
    return y;
}

std::vector<std::unique_ptr<CReportBand>> ReportPager::TakePages()
{
    return std::move(pages_);
}
