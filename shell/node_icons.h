#pragma once

#include <QIcon>

// The 32 x 32 pictures of model nodes, drawn by the program itself.
enum NodeIconId {
    IDI_NODE_FOLDER = 165,
    IDI_NODE_FOLDER_OPEN = 166,
    IDI_NODE_PANEL = 167,
    IDI_NODE_INNER_PANEL = 170,
    IDI_NODE_REPORT = 335,
};

// The icon with that id; a null icon for any other id.
QIcon LoadNodeIcon(int resourceId);

// Normal and open icon of a node type: 0 and 1 folder (open folder), 2 and 5
// panel, 3 inner panel, 4 report; none for other types.
struct NodeIcons {
    int Normal = 0;
    int Open = 0;
};
NodeIcons NodeIconsOfType(int nodeType);
