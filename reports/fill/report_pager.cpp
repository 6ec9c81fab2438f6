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

ReportPager::ReportPager(const ReportArea &content, FilledPage templatePage, std::function<void(FilledPage)> done)
    : content_(content)
    , freeTop_(content.top)
    , template_(std::move(templatePage))
    , done_(std::move(done))
{
}

void ReportPager::NewPage()
{
    if (done_ && !pages_.empty()) {
        done_(std::move(pages_.back()));
        pages_.pop_back();
    }
    pages_.push_back(template_);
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

std::vector<FilledPage> ReportPager::TakePages()
{
    return std::move(pages_);
}
