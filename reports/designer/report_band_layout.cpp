/*
 * Places report bands on a page in report units, 0.01 mm with y upward, so positions below the
 * sheet's top edge are negative, derived from the page's millimetre measures times 100. StackBands
 * and BandsFitTopMargin check every new edge with IsReportUnits in 64 bits before anything is
 * written. FitBandsToMargins itself checks nothing, so that range check belongs to
 * BandsFitTopMargin. FirstBandOfKind and TakeBand find bands by page order and by pointer.
 */
#include "reports/designer/report_band_layout.h"

#include "core/object.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"

#include <vector>

std::unique_ptr<CReportBand> NewDesignBand(const CReportPage &page, qint32 kind, qint32 heightMm)
{
    auto band = std::make_unique<CReportBand>();
    band->BandKind = kind;
    band->BandHeight = heightMm;
    // Example: left margin 20, width 210 and right margin 15 give 2000 and 19500; top margin 25
    // and height 30 give top -2500 and bottom -5500.
    band->Rect.left = page.LeftMargin * 100;
    band->Rect.right = (page.PageWidth - page.RightMargin) * 100;
    band->Rect.top = -page.TopMargin * 100;
    band->Rect.bottom = band->Rect.top - heightMm * 100;
    return band;
}

bool StackBands(CReportPage &page, const QList<qint32> &kinds)
{
    // The places first, in 64 bits: a stack that would reach beyond the
    // lengths a design keeps moves nothing.
    struct Place {
        CReportBand *band;
        qint64 top, bottom;
    };
    std::vector<Place> places;
    // A kind given twice in `kinds` places its bands twice; the later place wins because places
    // are written in order.
    qint64 y = -qint64(page.TopMargin) * 100;
    for (const qint32 kind : kinds) {
        for (qsizetype i = 0; i < page.BandCount(); ++i) {
            CReportBand *band = page.Band(i);
            if (!band || band->BandKind != kind)
                continue;
            const qint64 height = qint64(band->Rect.top) - band->Rect.bottom;
            places.push_back({band, y, y - height});
            // The check follows push_back but returns before the writing loop, so a failure leaves
            // every band where it was.
            if (!IsReportUnits(y) || !IsReportUnits(y - height))
                return false;
            y -= height;
        }
    }
    for (const Place &place : places) {
        place.band->Rect.top = qint32(place.top);
        place.band->Rect.bottom = qint32(place.bottom);
    }
    return true;
}

void FitBandsToMargins(CReportPage &page, qint32 oldTopMargin)
{
    // Example: old top margin 20, new 25 gives shift -500, moving every band 5 mm further down;
    // this is done in 32 bits without a range check.
    const qint32 shift = (oldTopMargin - page.TopMargin) * 100;
    for (qsizetype i = 0; i < page.BandCount(); ++i) {
        CReportBand *band = page.Band(i);
        if (!band)
            continue;
        band->Rect.left = page.LeftMargin * 100;
        band->Rect.right = (page.PageWidth - page.RightMargin) * 100;
        band->Rect.top += shift;
        band->Rect.bottom += shift;
    }
}

bool BandsFitTopMargin(const CReportPage &page, qint32 oldTopMargin, qint32 newTopMargin)
{
    // The same shift as FitBandsToMargins, computed in 64 bits so that the check itself cannot
    // overflow.
    const qint64 shift = (qint64(oldTopMargin) - newTopMargin) * 100;
    for (qsizetype i = 0; i < page.BandCount(); ++i) {
        const CReportBand *band = page.Band(i);
        if (band && (!IsReportUnits(band->Rect.top + shift) || !IsReportUnits(band->Rect.bottom + shift)))
            return false;
    }
    return true;
}

CReportBand *FirstBandOfKind(const CReportPage &page, qint32 kind)
{
    for (qsizetype i = 0; i < page.BandCount(); ++i)
        if (CReportBand *band = page.Band(i); band && band->BandKind == kind)
            return band;
    return nullptr;
}

std::unique_ptr<CReportBand> TakeBand(CReportPage &page, const CReportBand *band)
{
    for (qsizetype i = 0; i < page.BandCount(); ++i) {
        if (page.Band(i) == band)
            return ObjectCast<CReportBand>(page.Bands.RemoveAt(i));
    }
    return nullptr;
}
