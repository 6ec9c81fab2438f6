/*
 * LoadDesign only stores the two node ids on the view.
 */
#include "shell/designer_entry.h"

void CReportView::LoadDesign(int parentNodeId, int nodeId)
{
    ParentNodeID = parentNodeId;
    NodeID = nodeId;
}
