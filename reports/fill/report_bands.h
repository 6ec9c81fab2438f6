#pragma once

#include <QtGlobal>

#include <vector>

class CReportBand;
class CReportPage;

// The header, detail and footer band of one detail group (null when absent).
struct ReportBandGroup {
    qint32 Number = 0;
    CReportBand *Header = nullptr;
    CReportBand *Detail = nullptr;
    CReportBand *Footer = nullptr;
};

// A design's bands by role. A later band of a single role replaces an earlier
// one; groups stand in the order their first band has in the page.
struct SortedReportBands {
    CReportBand *PageHeader = nullptr;
    CReportBand *ReportHeader = nullptr;
    CReportBand *ReportFooter = nullptr;
    CReportBand *PageFooter = nullptr;
    std::vector<ReportBandGroup> Groups;
};

SortedReportBands SortReportBands(const CReportPage &page);
