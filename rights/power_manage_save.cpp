// The rights management's changes of a group and their save step.
#include "rights/power_manage.h"

#include "platform/control_id.h"
#include "platform/message_box.h"
#include "shell/shell_requests.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

QString Number(int value)
{
    return QString::number(value);
}

} // namespace

void CPowerManage::OnNodeRightClicked(int boxId)
{
    if (m_Owner.NodeID <= 0)
        return;
    PowerItem *item = RightsOf(m_Owner.NodeID);
    if (!item)
        return;
    const int checked = platform::controlById<QCheckBox>(this, boxId)->isChecked() ? 1 : 0;
    switch (boxId) {
    case IDC_NODE_SHOW: item->NodeShow = checked; break;
    case IDC_READ_ONLY: item->ReadOnly = checked; break;
    case IDC_NO_ADD: item->NoAdd = checked; break;
    case IDC_NO_DELETE: item->NoDelete = checked; break;
    default: return;
    }
    item->Modified = 1;
    m_Owner.NodeRightsChanged = true;
}

void CPowerManage::OnMayDesignClicked()
{
    DesignChanged = true;
}

void CPowerManage::OnNavigateChanged()
{
    // The root item is no group whose panel could be set.
    if (CurGroupAutoID >= 0)
        NavigateChanged = true;
}

CPowerManage::SaveResult CPowerManage::SaveChanges()
{
    if (!HasChanges())
        return SaveResult::NothingToSave;
    if (platform::messageBox(this, QStringLiteral("当前用户权限数据已修改,是否保存?"), QStringLiteral("提示"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return SaveResult::Declined;
    // Both parts are tried; what could not be written stays marked for the next try.
    const bool optionsSaved = SaveGroupOptions();
    const bool rightsSaved = SaveNodeRights();
    if (optionsSaved && rightsSaved)
        return SaveResult::Saved;
    platform::messageBox(this, QStringLiteral("权限数据保存失败,修改仍保留在窗口中。"), QStringLiteral("提示"),
                         platform::MB_OK);
    return SaveResult::Failed;
}

bool CPowerManage::SaveGroupOptions()
{
    if (!DesignChanged && !NavigateChanged && !AutoSetChanged)
        return true;
    GroupItem *group = FindGroup(CurGroupAutoID);
    if (!group) {
        DesignChanged = NavigateChanged = AutoSetChanged = false;
        return true;
    }
    QList<QPair<QString, QString>> columns;
    const QString mayDesign = mayDesign_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString navigate = navigate_->currentIndex() >= 0 ? navigate_->currentText() : QString();
    if (DesignChanged)
        columns.append({QStringLiteral("MAYDESIGN"), mayDesign});
    if (NavigateChanged && navigate_->currentIndex() >= 0)
        columns.append({QStringLiteral("NAVIGATENAME"), navigate});
    if (AutoSetChanged)
        columns.append({QStringLiteral("AUTOSET"), CurAutoSet});
    if (!columns.isEmpty()
        && !UpdateRowByKey(QStringLiteral("UserOption"), QStringLiteral("AUTOID"), CurGroupAutoID, columns))
        return false;
    if (DesignChanged)
        group->MayDesign = mayDesign.toInt();
    if (NavigateChanged && navigate_->currentIndex() >= 0)
        group->NavigateName = navigate;
    if (AutoSetChanged)
        group->AutoSet = CurAutoSet;
    DesignChanged = NavigateChanged = AutoSetChanged = false;
    return true;
}

bool CPowerManage::SaveNodeRights()
{
    if (!m_Owner.NodeRightsChanged)
        return true;
    bool all = true;
    for (PowerItem &item : m_Rights) {
        if (item.Modified != 1)
            continue;
        // A stored row gets the four flags, and the per-control rights only when
        // their editor gave them: the row's node, group and CtrlSet as read when the
        // group was chosen may have changed since (a design save moves a renamed
        // control's rights, another administrator renames the group), and written
        // back they would undo that.
        QList<QPair<QString, QString>> columns{
            {QStringLiteral("NOADD"), Number(item.NoAdd)},       {QStringLiteral("NODELETE"), Number(item.NoDelete)},
            {QStringLiteral("READONLY"), Number(item.ReadOnly)}, {QStringLiteral("NODESHOW"), Number(item.NodeShow)},
        };
        if (item.AutoID < 0)
            columns.prepend({QStringLiteral("CTRLSET"), item.CtrlSet});
        bool written = false;
        if (item.AutoID < 0) {
            columns += QList<QPair<QString, QString>>{
                {QStringLiteral("ID"), Number(item.ID)},
                {QStringLiteral("PARENTID"), Number(item.ParentID)},
                {QStringLiteral("GROUPNAME"), item.GroupName},
                {QStringLiteral("GROUPLEVEL"), item.GroupLevel},
                {QStringLiteral("NODENAME"), item.NodeName},
                {QStringLiteral("NODETYPE"), Number(item.NodeType)},
            };
            QString newKey;
            written = InsertRow(QStringLiteral("UserFuction"), QStringLiteral("AUTOID"), columns, &newKey);
            bool number = false;
            const int key = newKey.toInt(&number);
            if (written && number)
                item.AutoID = key;
        } else {
            written = UpdateRowByKey(QStringLiteral("UserFuction"), QStringLiteral("AUTOID"), item.AutoID, columns);
            // The editor's rights only over the CtrlSet it started from: a design
            // saved since moved or removed entries of it, and they stay. Refused,
            // the editor opens on the stored rights again.
            if (written && item.CtrlSetModified
                && !UpdateValueAsRead(QStringLiteral("UserFuction"), QStringLiteral("AUTOID"), item.AutoID,
                                      QStringLiteral("CTRLSET"), item.CtrlSetAsRead, item.CtrlSet)) {
                item.CtrlSetModified = false;
                written = false;
            }
        }
        if (written) {
            item.Modified = 0;
            item.CtrlSetModified = false;
            item.CtrlSetAsRead = item.CtrlSet;
        }
        all = all && written;
    }
    if (all)
        m_Owner.NodeRightsChanged = false;
    return all;
}

void CPowerManage::OnSave()
{
    if (SaveChanges() == SaveResult::Failed)
        return;
    closing_ = true;
    accept();
}

void CPowerManage::OnExit()
{
    if (SaveChanges() == SaveResult::Failed)
        return;
    closing_ = true;
    QDialog::reject();
}
