#pragma once

#include "rights/node_rights_owner.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class CTreeCtr;
class QCheckBox;
class QComboBox;
class QAction;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTreeWidgetItem;

// One user group (a row of UserOption) as the rights management loads it.
struct GroupItem {
    int AutoID = -1;
    QString GroupName;
    int MayDesign = 0;
    QString GroupLevel;
    QString ParentLevel;
    QString AutoSet;
    QString NavigateName;
    int Placed = 0; // set while the group tree is built
};

// A model node that can carry rights (a folder or a panel).
struct RightsNodeItem {
    int ID = 0;
    int ParentID = 0;
    int NodeType = 0;
    QString NodeName;
};

// "权限管理": where an administrator manages the user groups below their own,
// each group's users and its rights on the model nodes. Users, groups and names
// are written at once; the rights flags and the group's options are collected
// and written by the save step, which runs before another group is selected and
// on "保存" and "退出". A save that fails keeps the changes in the dialog, which
// stays on the group.
class CPowerManage : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 337,
        IDC_GROUP_TREE = 1000,
        IDC_NODE_TREE = 1001,
        IDC_GROUP_NAME = 1002,
        IDC_NAVIGATE = 1003,
        IDC_MAY_DESIGN = 1004,
        IDC_NODE_SHOW = 1005,
        IDC_READ_ONLY = 1006,
        IDC_NO_ADD = 1007,
        IDC_NO_DELETE = 1008,
        IDC_USER_LIST = 1009,
        IDC_ADD_USER = 1010,
        IDC_DELETE_USER = 1011,
        IDC_SET_PASSWORD = 1012,
        IDC_RENAME_USER = 1013,
        IDC_AUTO_SET = 1014,
        IDC_ADVANCED = 1015,
        IDC_MOVE_USER = 1016,
        IDC_INITIALISE = 1017,
        IDC_SAVE = 1018,
        IDC_EXIT = 1019,
        // The group tree's pop-up menu (325).
        IDR_GROUP_MENU = 325,
        ID_ADD_GROUP = 32801,
        ID_DELETE_GROUP = 32802,
    };
    // The image list: folder, open folder, panel, inner panel, report, group.
    enum { ImageFolder, ImageFolderOpen, ImagePanel, ImageInnerPanel, ImageReport, ImageGroup, ImageCount };
    // What the save step came to.
    enum class SaveResult { NothingToSave, Declined, Saved, Failed };

    explicit CPowerManage(QWidget *parent = nullptr);
    ~CPowerManage() override;

    int DoModal();
    // Fills the trees, the groups and the navigation panels; runs once, before
    // the dialog is first shown.
    void OnInitDialog();

    // Opening steps.
    void LoadNodes();
    void BuildNodeTree();
    void LoadGroups();
    void LoadNavigates();

    // Selection of a group or a node (the trees' notifications); false when the
    // group being left could not be saved and stays selected.
    bool OnSelchangingGroupTree(QTreeWidgetItem *newItem);
    void OnSelchangingNodeTree(QTreeWidgetItem *newItem);

    // The four node-rights boxes, the design right and the navigation panel.
    void OnNodeRightClicked(int boxId);
    void OnMayDesignClicked();
    void OnNavigateChanged();

    // The save step; asks first when anything changed.
    SaveResult SaveChanges();
    void OnSave();
    void OnExit();

    // Users.
    void OnAddUser();
    void OnDeleteUser();
    void OnSetPassword();
    void OnRenameUser();
    void OnMoveUser();

    // Groups.
    void OnAutoSet();
    void OnAddGroup();
    void OnDeleteGroup();
    // A label edit of the group tree ended with this text.
    void OnEndLabelEdit(QTreeWidgetItem *item, const QString &text);
    void OnAdvanced();
    void OnInitialise();

    // State that the tests and the save read.
    QList<GroupItem> m_Groups;
    QList<RightsNodeItem> m_Nodes;
    // The rights rows of the current group, the current node and its CtrlSet, and
    // the node-rights change flag, as the per-control rights editor shares them.
    NodeRightsOwner m_Owner;
    PowerArray &m_Rights = m_Owner.Rights;

    // The code the group tree's root stands for: the parent of the groups at the top.
    static inline const QString RootGroupLevel = QStringLiteral("0");
    // The administrators' group, the only one whose reach is the whole root.
    static inline const QString AdministratorsGroupLevel = QStringLiteral("00");
    // Whether the tree lists a group made under the code: "增加下级用户组" is
    // offered only there.
    bool ListsGroupsUnder(const QString &code) const;

    QString CurGroupName;
    QString CurParentLevel;
    QString CurGroupLevel;
    QString CurAutoSet;
    int CurGroupAutoID = -1; // the selected group's AutoID; -1 for the root or none
    int CurNodeParentID = -1;

    // False while the selected group's rights rows could not be read: nothing
    // of them is shown, ticked or saved.
    bool GroupRightsRead = true;
    bool DesignChanged = false;
    bool NavigateChanged = false;
    bool AutoSetChanged = false;

    CTreeCtr *GroupTree() const { return groupTree_; }
    CTreeCtr *NodeTree() const { return nodeTree_; }
    QTableWidget *UserList() const { return users_; }
    QMenu *GroupMenu() const { return groupMenu_; }
    // The tree item of a group; null when it is not in the tree.
    QTreeWidgetItem *GroupTreeItem(int autoId) const;
    // The tree item of a node; null when it is not in the tree.
    QTreeWidgetItem *NodeTreeItem(int id) const;
    // The rights row of the current group for the node; null when none.
    PowerItem *RightsOf(int nodeId);

    // Whether anything waits for the save step.
    bool HasChanges() const;

    // Item data of both trees.
    enum { ItemIdRole = 0x0100, ItemParentRole, ItemIndexRole };

protected:
    void showEvent(QShowEvent *event) override;
    // Enter goes to the focused control and never closes the dialog.
    void keyPressEvent(QKeyEvent *event) override;
    // Escape and the window's close button leave as "退出" does.
    void reject() override;

private:
    void CreateControls();
    void ClearGroupState();
    void ResetCurrentNode();
    void LoadGroupRights();
    void LoadGroupUsers();
    void SelectNavigate(const QString &name);
    GroupItem *FindGroup(int autoId);
    // The selected user's row (and its key, when asked; -1 unless it is a number).
    int SelectedUserRow(qint64 *autoId = nullptr) const;
    QString UserCell(int row, int column) const;
    void AddUserRow(const QString &autoId, const QString &name);
    void UpdateNodeBoxes();
    bool SaveGroupOptions();
    bool SaveNodeRights();
    // The per-control rights of a stored row that the editor gave; false while
    // they are not stored.
    bool StoreControlRights(PowerItem &item);
    void IndexRights();
    void OnGroupItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    CTreeCtr *groupTree_ = nullptr;
    CTreeCtr *nodeTree_ = nullptr;
    QLineEdit *groupName_ = nullptr;
    QComboBox *navigate_ = nullptr;
    QCheckBox *mayDesign_ = nullptr;
    QCheckBox *nodeBoxes_[4] = {};
    QTableWidget *users_ = nullptr;
    QMenu *groupMenu_ = nullptr;
    QAction *addGroupAction_ = nullptr;
    QIcon images_[ImageCount];
    QHash<int, qsizetype> rightsIndex_; // node id: its first row in m_Rights
    QHash<int, QTreeWidgetItem *> nodeItems_;
    // The beginning of every group code the tree lists.
    QString listedLevels_;
    bool initialised_ = false;
    bool restoringGroup_ = false;
    bool closing_ = false;
    // Per-control rights the last save could not store: "control(node)".
    QStringList lostControlRights_;
};
