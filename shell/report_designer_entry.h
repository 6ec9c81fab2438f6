#pragma once

#include <functional>

class QWidget;

// What a model-node button hands the report designer: the report's node and its
// parent, the panel whose controls the report reads (the source node).
struct ReportDesignerRequest {
    int NodeID = 0;
    int ParentNodeID = 0;
};

// Opens the report designer on a node: a top-level window that deletes itself
// when it is closed. The reports register it when the program starts; the shell
// only calls it and so never depends on them.
using ReportDesignerOpener = std::function<QWidget *(const ReportDesignerRequest &request)>;

// Replaces the registered opener; an empty opener takes it away.
void RegisterReportDesignerOpener(ReportDesignerOpener opener);

// The designer's window for the node. Without a registered designer the user is
// told that "报表设计" is not available in this version, and the result is null.
QWidget *OpenReportDesigner(const ReportDesignerRequest &request);
