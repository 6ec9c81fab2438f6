#pragma once

#include "reports/fill/filled_page.h"

#include <QtGlobal>

#include <functional>
#include <vector>

class CReportPage;

// A rectangle of the sheet in 0.01 mm with y upward: top is above bottom, so
// top > bottom, and positions below the sheet's top edge are negative.
struct ReportArea {
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
};

// The sheet inside the page's margins.
ReportArea PageMarginArea(const CReportPage &page);

// Lays bands out page by page: each page starts as a copy of the template
// (the evaluated page header and footer), and bands stack down the content
// area from its top.
class ReportPager {
public:
    // With `done`, each page is handed over once the next one starts, and only
    // the page being filled is kept.
    ReportPager(const ReportArea &content, FilledPage templatePage, std::function<void(FilledPage)> done = {});

    const ReportArea &Content() const { return content_; }
    FilledPage &CurrentPage() { return pages_.back(); }

    // Starts the next page: a copy of the template whose free area is the
    // whole content area.
    void NewPage();

    // Where a band of that height (mm) starts: on this page when the free area
    // holds it (equality fits), else at the top of a new page. A band taller
    // than the content area is placed on a new page all the same, and the next
    // band starts a new page.
    qint64 PlaceBand(qint32 heightMm);
    // The same without the test: the band goes where the free area starts.
    qint64 PlaceAtTop(qint32 heightMm);

    // The filled pages not handed over, the pager left without any.
    std::vector<FilledPage> TakePages();

private:
    ReportArea content_;
    qint64 freeTop_;
    FilledPage template_;
    std::function<void(FilledPage)> done_;
    std::vector<FilledPage> pages_;
};
