/*
 * Wraps a recordset on the service's main connection and caches column totals in it. Open, Filter
 * and Close each clear that cache first, so a cached total never outlives the rows it was computed
 * over. OpenDesigned refuses a statement that still holds an unfilled parameter mark; otherwise it
 * runs the statement with the filter macro replaced by an empty filter.
 */
#include "reports/fill/report_data_set.h"

#include "core/param_substitution.h"
#include "core/word_substitution.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"

ReportDataSet::ReportDataSet(CDataService &service)
    : rows_(std::make_unique<CADORecordset>(service.m_MainConnection))
{
}

ReportDataSet::~ReportDataSet() = default;

bool ReportDataSet::Open(const QString &sql)
{
    totals_.clear();
    return rows_->OpenQuery(sql) && rows_->IsOpen();
}

bool ReportDataSet::OpenDesigned(const QString &sql)
{
    if (HoldsUnfilledMark(sql, ParamTarget::Sql)) {
        // Closing here also drops the previous statement's rows and totals, so nothing from them
        // is read as this statement's.
        Close();
        return false;
    }
    return Open(ReplaceFilterMacro(sql, QString()));
}

bool ReportDataSet::Filter(const QString &criterion)
{
    totals_.clear();
    return rows_->SetFilter(criterion);
}

void ReportDataSet::Close()
{
    totals_.clear();
    rows_->Close();
}

bool ReportDataSet::IsOpen() const
{
    return rows_->IsOpen();
}

bool ReportDataSet::HasRecords()
{
    return rows_->IsOpen() && rows_->GetRecordCount() > 0;
}

bool ReportDataSet::AtRecord()
{
    return HasRecords() && !rows_->IsEof();
}

QString ReportDataSet::Total(const QString &field, int decimals, bool average)
{
    // Keys differ by kind as well as by decimals. For 2 decimals over Amt, the sum is keyed 2sAmt
    // and the average 2aAmt, so both can stay cached side by side.
    const QString key = QString::number(decimals) + (average ? u'a' : u's') + field;
    const auto found = totals_.constFind(key);
    if (found != totals_.constEnd())
        return *found;
    // The totals walk every record; a cell in a detail band asks in the middle
    // of the walk over the same rows.
    const int64_t position = rows_->GetAbsolutePosition();
    const QString total = average ? rows_->AverageField(field, decimals) : rows_->SumField(field, decimals);
    rows_->MoveTo(position);
    totals_.insert(key, total);
    return total;
}
