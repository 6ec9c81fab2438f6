// The rights management dialog: its controls, its opening and its keys.
#include "rights/power_manage.h"

#include "data/data_dialog.h"
#include "platform/dialog_layout.h"
#include "shell/node_icons.h"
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

namespace {

// Scales each node icon to a 16 by 16 pixmap, so the node images all have the group icon's size.
QIcon SmallNodeIcon(int resourceId)
{
    return QIcon(LoadNodeIcon(resourceId).pixmap(16, 16));
}

// Two figures, the picture of a user group.
QIcon GroupIcon()
{
    // Drawn at run time on a transparent 16 by 16 pixmap: two figures, each a lighter head circle
    // above a rounded body. The second figure is 6 pixels to the right of the first, and both
    // share one dark outline pen.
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

    // Overridden so that the item's text is never set from the editor; only the group's AutoID
    // from ItemIdRole and the typed text are passed on to the dialog.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        const QTreeWidgetItem *item = tree_->itemFromIndex(index);
        // An editor that is not a line edit, or an index without an item, ends the edit with no
        // rename.
        if (!line || !item)
            return;
        const int autoId = item->data(0, CPowerManage::ItemIdRole).toInt();
        const QString text = line->text();
        // Once the editor has gone, as the rename asks a question; the group is
        // looked up again then.
        QMetaObject::invokeMethod(
            dialog_,
            [dialog = QPointer<CPowerManage>(dialog_), autoId, text] {
                // The QPointer turns null if the dialog is destroyed before the queued call runs;
                // the call then does nothing.
                if (!dialog)
                    return;
                // Looked up by AutoID when the call runs, so a group no longer in the tree is not
                // renamed.
                if (QTreeWidgetItem *edited = dialog->GroupTreeItem(autoId))
                    dialog->OnEndLabelEdit(edited, text);
            },
            Qt::QueuedConnection);
    }

private:
    CPowerManage *dialog_;
    QTreeWidget *tree_;
};

} // namespace

CPowerManage::CPowerManage(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("权限管理"));
    // Each slot is indexed by the image enum, so its order must match ImageFolder through
    // ImageGroup.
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
    // Only the group tree can be renamed, by the edit key or by a click on an item already
    // selected; the node tree never edits.
    groupTree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    groupTree_->setItemDelegate(new GroupLabelDelegate(this, groupTree_));
    nodeTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    groupMenu_ = new QMenu(this);
    // The add action is kept in a member, unlike the delete action; both actions carry their menu
    // ids as data.
    addGroupAction_ = groupMenu_->addAction(QStringLiteral("增加下级用户组"), this, &CPowerManage::OnAddGroup);
    addGroupAction_->setData(ID_ADD_GROUP);
    groupMenu_->addAction(QStringLiteral("删除用户组"), this, &CPowerManage::OnDeleteGroup)->setData(ID_DELETE_GROUP);
    groupTree_->Menu = groupMenu_;

    createDialogControl<QLabel>(this, 0, QRect(300, 9, 62, 10), QStringLiteral("当前用户组名称:"));
    groupName_ = createDialogControl<QLineEdit>(this, IDC_GROUP_NAME, QRect(364, 7, 115, 13));
    // Shown only; a group is renamed by editing its label in the group tree.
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
    // The boxes are stored in table order, so nodeBoxes_ holds show, read-only, no add and no
    // delete in that order. Each click passes its control id to OnNodeRightClicked.
    for (int i = 0; i < 4; ++i) {
        nodeBoxes_[i] = createDialogControl<QCheckBox>(this, boxes[i].id, boxes[i].rect, QString::fromUtf8(boxes[i].caption));
        const int id = boxes[i].id;
        connect(nodeBoxes_[i], &QCheckBox::clicked, this, [this, id] { OnNodeRightClicked(id); });
    }
    connect(mayDesign_, &QCheckBox::clicked, this, &CPowerManage::OnMayDesignClicked);
    // activated fires only on a user's choice, so setting the box from code never calls
    // OnNavigateChanged.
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
    // A COLORREF keeps blue in its high byte, so 0xFFF7F7 becomes red 0xF7, green 0xF7 and blue
    // 0xFF, and 0xFF0000 becomes pure blue.
    palette.setColor(QPalette::Base, QColor(0xF7, 0xF7, 0xFF));
    palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0xFF));
    users_->setPalette(palette);

    const struct {
        int id;
        const char *caption;
        QRect rect;
        // Each button's handler is a member pointer, so one loop creates, sizes and connects all
        // ten buttons.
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

    // Group changes go through OnGroupItemChanged, which also gets the item being left; the node
    // tree passes only the new item to OnSelchangingNodeTree.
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
    // showEvent comes at every show; initialised_ makes the opening steps run only at the first.
    if (!initialised_)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPowerManage::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter stop here instead of reaching QDialog, which would otherwise press a
    // default button or accept the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPowerManage::reject()
{
    // While closing_ is set, reject closes at once. Otherwise Escape and the close button take the
    // OnExit path, so pending changes go through the save step as with 退出.
    if (closing_) {
        QDialog::reject();
        return;
    }
    OnExit();
}

void CPowerManage::OnInitDialog()
{
    // Set before the loading, so that no later show repeats it.
    initialised_ = true;
    // Dragging would move groups and nodes without writing anything.
    groupTree_->DragEnabled = 0;
    nodeTree_->DragEnabled = 0;
    LoadNodes();
    LoadGroups();
    LoadNavigates();
    ClearGroupState();
}
