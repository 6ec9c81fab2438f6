#pragma once

#include <memory>

class CDlgFile;
class CReportPage;

// A report design as it is stored in model.ShowObject: a design-record tree of
// three levels (the page, its bands in order, each band's cells in order), the
// kind left at -1 everywhere. The designer's save and every reader of a report
// use this one mapping.

// The tree of the page's design; the cells' run-time flags are not stored.
std::unique_ptr<CDlgFile> ReportPageToDesign(const CReportPage &page);

// The page of a tree; bands read back with page number -1. Children that are
// not design records do not occur (the record reader refuses them).
std::unique_ptr<CReportPage> ReportPageFromDesign(const CDlgFile &root);
