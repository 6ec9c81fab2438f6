#include "reports/fill/report_bands.h"

#include "reports/model/report_page.h"

namespace {

// Gives the band its role in every group of that number, or in a new group
// when there is none (a new group without a band for other roles).
void addToGroups(std::vector<ReportBandGroup> &groups, qint32 number, qint32 role, CReportBand *band)
{
    const auto place = [&](ReportBandGroup &group) {
        switch (role) {
        case ReportBandKind::GroupHeader: group.Header = band; break;
        case ReportBandKind::Detail: group.Detail = band; break;
        case ReportBandKind::GroupFooter: group.Footer = band; break;
        default: break;
        }
    };
    bool found = false;
    for (ReportBandGroup &group : groups) {
        if (group.Number == number) {
            place(group);
            found = true;
        }
    }
    if (!found) {
        groups.push_back(ReportBandGroup{number, nullptr, nullptr, nullptr});
        place(groups.back());
    }
}

} // namespace

SortedReportBands SortReportBands(const CReportPage &page)
{
    SortedReportBands sorted;
    for (qsizetype i = 0; i < page.BandCount(); ++i) {
        CReportBand *band = page.Band(i);
        const qint32 kind = band->BandKind;
        switch (kind) {
        case ReportBandKind::PageHeader: sorted.PageHeader = band; continue;
        case ReportBandKind::ReportHeader: sorted.ReportHeader = band; continue;
        case ReportBandKind::ReportFooter: sorted.ReportFooter = band; continue;
        case ReportBandKind::PageFooter: sorted.PageFooter = band; continue;
        case ReportBandKind::GroupHeader:
        case ReportBandKind::Detail:
        case ReportBandKind::GroupFooter: addToGroups(sorted.Groups, 0, kind, band); continue;
        default: break;
        }
        // Above 9 the last decimal digit is the role and the digits before it
        // the group number; 7, 8, 9 and negative kinds have no place.
        if (kind > 9)
            addToGroups(sorted.Groups, kind / 10, kind % 10, band);
    }
    return sorted;
}
