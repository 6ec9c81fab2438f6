// The rights management's commands on the groups: sub-groups, deletion, renaming,
// the group's automatic transactions, per-control rights and the initialisation.
#include "rights/power_manage.h"

#include "core/get_data.h"
#include "core/login_state.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "rights/auto_set_editor.h"
#include "rights/control_rights_editor.h"
#include "data/group_level.h"
#include "rights/login_dialog.h"
#include "shell/frame_dialogs.h"
#include "shell/shell_requests.h"
#include "shell/tree_ctr.h"

#include <QLineEdit>

void CPowerManage::OnAutoSet()
{
    if (CurGroupAutoID < 0 || CurGroupLevel.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请选择用户组"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    QString autoSet = CurAutoSet;
    if (!RunAutoSetEditor(this, &autoSet))
        return;
    CurAutoSet = autoSet;
    AutoSetChanged = true;
}

bool CPowerManage::ListsGroupsUnder(const QString &code) const
{
    return !code.isEmpty() && code.startsWith(listedLevels_);
}

void CPowerManage::OnAddGroup()
{
    QTreeWidgetItem *selected = groupTree_->currentItem();
    if (!selected || CurGroupLevel.isEmpty())
        return;
    // A group made where the tree does not list it could not be reached here again.
    if (!ListsGroupsUnder(CurGroupLevel)) {
        platform::messageBox(this, QStringLiteral("在此增加的用户组不在您的管理范围内,请在您所在的组或其下级组中增加"),
                             ApplicationTitle(), platform::MB_OK);
        return;
    }
    QStringList names;
    for (const GroupItem &group : std::as_const(m_Groups))
        names << group.GroupName;
    const QString name = NextNewGroupName(names);
    // The children's codes are compared by the alphabet, which the database's
    // Max() would not do under most collations.
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select GroupLevel from UserOption where ParentLevel='%1'").arg(SqlEscaped(CurGroupLevel)),
                   &rows))
        return;
    QStringList children;
    for (const ResultRow &row : std::as_const(rows))
        children << row.value(QStringLiteral("GROUPLEVEL"));
    if (NextGroupLevel(CurGroupLevel, LargestChildLevel(children)).isEmpty()) {
        platform::messageBox(this, QStringLiteral("每个组下最多只能生成110个分组,您的分组已经超出限制!"), ApplicationTitle(),
                             platform::MB_OK);
        return;
    }
    // The code itself is made where the group is stored, from the codes stored
    // then: another administrator may have added a group since.
    CSendData request;
    request.Command = RequestCommand::AddGroup;
    request.KeyValue = CurGroupLevel;
    request.Text6 = name;
    CGetData reply;
    if (!SubmitChecked(request, reply))
        return;
    const QString code = reply.Text6;
    GroupItem group;
    group.AutoID = reply.NewKey.toInt();
    group.GroupName = name;
    group.GroupLevel = code;
    group.ParentLevel = CurGroupLevel;
    group.Placed = 1;
    m_Groups.append(group);
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setIcon(0, images_[ImageGroup]);
    item->setData(0, ItemIdRole, group.AutoID);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    selected->addChild(item);
    selected->setExpanded(true);
    platform::messageBox(this, QStringLiteral("创建新用户组成功!"), ApplicationTitle(), platform::MB_OK);
}

void CPowerManage::OnDeleteGroup()
{
    QTreeWidgetItem *selected = groupTree_->currentItem();
    if (!selected) {
        platform::messageBox(this, QStringLiteral("请选择要删除的组"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    const GroupItem *group = FindGroup(selected->data(0, ItemIdRole).toInt());
    if (!group)
        return;
    const QString code = group->GroupLevel;
    if (code == CurrentLogin().GroupLevel) {
        platform::messageBox(this, QStringLiteral("您不能删除自己所在的组"), QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // The groups, their rights rows and their users go together or not at all.
    CSendData request;
    request.Command = RequestCommand::DeleteGroup;
    request.KeyValue = code;
    CGetData reply;
    if (!SubmitChecked(request, reply))
        return;
    // Whatever was changed belonged to the groups that are gone.
    ClearGroupState();
    for (qsizetype i = m_Groups.size() - 1; i >= 0; --i) {
        if (m_Groups[i].GroupLevel.startsWith(code))
            m_Groups.removeAt(i);
    }
    delete selected;
}

void CPowerManage::OnEndLabelEdit(QTreeWidgetItem *item, const QString &text)
{
    if (!item || text.isEmpty())
        return;
    GroupItem *group = FindGroup(item->data(0, ItemIdRole).toInt());
    if (!group)
        return;
    if (platform::messageBox(this, QStringLiteral("你想将当前用户组更名为'%1'吗?").arg(text), QStringLiteral("提示！"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    // Both names in one transaction, each a value whatever it holds.
    CSendData request;
    request.Command = RequestCommand::RenameGroup;
    request.Number1 = group->AutoID;
    request.KeyValue = group->GroupLevel;
    request.FileName = item->text(0);
    request.Text6 = text;
    CGetData reply;
    if (!SubmitChecked(request, reply))
        return;
    item->setText(0, text);
    group->GroupName = text;
    if (group->AutoID != CurGroupAutoID)
        return;
    groupName_->setText(text);
    CurGroupName = text;
    for (PowerItem &rights : m_Rights)
        rights.GroupName = text;
}

void CPowerManage::OnAdvanced()
{
    const int nodeId = m_Owner.NodeID;
    const QTreeWidgetItem *item = NodeTreeItem(nodeId);
    const int index = item ? item->data(0, ItemIndexRole).toInt() : -1;
    const int type = index >= 0 && index < m_Nodes.size() ? m_Nodes[index].NodeType : -1;
    if (!GroupRightsRead)
        return;
    if (nodeId < 1 || (type != 2 && type != 3)) {
        platform::messageBox(this, QStringLiteral("当前选中模块不是可控制权限模块,请不要选择文件夹模块进行授权!"),
                             QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // The per-control rights as stored now, unless the editor gave them since the
    // group was read: a design saved meanwhile may have moved a renamed control's.
    if (PowerItem *rights = RightsOf(nodeId); rights && rights->AutoID >= 0 && !rights->CtrlSetModified) {
        QList<ResultRow> rows;
        if (QueryRows(QStringLiteral("select CtrlSet from UserFuction where AutoID=%1").arg(rights->AutoID), &rows)
            && rows.size() == 1) {
            rights->CtrlSet = rows.first().value(QStringLiteral("CTRLSET"));
            rights->CtrlSetAsRead = rights->CtrlSet;
            m_Owner.CtrlSet = rights->CtrlSet;
        }
    }
    if (!RunControlRightsEditor(this, m_Owner, nodeId))
        ShowNotAvailable(QStringLiteral("高级设置"));
}

void CPowerManage::OnInitialise()
{
    if (platform::messageBox(this, QStringLiteral("权限初始化将删除所有用户并仅新建一个管理员用户,您要继续吗啡?"),
                             QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    CSendData request;
    request.Command = RequestCommand::InitialiseRights;
    // The administrator starts with the password the login offers.
    request.Text6 = Md5HexOfString(LoginDefaultPassword());
    CGetData reply;
    if (!SubmitChecked(request, reply))
        return;
    // The groups that changes were made for are gone.
    ClearGroupState();
    restoringGroup_ = true;
    LoadGroups();
    restoringGroup_ = false;
    platform::messageBox(this, QStringLiteral("权限初始化成功"), QStringLiteral("提示 "), platform::MB_OK);
}
