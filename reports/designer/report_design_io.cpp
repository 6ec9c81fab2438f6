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

bool CReportView::LoadDesign(int nodeId, int sourceNodeId)
{
    NodeId = nodeId;
    SourceNodeId = sourceNodeId;
    CurrentBand = nullptr;
    CurrentCell = nullptr;
    Selection.clear();
    queried_.clear();
    Page.reset();
    // A node that is no report or has no design opens on the default design. A
    // node that could not be read is neither: the default design saved would
    // overwrite the stored report, so nothing opens.
    int nodeType = -1;
    QString stored;
    if (!ReadNodeDesign(nodeId, &nodeType, &stored)) {
        platform::messageBox(this, QStringLiteral("报表的设计数据读取失败,无法打开!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    if (nodeType == kReportNodeType && !stored.isEmpty()) {
        if (const std::unique_ptr<CDlgFile> root = ObjectCast<CDlgFile>(Base64ToObject(stored)))
            Page = ReportPageFromDesign(*root);
        if (!Page) {
            // Saving the default design would overwrite the stored one: nothing opens.
            platform::messageBox(this, QStringLiteral("报表的设计数据已损坏,无法打开!"), QStringLiteral("警告"),
                                 platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
        FitScrollSizesToPage();
    }
    if (!Page)
        Page = DefaultDesign();
    RedrawCanvas();
    return true;
}

bool CReportView::SaveReportDesign()
{
    if (!Page)
        return false;
    // The dialogs refuse lengths a stored design cannot hold; moving, sizing
    // and importing cells are not held to them as they go. A design that
    // would not open again is not stored over the one that does.
    if (!ReportPageReadsBack(*Page)) {
        platform::messageBox(this,
                             QStringLiteral("有区段或单元格超出了%1毫米的范围,报表不能保存!").arg(kMaxReportLengthMm),
                             ApplicationTitle(), platform::MB_OK);
        return false;
    }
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
