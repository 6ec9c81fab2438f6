#include "shell/designer_entry.h"

void CDlgView::LoadDesign(int parentNodeId, int parentNodeType, int nodeId, int nodeType)
{
    ParentNodeID = parentNodeId;
    ParentNodeType = parentNodeType;
    NodeID = nodeId;
    NodeType = nodeType;
}

void CReportView::LoadDesign(int parentNodeId, int nodeId)
{
    ParentNodeID = parentNodeId;
    NodeID = nodeId;
}
