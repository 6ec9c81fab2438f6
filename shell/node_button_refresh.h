#pragma once

// Gives the main view's button of the node a new type and the icons of that
// type, and repaints it; nothing when the main window's active view is not the
// main view or holds no button of the node. The designers call it after a save.
void RefreshNodeButton(int nodeId, int nodeType);
