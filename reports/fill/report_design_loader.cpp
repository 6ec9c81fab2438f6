/*
 * Reads the request node's model row, casts its ShowObject to a CDlgFile and builds the report
 * page from it. A failed query, a closed or empty set, or an object the cast rejects leaves the
 * page null.
 */
#include "reports/fill/report_design_loader.h"

#include "core/dlg_file.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"

CReportDesignLoader::CReportDesignLoader(CDataService &service, const CSendData &request)
    : service_(service)
    , request_(ReportRequest::FromRecord(request))
{
    CADORecordset rs(service.m_MainConnection);
    if (!rs.OpenQuery(QStringLiteral("select ShowObject from Model where ID=%1").arg(request_.NodeId)) || !rs.IsOpen()
        || rs.GetRecordCount() <= 0)
        return;
    const std::unique_ptr<CDlgFile> design = ObjectCast<CDlgFile>(rs.GetFieldObject(QStringLiteral("ShowObject")));
    // A design that does not read fills nothing, rather than a blank report.
    if (design)
        page_ = ReportPageFromDesign(*design);
}

CReportDesignLoader::~CReportDesignLoader() = default;
