/*
 * Changes the type and icons of the first button in the active main view that matches the node,
 * then repaints it.
 */
#include "shell/node_button_refresh.h"

#include "shell/admin_right.h"
#include "shell/main_frame.h"
#include "shell/node_icons.h"
#include "shell/static_btn.h"
#include "shell/vesk_view.h"

void RefreshNodeButton(int nodeId, int nodeType)
{
    CMainFrame *frame = MainFrame();
    auto *view = frame ? dynamic_cast<CVeskView *>(frame->GetActiveView()) : nullptr;
    if (!view)
        return;
    for (const auto &button : view->NodeButtons()) {
        if (!button || button->NodeID != nodeId)
            continue;
        button->NodeType = nodeType;
        const NodeIcons icons = NodeIconsOfType(nodeType);
        // A type without icons keeps the button's old pictures. A type with a normal icon but no
        // open icon clears the checked icon.
        if (icons.Normal) {
            button->NormalIcon = LoadNodeIcon(icons.Normal);
            button->CheckedIcon = icons.Open ? LoadNodeIcon(icons.Open) : QIcon();
        }
        button->repaint();
        return;
    }
}
