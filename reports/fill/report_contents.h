#pragma once

#include "reports/fill/filled_page.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CReportBand;
class CReportPage;

// The Contents document: what the executing side answers a report request
// with. Root "Contents" with "PAGEWIDTH", "PAGEHEIGHT" and "REPORTTYPE", then
// "PAGE1", "PAGE2" ... with one "I" per cell: the value as text and the
// attributes F T D X Y W H B L HS VS LL RL TL BL FH FN FC FW in that order.

// The document of the filled pages. Page numbers, page counts, page totals
// and averages are finished here, and the totals' Chinese forms; each page is
// freed once written.
QString WriteReportContents(qint32 pageWidth, qint32 pageHeight, qint32 reportType, std::vector<FilledPage> pages);

// The same document written while the report fills, page by page in order: each
// page is finished and freed as it comes, so that no more than the page being
// filled is held beside the text. The page counts, known only at the end, are
// put in by Finish. The text counts in the calling thread's request's memory
// as it grows; one that would not fit is not written on, and Finish gives none.
class ReportContentsWriter {
public:
    ReportContentsWriter(qint32 pageWidth, qint32 pageHeight, qint32 reportType, qsizetype expectedCells = 0);
    ~ReportContentsWriter();
    ReportContentsWriter(const ReportContentsWriter &) = delete;
    ReportContentsWriter &operator=(const ReportContentsWriter &) = delete;

    void AddPage(FilledPage page);
    // About that many more cells are coming (a group's rows): their room is
    // made at once, so that the text of a large report is not moved as it grows.
    void Expect(qsizetype cells);
    QString Finish();

    // Whether the document stopped growing: it would not have fit into the
    // calling thread's request's memory (the request is refused).
    bool Refused() const { return !text_; }

private:
    void addPage(FilledPage page);

    struct Text;
    std::unique_ptr<Text> text_; // none once refused
    qint32 pages_ = 0;
};

// The pages of a document read back, as the client stores them: one band per
// page with its number, its cells with rectangles on the sheet (left X, top Y,
// right X + W, bottom Y + H). A missing element or attribute reads as 0.
struct ReportContents {
    qint32 PageWidth = 0;
    qint32 PageHeight = 0;
    qint32 ReportType = 0;
    std::unique_ptr<CReportPage> Pages;
};

// False when the text is not well formed. Pages are taken in number order from
// 1 and end at the first number missing; no more pages are looked for than the
// document holds elements. The format ("D") is kept only for barcode cells,
// whose symbology it names.
bool ReadReportContents(const QString &text, ReportContents *contents);
// The same page by page, for a reader that stores each page and keeps none:
// `take` gets the pages in number order (Pages stays empty) and returns false to
// stop the read, which then fails.
bool ReadReportContents(const QString &text, ReportContents *contents,
                        const std::function<bool(std::unique_ptr<CReportBand>)> &take);
