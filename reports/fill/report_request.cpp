/*
 * Maps a report request record onto ReportRequest by role. The three "$"-joined lists are split
 * back into one entry per detail data set, in the same order.
 */
#include "reports/fill/report_request.h"

#include "core/send_data.h"
#include "core/split_head.h"

ReportRequest ReportRequest::FromRecord(const CSendData &request)
{
    ReportRequest r;
    r.NodeId = request.Number1;
    r.MasterTable = request.Text6;
    r.MasterKeyField = request.Text7;
    r.MasterKeyValue = request.Text8;
    r.MasterQuery = request.Text10;
    r.MasterFilter = request.Text16;
    r.MasterValues = request.Text14;
    // Joined by "$", each whole: a statement's own "$" ('US$') cuts nothing.
    r.DataSetQueries = SplitWholeValues(request.SqlText, QStringLiteral("$"));
    // These lists are split the same way as the queries, so entry i of each list belongs to the
    // same data set.
    r.LinkConditions = SplitWholeValues(request.Text17, QStringLiteral("$"));
    r.DataSetFilters = SplitWholeValues(request.Text13, QStringLiteral("$"));
    return r;
}
