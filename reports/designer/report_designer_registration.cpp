/*
 * Hands the shell an opener that turns a designer request's node ids into a report frame.
 */
#include "reports/designer/report_designer_registration.h"

#include "reports/designer/report_frm.h"
#include "shell/report_designer_entry.h"

void RegisterReportDesigner()
{
    RegisterReportDesignerOpener([](const ReportDesignerRequest &request) -> QWidget * {
        return OpenReportFrame(request.NodeID, request.ParentNodeID);
    });
}
