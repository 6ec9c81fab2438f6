#include "reports/fill/report_request.h"

#include "core/send_data.h"

ReportRequest ReportRequest::FromRecord(const CSendData &request)
{
    ReportRequest r;
    r.NodeId = request.Number1;
    r.MasterTable = request.Text6;
    r.MasterKeyField = request.Text7;
    r.MasterKeyValue = request.Text8;
    r.MasterQuery = request.Text10;
    r.MasterFilter = request.Text16;
    r.DataSetQueries = request.SqlText.split(QLatin1Char('$'));
    r.LinkConditions = request.Text17.split(QLatin1Char('$'));
    r.DataSetFilters = request.Text13.split(QLatin1Char('$'));
    return r;
}
