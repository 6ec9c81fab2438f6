#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>

class CReportBand;
class CReportPage;

// The role digit of a band kind (0 page header ... 6 page footer; 2, 3 and 4
// header, detail and footer of a detail group) and the number of its detail
// group (0 for the base group and for kinds up to 9); -1 for negative kinds.
inline int BandRole(qint32 kind)
{
    return kind < 0 ? -1 : int(kind % 10);
}
inline int BandGroup(qint32 kind)
{
    return kind > 9 ? int(kind / 10) : (kind < 0 ? -1 : 0);
}
inline bool IsGroupRole(int role)
{
    return role >= 2 && role <= 4;
}

// A new band of the kind for the page: `heightMm` high, from the left margin to
// the right margin, its top on the top margin.
std::unique_ptr<CReportBand> NewDesignBand(const CReportPage &page, qint32 kind, qint32 heightMm);

// Lays bands one under another from the top margin down: for each kind in
// the order given, every band of that kind in page order, each keeping its
// height. Bands of other kinds stay where they are. False, with no band moved,
// when a band would come to lie beyond the lengths a stored design keeps.
bool StackBands(CReportPage &page, const QList<qint32> &kinds);

// After the page's measures changed: every band spans the new margins, and a
// top margin changed from `oldTopMargin` moves every band down by the growth.
void FitBandsToMargins(CReportPage &page, qint32 oldTopMargin);
// Whether the bands stay within the lengths a stored design keeps when the top
// margin goes from `oldTopMargin` to `newTopMargin`.
bool BandsFitTopMargin(const CReportPage &page, qint32 oldTopMargin, qint32 newTopMargin);

// The first band of a kind in page order, null when there is none.
CReportBand *FirstBandOfKind(const CReportPage &page, qint32 kind);

// Removes the band from the page and hands it over; null when the page does
// not hold it.
std::unique_ptr<CReportBand> TakeBand(CReportPage &page, const CReportBand *band);
