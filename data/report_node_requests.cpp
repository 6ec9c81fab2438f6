#include "data/report_node_requests.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"

#include <atomic>

namespace {

std::atomic<ReportFiller> g_filler{nullptr};

// The design record a node's ShowObject holds; null when it holds none.
std::unique_ptr<CDlgFile> storedDesign(CADORecordset &rs)
{
    return ObjectCast<CDlgFile>(rs.GetFieldObject(QStringLiteral("ShowObject")));
}

// Appends one "ROW" for the current report node; false (nothing added) when
// its ShowObject holds no design record.
bool addReportRow(CXmlDoc &doc, CADORecordset &rs)
{
    const QString id = rs.GetFieldText(QStringLiteral("ID"), 6, 1);
    const QString name = rs.GetFieldText(QStringLiteral("NodeName"), 6, 1);
    const std::unique_ptr<CDlgFile> design = storedDesign(rs);
    if (!design)
        return false;
    doc.AddChildElement(QStringLiteral("ROW"), id);
    doc.SetChildAttribute(QStringLiteral("NODENAME"), name);
    doc.SetChildAttribute(QStringLiteral("ROWLISTCTRL"), design->Name);
    doc.SetChildAttribute(QStringLiteral("ATTACHLISTCTRL"), design->Caption);
    return true;
}

bool openWithRows(CADORecordset &rs, const QString &sql)
{
    return rs.OpenQuery(sql) && rs.IsOpen() && rs.GetRecordCount() > 0;
}

} // namespace

void SetReportFiller(ReportFiller filler)
{
    g_filler.store(filler);
}

ReportFiller CurrentReportFiller()
{
    return g_filler.load();
}

void ExecuteReportFill(CDataService &service, CSendData &request, CGetData &reply)
{
    CADORecordset rs(service.m_MainConnection);
    if (!openWithRows(rs, QStringLiteral("select ShowObject from Model where ID=%1").arg(request.Number1)))
        return;
    // Only proves that the node holds a design: the filler reads it itself.
    if (!storedDesign(rs)) {
        if (!rs.IsFieldNull(QStringLiteral("ShowObject")))
            reply.Message = QStringLiteral("报表的设计数据已损坏,无法打开!");
        return;
    }
    rs.Close();
    const ReportFiller filler = CurrentReportFiller();
    if (!filler) {
        reply.Message = QStringLiteral("报表服务不可用");
        return;
    }
    if (filler(service, request, reply))
        reply.Status = ReplyStatus::Succeeded;
}

namespace {

// The list document of the report nodes the statement selects: every one with
// a design, or only the first. Status 1 once the statement gave a row, unless
// the first row alone was asked for and has no design.
void answerReportList(CDataService &service, const QString &sql, bool firstOnly, CGetData &reply)
{
    CADORecordset rs(service.m_MainConnection);
    if (!openWithRows(rs, sql))
        return;
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        const bool added = addReportRow(doc, rs);
        if (firstOnly) {
            if (!added)
                return;
            break;
        }
    }
    reply.ResultXml = doc.GetDocText();
    reply.Status = ReplyStatus::Succeeded;
}

} // namespace

void ExecuteReportChildren(CDataService &service, CSendData &request, CGetData &reply)
{
    answerReportList(service,
                     QStringLiteral("select ID,NodeName,ShowObject from Model where ParentID=%1 and NodeType=4")
                         .arg(request.Number1),
                     false, reply);
}

void ExecuteReportNode(CDataService &service, CSendData &request, CGetData &reply)
{
    answerReportList(service,
                     QStringLiteral("select ID,NodeName,ShowObject from Model where ID=%1 and NodeType=4").arg(request.Number1),
                     true, reply);
}
