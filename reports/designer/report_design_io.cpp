// Loading a report node's design into the canvas and writing it back.
#include "reports/designer/report_view.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "reports/designer/node_design.h"
#include "reports/model/report_design.h"
#include "shell/node_button_refresh.h"
#include "shell/shell_requests.h"

namespace {

constexpr int kReportNodeType = 4;

} // namespace

void CReportView::LoadDesign(int nodeId, int sourceNodeId)
{
    NodeId = nodeId;
    SourceNodeId = sourceNodeId;
    CurrentBand = nullptr;
    CurrentCell = nullptr;
    Selection.clear();
    queried_.clear();
    Page.reset();
    // A node that is no report, has no design or one that does not decode opens
    // on the default design, without a word.
    if (const std::unique_ptr<CDlgFile> root = StoredNodeDesign(nodeId, {kReportNodeType})) {
        Page = ReportPageFromDesign(*root);
        FitScrollSizesToPage();
    }
    if (!Page)
        Page = DefaultDesign();
    RedrawCanvas();
}

bool CReportView::SaveReportDesign()
{
    if (!Page)
        return false;
    const std::unique_ptr<CDlgFile> root = ReportPageToDesign(*Page);
    const QString encoded = ObjectToBase64(root.get());
    const bool stored = !encoded.isEmpty()
                        && UpdateRowByKey(QStringLiteral("MODEL"), QStringLiteral("ID"), NodeId,
                                          {{QStringLiteral("NodeType"), QString::number(kReportNodeType)},
                                           {QStringLiteral("SHOWOBJECT"), encoded}});
    if (!stored) {
        platform::messageBox(this, QStringLiteral("保存新数据失败"), ApplicationTitle(), platform::MB_OK);
        return false;
    }
    // The groups' rights rows carry the node's type too; the design is stored
    // either way, and a failure here is told.
    const bool rightsTyped = QueryRows(
        QString::asprintf("update UserFuction set NodeType=%d where ID=%d", kReportNodeType, NodeId), nullptr);
    RefreshNodeButton(NodeId, kReportNodeType);
    Modified = 0;
    platform::messageBox(this,
                         rightsTyped ? QStringLiteral("保存成功!")
                                     : QStringLiteral("报表已保存,但用户权限中的节点类型未能更新!"),
                         ApplicationTitle(), platform::MB_OK);
    return true;
}
