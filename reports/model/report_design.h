#pragma once

#include <QtGlobal>

#include <memory>

class CDlgFile;
class CReportPage;

// A report design as it is stored in model.ShowObject: a design-record tree of
// three levels (the page, its bands in order, each band's cells in order), the
// kind left at -1 everywhere. The designer's save and every reader of a report
// use this one mapping.

// The tree of the page's design; the cells' run-time flags are not stored.
std::unique_ptr<CDlgFile> ReportPageToDesign(const CReportPage &page);

// Report lengths are hundredths of a millimetre in int32. Designs keep every
// length within a hundred metres, so that the sums and products the designer,
// the fill and the drawing make of them (page sizes x100, margins, stacked
// bands) stay inside int32.
constexpr qint32 kMaxReportLengthMm = 100000;
constexpr qint64 kMaxReportUnits = qint64(kMaxReportLengthMm) * 100;

// Whether a length lies within those a stored design keeps: in millimetres
// (page sizes, margins, band heights) or in hundredths of a millimetre (the
// edges of band and cell rectangles).
bool IsReportLength(qint64 mm);
bool IsReportUnits(qint64 units);

// Whether the page's design reads back as it stands: what the designer may
// store. The reader below refuses any other.
bool ReportPageReadsBack(const CReportPage &page);

// The page of a tree; bands read back with page number -1. Children that are
// not design records do not occur (the record reader refuses them). None when
// a length lies beyond those a report can have: the design is damaged.
std::unique_ptr<CReportPage> ReportPageFromDesign(const CDlgFile &root);
