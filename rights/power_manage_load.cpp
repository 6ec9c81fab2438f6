// The rights management's loading: the model nodes and their tree, the groups
// below the own one, the navigation panels, and a group's rights and users.
#include "rights/power_manage.h"

#include "core/login_state.h"
#include "core/result_rows.h"
#include "core/sql_literal.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "shell/app_settings.h"
#include "shell/shell_requests.h"
#include "shell/tree_ctr.h"

#include <QComboBox>
#include <QTableWidget>

#include <vector>

namespace {

QString ColumnText(const ResultRow &row, const char *column)
{
    return row.value(QString::fromLatin1(column));
}

// Places a tree depth first from the key `top`, each parent's children in the
// order of their lists, as a recursion would, without recursing. `place` makes
// the item of child `index` under `parent` and names the key its own children
// are listed under; it returns null to pass the child over.
template <class Key, class Place>
void PlaceDepthFirst(const QHash<Key, std::vector<int>> &children, const Key &top, QTreeWidgetItem *topItem, Place place)
{
    struct Frame {
        Key key;
        QTreeWidgetItem *item;
        size_t next;
    };
    std::vector<Frame> stack{{top, topItem, 0}};
    while (!stack.empty()) {
        Frame &frame = stack.back();
        const auto found = children.constFind(frame.key);
        if (found == children.cend() || frame.next >= found->size()) {
            stack.pop_back();
            continue;
        }
        const int index = (*found)[frame.next++];
        Key key{};
        if (QTreeWidgetItem *item = place(index, frame.item, &key))
            stack.push_back({key, item, 0});
    }
}

} // namespace

void CPowerManage::LoadNodes()
{
    m_Nodes.clear();
    QList<ResultRow> rows;
    if (QueryRows(QStringLiteral("select ID,ParentID,NodeName,NodeType from Model where NodeType<3"), &rows)) {
        m_Nodes.reserve(rows.size());
        for (const ResultRow &row : std::as_const(rows)) {
            RightsNodeItem node;
            node.ID = ColumnText(row, "ID").toInt();
            node.ParentID = ColumnText(row, "PARENTID").toInt();
            node.NodeName = ColumnText(row, "NODENAME");
            node.NodeType = ColumnText(row, "NODETYPE").toInt();
            m_Nodes.append(node);
        }
    }
    BuildNodeTree();
}

void CPowerManage::BuildNodeTree()
{
    nodeTree_->clear();
    nodeItems_.clear();
    // Children of each parent in the order of the list, found once: the tree is
    // built in one pass over the nodes however many there are. Each node is placed
    // once, so a parent loop or a repeated id ends instead of recursing.
    QHash<int, std::vector<int>> children;
    children.reserve(m_Nodes.size());
    for (int i = 0; i < m_Nodes.size(); ++i) {
        if (m_Nodes[i].ID > 0)
            children[m_Nodes[i].ParentID].push_back(i);
    }
    std::vector<char> placed(size_t(m_Nodes.size()), 0);
    QList<QTreeWidgetItem *> topLevel;
    PlaceDepthFirst(children, 0, nullptr, [&](int index, QTreeWidgetItem *parent, int *childKey) -> QTreeWidgetItem * {
        if (placed[size_t(index)])
            return nullptr;
        placed[size_t(index)] = 1;
        const RightsNodeItem &node = m_Nodes[index];
        auto *item = new QTreeWidgetItem(QStringList{node.NodeName});
        const int image = node.NodeType > 1 ? node.NodeType : ImageFolder;
        item->setIcon(0, images_[image < ImageCount ? image : ImageFolder]);
        item->setData(0, ItemIdRole, node.ID);
        item->setData(0, ItemParentRole, node.ParentID);
        item->setData(0, ItemIndexRole, index);
        if (parent)
            parent->addChild(item);
        else
            topLevel.append(item);
        if (!nodeItems_.contains(node.ID))
            nodeItems_.insert(node.ID, item);
        *childKey = node.ID;
        return item;
    });
    nodeTree_->addTopLevelItems(topLevel);
}

void CPowerManage::LoadGroups()
{
    groupTree_->clear();
    m_Groups.clear();
    auto *root = new QTreeWidgetItem(QStringList{ApplicationCaption().isEmpty() ? ApplicationTitle() : ApplicationCaption()});
    root->setIcon(0, images_[ImageFolder]);
    root->setData(0, ItemIdRole, -1);
    groupTree_->addTopLevelItem(root);

    const LoginState login = CurrentLogin();
    // The own group and every group below it: their codes begin with the own
    // code. The administrators' group has the root above it in the tree, where
    // it makes groups beside itself: the root's groups, and theirs, are listed
    // too. Another group at the top reaches only its own subtree, never the
    // administrators' group beside it.
    listedLevels_ = login.GroupLevel == AdministratorsGroupLevel && login.ParentGroupLevel == RootGroupLevel
                        ? RootGroupLevel
                        : login.GroupLevel;
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,GroupName,GroupLevel,ParentLevel,MayDesign,AutoSet,NavigateName "
                                  "from UserOption where substr(GroupLevel,1,%1)='%2'")
                       .arg(listedLevels_.toUcs4().size())
                       .arg(SqlEscaped(listedLevels_)),
                   &rows))
        return;
    QHash<QString, std::vector<int>> children;
    for (const ResultRow &row : std::as_const(rows)) {
        GroupItem group;
        group.AutoID = ColumnText(row, "AUTOID").toInt();
        group.GroupName = ColumnText(row, "GROUPNAME");
        group.MayDesign = ColumnText(row, "MAYDESIGN").toInt();
        group.GroupLevel = ColumnText(row, "GROUPLEVEL");
        group.ParentLevel = ColumnText(row, "PARENTLEVEL");
        group.AutoSet = ColumnText(row, "AUTOSET");
        group.NavigateName = ColumnText(row, "NAVIGATENAME");
        children[group.ParentLevel].push_back(int(m_Groups.size()));
        m_Groups.append(group);
    }
    PlaceDepthFirst(children, login.ParentGroupLevel, root,
                    [&](int index, QTreeWidgetItem *parent, QString *childKey) -> QTreeWidgetItem * {
                        GroupItem &group = m_Groups[index];
                        if (group.Placed)
                            return nullptr;
                        group.Placed = 1;
                        auto *item = new QTreeWidgetItem(QStringList{group.GroupName});
                        item->setIcon(0, images_[ImageGroup]);
                        item->setData(0, ItemIdRole, group.AutoID);
                        item->setFlags(item->flags() | Qt::ItemIsEditable);
                        parent->addChild(item);
                        *childKey = group.GroupLevel;
                        return item;
                    });
    groupTree_->expandAll();
}

void CPowerManage::LoadNavigates()
{
    navigate_->clear();
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select NavigateName from Navigate"), &rows))
        return;
    QStringList names;
    for (const ResultRow &row : std::as_const(rows))
        names << ColumnText(row, "NAVIGATENAME");
    // A sorted list, as the drop-down keeps it.
    names.sort();
    navigate_->addItems(names);
    navigate_->setCurrentIndex(-1);
}

void CPowerManage::LoadGroupRights()
{
    m_Rights.RemoveAll();
    rightsIndex_.clear();
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,ID,ParentID,NodeType,NodeName,GroupName,GroupLevel,NodeShow,ReadOnly,"
                                  "NoAdd,NoDelete,CtrlSet from UserFuction where GroupLevel='%1'")
                       .arg(SqlEscaped(CurGroupLevel)),
                   &rows)) {
        // Unread rights are not "no rights": a node ticked now would get a second
        // row beside the one stored, and the group's own rights be shown as none.
        GroupRightsRead = false;
        UpdateNodeBoxes();
        platform::messageBox(this, QStringLiteral("当前用户组的权限数据读取失败,不能修改其模块权限!"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    GroupRightsRead = true;
    for (const ResultRow &row : std::as_const(rows)) {
        PowerItem item;
        item.AutoID = ColumnText(row, "AUTOID").toInt();
        item.ID = ColumnText(row, "ID").toInt();
        item.ParentID = ColumnText(row, "PARENTID").toInt();
        item.NodeType = ColumnText(row, "NODETYPE").toInt();
        item.NodeName = ColumnText(row, "NODENAME");
        item.GroupName = ColumnText(row, "GROUPNAME");
        item.GroupLevel = ColumnText(row, "GROUPLEVEL");
        item.NodeShow = ColumnText(row, "NODESHOW").toInt();
        item.ReadOnly = ColumnText(row, "READONLY").toInt();
        item.NoAdd = ColumnText(row, "NOADD").toInt();
        item.NoDelete = ColumnText(row, "NODELETE").toInt();
        item.CtrlSet = ColumnText(row, "CTRLSET");
        item.CtrlSetAsRead = item.CtrlSet;
        m_Rights.Add(item);
    }
    IndexRights();
}

void CPowerManage::IndexRights()
{
    rightsIndex_.clear();
    rightsIndex_.reserve(m_Rights.GetSize());
    for (qsizetype i = 0; i < m_Rights.GetSize(); ++i) {
        if (!rightsIndex_.contains(m_Rights[i].ID))
            rightsIndex_.insert(m_Rights[i].ID, i);
    }
}

void CPowerManage::LoadGroupUsers()
{
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,UserName from UserList where GroupLevel='%1'").arg(SqlEscaped(CurGroupLevel)),
                   &rows))
        return;
    for (const ResultRow &row : std::as_const(rows))
        AddUserRow(ColumnText(row, "AUTOID"), ColumnText(row, "USERNAME"));
}

void CPowerManage::AddUserRow(const QString &autoId, const QString &name)
{
    const int row = users_->rowCount();
    users_->insertRow(row);
    users_->setItem(row, 0, new QTableWidgetItem(autoId));
    users_->setItem(row, 1, new QTableWidgetItem(name));
}
