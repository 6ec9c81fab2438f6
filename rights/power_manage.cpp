#include "rights/power_manage.h"

#include "core/combo_select.h"
#include "core/login_state.h"
#include "core/result_rows.h"
#include "core/sql_literal.h"
#include "data/data_dialog.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "shell/app_settings.h"
#include "shell/node_icons.h"
#include "shell/shell_requests.h"
#include "shell/tree_ctr.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <vector>

namespace {

QIcon SmallNodeIcon(int resourceId)
{
    return QIcon(LoadNodeIcon(resourceId).pixmap(16, 16));
}

// Two figures, the picture of a user group.
QIcon GroupIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x26, 0x32, 0x38), 0.8));
    const struct {
        QColor colour;
        qreal x;
    } figures[] = {{QColor(0x5C, 0x8D, 0xC9), 1.5}, {QColor(0x3C, 0xA5, 0x5C), 7.5}};
    for (const auto &f : figures) {
        p.setBrush(f.colour.lighter(130));
        p.drawEllipse(QRectF(f.x + 1.5, 1.5, 4.5, 4.5));
        p.setBrush(f.colour);
        p.drawRoundedRect(QRectF(f.x, 7, 7, 7.5), 2.5, 2.5);
    }
    return QIcon(pixmap);
}

// The group tree's label edits end here: the new text goes to the dialog, which
// asks and renames through its request; the tree never takes the text itself.
class GroupLabelDelegate : public QStyledItemDelegate {
public:
    GroupLabelDelegate(CPowerManage *dialog, QTreeWidget *tree)
        : QStyledItemDelegate(tree)
        , dialog_(dialog)
        , tree_(tree)
    {
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        const QTreeWidgetItem *item = tree_->itemFromIndex(index);
        if (!line || !item)
            return;
        const int autoId = item->data(0, CPowerManage::ItemIdRole).toInt();
        const QString text = line->text();
        // Once the editor has gone, as the rename asks a question; the group is
        // looked up again then.
        QMetaObject::invokeMethod(
            dialog_,
            [dialog = QPointer<CPowerManage>(dialog_), autoId, text] {
                if (!dialog)
                    return;
                if (QTreeWidgetItem *edited = dialog->GroupTreeItem(autoId))
                    dialog->OnEndLabelEdit(edited, text);
            },
            Qt::QueuedConnection);
    }

private:
    CPowerManage *dialog_;
    QTreeWidget *tree_;
};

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

CPowerManage::CPowerManage(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("权限管理"));
    images_[ImageFolder] = SmallNodeIcon(IDI_NODE_FOLDER);
    images_[ImageFolderOpen] = SmallNodeIcon(IDI_NODE_FOLDER_OPEN);
    images_[ImagePanel] = SmallNodeIcon(IDI_NODE_PANEL);
    images_[ImageInnerPanel] = SmallNodeIcon(IDI_NODE_INNER_PANEL);
    images_[ImageReport] = SmallNodeIcon(IDI_NODE_REPORT);
    images_[ImageGroup] = GroupIcon();
    CreateControls();
}

CPowerManage::~CPowerManage() = default;

void CPowerManage::CreateControls()
{
    platform::setDialogClientSize(this, 486, 318);
    using platform::createDialogControl;

    createDialogControl<QLabel>(this, 0, QRect(7, 6, 130, 10), QStringLiteral("用户组层级划分"));
    groupTree_ = createDialogControl<CTreeCtr>(this, IDC_GROUP_TREE, QRect(7, 17, 130, 294));
    createDialogControl<QLabel>(this, 0, QRect(143, 6, 150, 10), QStringLiteral("模块权限设置"));
    nodeTree_ = createDialogControl<CTreeCtr>(this, IDC_NODE_TREE, QRect(143, 17, 150, 294));
    for (CTreeCtr *tree : {groupTree_, nodeTree_}) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(true);
        tree->setUniformRowHeights(true);
    }
    groupTree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    groupTree_->setItemDelegate(new GroupLabelDelegate(this, groupTree_));
    nodeTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    groupMenu_ = new QMenu(this);
    groupMenu_->addAction(QStringLiteral("增加下级用户组"), this, &CPowerManage::OnAddGroup)->setData(ID_ADD_GROUP);
    groupMenu_->addAction(QStringLiteral("删除用户组"), this, &CPowerManage::OnDeleteGroup)->setData(ID_DELETE_GROUP);
    groupTree_->Menu = groupMenu_;

    createDialogControl<QLabel>(this, 0, QRect(300, 9, 62, 10), QStringLiteral("当前用户组名称:"));
    groupName_ = createDialogControl<QLineEdit>(this, IDC_GROUP_NAME, QRect(364, 7, 115, 13));
    groupName_->setEnabled(false);
    createDialogControl<QLabel>(this, 0, QRect(300, 27, 62, 10), QStringLiteral("显示面板名称:"));
    navigate_ = createDialogControl<QComboBox>(this, IDC_NAVIGATE, QRect(364, 25, 115, 13));
    mayDesign_ = createDialogControl<QCheckBox>(this, IDC_MAY_DESIGN, QRect(300, 43, 100, 11), QStringLiteral("管理员级权限"));

    createDialogControl<QGroupBox>(this, 0, QRect(300, 57, 179, 38), QStringLiteral("当前模块权限"));
    const struct {
        int id;
        const char *caption;
        QRect rect;
    } boxes[] = {{IDC_NODE_SHOW, "模块可见", QRect(308, 68, 70, 11)},
                 {IDC_READ_ONLY, "内容只读", QRect(392, 68, 70, 11)},
                 {IDC_NO_ADD, "禁止增加", QRect(308, 80, 70, 11)},
                 {IDC_NO_DELETE, "禁止删除", QRect(392, 80, 70, 11)}};
    for (int i = 0; i < 4; ++i) {
        nodeBoxes_[i] = createDialogControl<QCheckBox>(this, boxes[i].id, boxes[i].rect, QString::fromUtf8(boxes[i].caption));
        const int id = boxes[i].id;
        connect(nodeBoxes_[i], &QCheckBox::clicked, this, [this, id] { OnNodeRightClicked(id); });
    }
    connect(mayDesign_, &QCheckBox::clicked, this, &CPowerManage::OnMayDesignClicked);
    connect(navigate_, &QComboBox::activated, this, &CPowerManage::OnNavigateChanged);

    createDialogControl<QLabel>(this, 0, QRect(300, 100, 179, 10), QStringLiteral("当前用户组所有用户"));
    users_ = createDialogControl<QTableWidget>(this, IDC_USER_LIST, QRect(300, 111, 179, 130));
    users_->setColumnCount(2);
    users_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("用户名")});
    StyleResultList(users_);
    users_->setSelectionMode(QAbstractItemView::SingleSelection);
    users_->setColumnWidth(0, 80);
    users_->setColumnWidth(1, 150);
    // Blue text on a pale background (COLORREF 0xFFF7F7 and 0xFF0000).
    QPalette palette = users_->palette();
    palette.setColor(QPalette::Base, QColor(0xF7, 0xF7, 0xFF));
    palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0xFF));
    users_->setPalette(palette);

    const struct {
        int id;
        const char *caption;
        QRect rect;
        void (CPowerManage::*handler)();
    } buttons[] = {
        {IDC_ADD_USER, "增加用户", QRect(300, 246, 42, 14), &CPowerManage::OnAddUser},
        {IDC_DELETE_USER, "删除用户", QRect(346, 246, 42, 14), &CPowerManage::OnDeleteUser},
        {IDC_SET_PASSWORD, "设置密码", QRect(392, 246, 42, 14), &CPowerManage::OnSetPassword},
        {IDC_RENAME_USER, "更改名称", QRect(438, 246, 41, 14), &CPowerManage::OnRenameUser},
        {IDC_MOVE_USER, "变换分组", QRect(300, 264, 42, 14), &CPowerManage::OnMoveUser},
        {IDC_AUTO_SET, "自动事务...", QRect(346, 264, 42, 14), &CPowerManage::OnAutoSet},
        {IDC_ADVANCED, "高级设置", QRect(392, 264, 42, 14), &CPowerManage::OnAdvanced},
        {IDC_INITIALISE, "权限初始化", QRect(438, 264, 41, 14), &CPowerManage::OnInitialise},
        {IDC_SAVE, "保存", QRect(392, 296, 42, 14), &CPowerManage::OnSave},
        {IDC_EXIT, "退出", QRect(438, 296, 41, 14), &CPowerManage::OnExit},
    };
    for (const auto &b : buttons) {
        auto *button = createDialogControl<QPushButton>(this, b.id, b.rect, QString::fromUtf8(b.caption));
        // No default button: Enter never presses one.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
    }

    connect(groupTree_, &QTreeWidget::currentItemChanged, this, &CPowerManage::OnGroupItemChanged);
    connect(nodeTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { OnSelchangingNodeTree(current); });
}

int CPowerManage::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CPowerManage::showEvent(QShowEvent *event)
{
    if (!initialised_)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPowerManage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPowerManage::reject()
{
    if (closing_) {
        QDialog::reject();
        return;
    }
    OnExit();
}

void CPowerManage::OnInitDialog()
{
    initialised_ = true;
    // Dragging would move groups and nodes without writing anything.
    groupTree_->DragEnabled = 0;
    nodeTree_->DragEnabled = 0;
    LoadNodes();
    LoadGroups();
    LoadNavigates();
    ClearGroupState();
}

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
    // The own group and every group below it: their codes begin with the own code.
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,GroupName,GroupLevel,ParentLevel,MayDesign,AutoSet,NavigateName "
                                  "from UserOption where substr(GroupLevel,1,%1)='%2'")
                       .arg(login.GroupLevel.toUcs4().size())
                       .arg(SqlEscaped(login.GroupLevel)),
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
    UpdateNodeBoxes();
}

void CPowerManage::UpdateNodeBoxes()
{
    // Rights are kept per group: without one selected the boxes have nothing to set.
    for (QCheckBox *box : nodeBoxes_)
        box->setEnabled(CurGroupAutoID >= 0);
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
        CurGroupLevel = QStringLiteral("0");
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

void CPowerManage::LoadGroupRights()
{
    m_Rights.RemoveAll();
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,ID,ParentID,NodeType,NodeName,GroupName,GroupLevel,NodeShow,ReadOnly,"
                                  "NoAdd,NoDelete,CtrlSet from UserFuction where GroupLevel='%1'")
                       .arg(SqlEscaped(CurGroupLevel)),
                   &rows))
        return;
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

PowerItem *CPowerManage::RightsOf(int nodeId)
{
    const auto found = rightsIndex_.constFind(nodeId);
    if (found == rightsIndex_.cend() || *found >= m_Rights.GetSize() || m_Rights[*found].ID != nodeId)
        return nullptr;
    return &m_Rights[*found];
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
    // The root of the group tree, or no group: nothing to keep rights for.
    if (CurGroupAutoID < 0)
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
