#pragma once

#include "reports/fill/filled_page.h"

#include <QDateTime>
#include <QString>

#include <optional>

class CDataService;
class CReportCell;
class ReportDataSet;

// What every cell of one fill shares: the executor (query cells run on its
// connection) and the moment the fill started (date and time cells).
struct CellEvaluationContext {
    CDataService &Service;
    QDateTime Now;
};

// The value of a design cell on a data set (null: none) as a filled cell at
// the band's place (width and height as the design has them). None for kinds
// that give no cell (above 18, and a row-and-column cell naming neither a
// field nor a column).
std::optional<FilledCell> EvaluateCell(const CellEvaluationContext &context, ReportDataSet *data,
                                       const CReportCell &design, qint64 originX, qint64 bandY);

// The value through the cell's display rule: every whole word "?" + cell text
// in the rule replaced by the value written as a script literal would hold
// it, then the rule evaluated as JavaScript. Without a rule or a cell text the
// value stays; a value that cannot stand where its word is, or a rule that
// fails, gives the empty text.
QString ApplyDisplayRule(const CReportCell &design, const QString &value);
