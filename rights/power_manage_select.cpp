// The rights management's selection: the group and the node chosen, what the
// dialog shows of them, and the rights rows it keeps for the node.
#include "rights/power_manage.h"

#include "core/login_state.h"
#include "shell/tree_ctr.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

QTreeWidgetItem *CPowerManage::GroupTreeItem(int autoId) const
{
    QTreeWidgetItemIterator it(groupTree_);
    for (; *it; ++it) {
        if ((*it)->data(0, ItemIdRole).toInt() == autoId)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *CPowerManage::NodeTreeItem(int id) const
{
    return nodeItems_.value(id);
}

GroupItem *CPowerManage::FindGroup(int autoId)
{
    for (GroupItem &group : m_Groups) {
        if (group.AutoID == autoId)
            return &group;
    }
    return nullptr;
}

void CPowerManage::ResetCurrentNode()
{
    m_Owner.NodeID = -1;
    CurNodeParentID = -1;
    m_Owner.CtrlSet.clear();
    for (QCheckBox *box : nodeBoxes_)
        box->setChecked(false);
}

void CPowerManage::ClearGroupState()
{
    groupName_->clear();
    navigate_->setCurrentIndex(-1);
    mayDesign_->setChecked(false);
    CurGroupName.clear();
    CurParentLevel.clear();
    CurGroupLevel.clear();
    CurAutoSet.clear();
    CurGroupAutoID = -1;
    // The node is chosen again in the next group: the tree shows none selected.
    nodeTree_->setCurrentItem(nullptr);
    nodeTree_->clearSelection();
    ResetCurrentNode();
    users_->setRowCount(0);
    DesignChanged = false;
    NavigateChanged = false;
    AutoSetChanged = false;
    m_Owner.NodeRightsChanged = false;
    m_Rights.RemoveAll();
    rightsIndex_.clear();
    GroupRightsRead = true;
    UpdateNodeBoxes();
}

void CPowerManage::UpdateNodeBoxes()
{
    // Rights are kept per group: without one selected, or with its rights not
    // read, the boxes have nothing to set.
    for (QCheckBox *box : nodeBoxes_)
        box->setEnabled(CurGroupAutoID >= 0 && GroupRightsRead);
}

void CPowerManage::OnGroupItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (restoringGroup_)
        return;
    if (OnSelchangingGroupTree(current))
        return;
    // The group being left could not be saved: it stays selected with its changes.
    restoringGroup_ = true;
    groupTree_->setCurrentItem(previous);
    restoringGroup_ = false;
}

bool CPowerManage::OnSelchangingGroupTree(QTreeWidgetItem *newItem)
{
    if (SaveChanges() == SaveResult::Failed)
        return false;
    ClearGroupState();
    if (!newItem)
        return true;
    const int autoId = newItem->data(0, ItemIdRole).toInt();
    const GroupItem *group = autoId < 0 ? nullptr : FindGroup(autoId);
    if (!group) {
        mayDesign_->setEnabled(false);
        CurGroupLevel = RootGroupLevel;
        addGroupAction_->setEnabled(ListsGroupsUnder(CurGroupLevel));
        return true;
    }
    mayDesign_->setChecked(group->MayDesign != 0);
    // Nobody changes the design right of the group they are in.
    mayDesign_->setEnabled(group->GroupLevel != CurrentLogin().GroupLevel);
    groupName_->setText(group->GroupName);
    SelectNavigate(group->NavigateName);
    CurGroupName = group->GroupName;
    CurParentLevel = group->ParentLevel;
    CurGroupLevel = group->GroupLevel;
    CurAutoSet = group->AutoSet;
    CurGroupAutoID = group->AutoID;
    addGroupAction_->setEnabled(ListsGroupsUnder(CurGroupLevel));
    UpdateNodeBoxes();
    LoadGroupRights();
    LoadGroupUsers();
    return true;
}

void CPowerManage::SelectNavigate(const QString &name)
{
    // The panel the group has, and nothing when it has none: an entry found by
    // its beginning would show a panel the group does not have, and choosing
    // that entry again would look like no change.
    navigate_->setCurrentIndex(name.isEmpty() ? -1 : navigate_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

PowerItem *CPowerManage::RightsOf(int nodeId)
{
    const auto found = rightsIndex_.constFind(nodeId);
    if (found == rightsIndex_.cend() || *found >= m_Rights.GetSize() || m_Rights[*found].ID != nodeId)
        return nullptr;
    return &m_Rights[*found];
}

void CPowerManage::OnSelchangingNodeTree(QTreeWidgetItem *newItem)
{
    ResetCurrentNode();
    if (!newItem)
        return;
    m_Owner.NodeID = newItem->data(0, ItemIdRole).toInt();
    CurNodeParentID = newItem->data(0, ItemParentRole).toInt();
    if (const PowerItem *item = RightsOf(m_Owner.NodeID)) {
        QCheckBox *const *box = nodeBoxes_;
        box[0]->setChecked(item->NodeShow != 0);
        box[1]->setChecked(item->ReadOnly != 0);
        box[2]->setChecked(item->NoAdd != 0);
        box[3]->setChecked(item->NoDelete != 0);
        m_Owner.CtrlSet = item->CtrlSet;
        return;
    }
    // The root of the group tree, or no group: nothing to keep rights for; nor
    // a group whose rights could not be read.
    if (CurGroupAutoID < 0 || !GroupRightsRead)
        return;
    const int index = newItem->data(0, ItemIndexRole).toInt();
    if (index < 0 || index >= m_Nodes.size())
        return;
    const RightsNodeItem &node = m_Nodes[index];
    PowerItem item;
    item.AutoID = -1;
    item.ID = node.ID;
    item.ParentID = node.ParentID;
    item.NodeName = node.NodeName;
    item.NodeType = node.NodeType;
    item.GroupName = groupName_->text();
    item.GroupLevel = CurGroupLevel;
    rightsIndex_.insert(item.ID, m_Rights.Add(item));
}

bool CPowerManage::HasChanges() const
{
    return DesignChanged || NavigateChanged || AutoSetChanged || m_Owner.NodeRightsChanged;
}
