#include "reports/designer/report_band_layout.h"

#include "core/object.h"
#include "reports/model/report_page.h"

std::unique_ptr<CReportBand> NewDesignBand(const CReportPage &page, qint32 kind, qint32 heightMm)
{
    auto band = std::make_unique<CReportBand>();
    band->BandKind = kind;
    band->BandHeight = heightMm;
    band->Rect.left = page.LeftMargin * 100;
    band->Rect.right = (page.PageWidth - page.RightMargin) * 100;
    band->Rect.top = -page.TopMargin * 100;
    band->Rect.bottom = band->Rect.top - heightMm * 100;
    return band;
}

void StackBands(CReportPage &page, const QList<qint32> &kinds)
{
    qint32 y = -page.TopMargin * 100;
    for (const qint32 kind : kinds) {
        for (qsizetype i = 0; i < page.BandCount(); ++i) {
            CReportBand *band = page.Band(i);
            if (!band || band->BandKind != kind)
                continue;
            const qint32 height = band->Rect.top - band->Rect.bottom;
            band->Rect.top = y;
            band->Rect.bottom = y - height;
            y = band->Rect.bottom;
        }
    }
}

void FitBandsToMargins(CReportPage &page, qint32 oldTopMargin)
{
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
