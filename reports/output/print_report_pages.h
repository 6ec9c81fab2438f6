#pragma once

#include "reports/output/himetric_painter.h"

#include <QtGlobal>

class QPagedPaintDevice;
class QWidget;
class ReportTable;

// The filled pages of one report run.
struct ReportRun {
    qint32 RunId = 0;
    qint32 PageCount = 0;
    SheetSize Sheet;
};

// Pages first to last of the run (clamped to 1 .. page count) drawn on a paged
// device whose pages are the report's sheet, each page row read from the
// table; a missing or unreadable page is skipped. The number of pages drawn.
int RenderReportPages(QPagedPaintDevice &device, ReportTable &table, const ReportRun &run, int first, int last);

// Shows the print dialog over `parent` for pages 1 to the page count and
// prints the chosen ones as one job "报表打印" on the report's sheet, portrait.
// Without an installed printer the dialog offers the PDF file
// UserData/报表打印.pdf of the program folder. The number of pages printed; 0
// when the dialog was cancelled, nothing was printable, or the printer could
// not be started ("打印机初始化失败!").
int PrintReportPages(QWidget *parent, ReportTable &table, const ReportRun &run);
