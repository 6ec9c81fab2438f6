#include "shell/main_frame.h"

#include "shell/open_node_request.h"
#include "shell/panel_dialog.h"
#include "shell/splitter_tab_wnd.h"
#include "shell/view_class.h"

#include "core/registered_messages.h"
#include "platform/window_message.h"

#include <algorithm>

namespace {

enum NodeType { PanelNode = 2, PanelWithoutRightsNode = 5 };

} // namespace

LRESULT CMainFrame::OnBtnPressed(WPARAM wParam, LPARAM lParam)
{
    const auto *request = reinterpret_cast<const OpenNodeRequest *>(lParam);
    if (!request)
        return 0;
    const QString parameter = wParam ? *reinterpret_cast<const QString *>(wParam) : QString();
    const int nodeId = request->NodeID;
    QWidget *const sender = request->SendingWindow;

    // Copies, not references: the list may change while a panel runs. The last
    // listing of the node decides.
    bool visible = false;
    int showType = 0;
    QString name;
    int readOnly = 0;
    int noAdd = 0;
    int noDelete = 0;
    for (const MenuNodeItem &item : NodeList) {
        if (item.ID != nodeId)
            continue;
        if (item.NodeType == PanelNode) {
            visible = IsNodeVisible(item.ParentID, item.NodeShow) != 0;
            showType = item.ShowType;
            name = item.NodeName;
            readOnly = item.ReadOnly;
            noAdd = item.NoAdd;
            noDelete = item.NoDelete;
        } else if (item.NodeType == PanelWithoutRightsNode) {
            visible = true;
            showType = item.ShowType;
            name = item.NodeName;
            readOnly = noAdd = noDelete = 0;
        }
    }
    if (!visible)
        return 0;

    if (showType != 0) {
        RunPanelDialog(sender ? sender : this, PanelDialogRequest{nodeId, readOnly, noAdd, noDelete, parameter});
        return 1;
    }

    // The tab is built once the sender's handler has returned.
    auto item = std::make_unique<SheetTabItem>(SheetTabItem{nodeId, name, readOnly, noAdd, noDelete, parameter});
    SheetTabItem *posted = item.get();
    pendingSheets_.push_back(std::move(item));
    if (!platform::PostMessage(hwnd(), WM_CREATESHEET, 0, LPARAM(posted))) {
        pendingSheets_.pop_back();
        return 0;
    }
    return 1;
}

int CMainFrame::IsNodeVisible(int id, int flag) const
{
    // One level up per step. Parents that go round in a circle never reach a top
    // node, and after as many steps as there are nodes they are known to.
    for (qsizetype steps = 0; steps <= NodeList.size(); ++steps) {
        if (id <= 0)
            return flag;
        if (flag == 0)
            return 0;
        const auto found = std::find_if(NodeList.cbegin(), NodeList.cend(),
                                        [id](const MenuNodeItem &item) { return item.ID == id; });
        if (found == NodeList.cend() || found->NodeShow == 0)
            return 0;
        id = found->ParentID;
        flag = found->NodeShow;
    }
    return 0;
}

LRESULT CMainFrame::OnCreateSheet(LPARAM lParam)
{
    // Only a record this frame posted is taken, and it is freed here whatever happens.
    const auto pending = std::find_if(pendingSheets_.begin(), pendingSheets_.end(),
                                      [lParam](const auto &item) { return LPARAM(item.get()) == lParam; });
    if (lParam == 0 || pending == pendingSheets_.end())
        return 0;
    const std::unique_ptr<SheetTabItem> item = std::move(*pending);
    pendingSheets_.erase(pending);

    CurrentSheet = *item;
    CurrentSheet.Title = QStringLiteral("× ") + item->Title;
    if (splitter_)
        splitter_->AddTab(FindViewClass(QStringLiteral("CSheetFormView")), CurrentSheet.Title, item->NodeID);
    return 0;
}

LRESULT CMainFrame::OnRemoveSheet()
{
    if (splitter_)
        splitter_->RemoveCurrentTab();
    return 1;
}

void CMainFrame::AddListedNode(const MenuNodeItem &item)
{
    NodeList.append(item);
    BuildMainMenu();
}

void CMainFrame::UpdateListedNode(int id, int nodeType, int showType)
{
    bool listed = false;
    for (MenuNodeItem &item : NodeList) {
        if (item.ID != id)
            continue;
        item.NodeType = nodeType;
        item.ShowType = showType;
        listed = true;
    }
    if (listed)
        BuildMainMenu();
}

void CMainFrame::RenameListedNode(int id, const QString &name)
{
    bool listed = false;
    for (MenuNodeItem &item : NodeList) {
        if (item.ID == id) {
            item.NodeName = name;
            listed = true;
        }
    }
    if (listed)
        BuildMainMenu();
}

void CMainFrame::RemoveListedNodes(const QList<int> &ids)
{
    if (NodeList.removeIf([&ids](const MenuNodeItem &item) { return ids.contains(item.ID); }) == 0)
        return;
    // An empty list keeps the menu the frame has: the last nodes take theirs along.
    if (NodeList.isEmpty())
        delete menuWidget();
    BuildMainMenu();
}
