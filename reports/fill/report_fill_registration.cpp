/*
 * Installs FillReportRequest as the filler that the data service calls for report requests.
 */
#include "reports/fill/report_fill_registration.h"

#include "data/report_node_requests.h"
#include "reports/fill/report_fill.h"

void RegisterReportFill()
{
    SetReportFiller(&FillReportRequest);
}
