#pragma once

#include <functional>

class QWidget;

// What a model-node button hands the panel designer: the node to design, the type
// the button knows it by, and its parent node with the parent's type (a node
// without a design becomes a panel of the kind its parent calls for).
struct PanelDesignerRequest {
    int NodeID = 0;
    int NodeType = 0;
    int ParentNodeID = 0;
    int ParentNodeType = -1;
};

// Opens the panel designer on a node: a top-level window that deletes itself when
// it is closed. The designer registers it when the program starts; the shell only
// calls it and so never depends on that part.
using PanelDesignerOpener = std::function<QWidget *(const PanelDesignerRequest &request)>;

// Replaces the registered opener; an empty opener takes it away.
void RegisterPanelDesignerOpener(PanelDesignerOpener opener);

// The designer's window for the node. Without a registered designer the user is
// told that "窗口设计" is not available in this version, and the result is null.
QWidget *OpenPanelDesigner(const PanelDesignerRequest &request);
