// The rights management's changes of a group and their save step.
#include "rights/power_manage.h"

#include "core/control_rights_document.h"
#include "core/result_rows.h"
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
    lostControlRights_.clear();
    const bool optionsSaved = SaveGroupOptions();
    const bool rightsSaved = SaveNodeRights();
    const QString kept = QStringLiteral("权限数据保存失败,修改仍保留在窗口中。");
    if (!lostControlRights_.isEmpty()) {
        // Rights of controls a design save moved meanwhile are stored nowhere:
        // said plainly, and the dialog stays open for them to be given again.
        platform::messageBox(this,
                             QStringLiteral("以下控件的权限已被窗口设计改动,“高级设置”中给它们的权限未保存,"
                                            "请重新设置:%1\n%2")
                                 .arg(lostControlRights_.join(QStringLiteral("、")),
                                      optionsSaved && rightsSaved ? QStringLiteral("其余修改已保存。") : kept),
                             QStringLiteral("提示"), platform::MB_OK);
        return SaveResult::Failed;
    }
    if (optionsSaved && rightsSaved)
        return SaveResult::Saved;
    platform::messageBox(this, kept, QStringLiteral("提示"), platform::MB_OK);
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
            written = UpdateRowByKey(QStringLiteral("UserFuction"), QStringLiteral("AUTOID"), item.AutoID, columns)
                      && (!item.CtrlSetModified || StoreControlRights(item));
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

bool CPowerManage::StoreControlRights(PowerItem &item)
{
    // The editor's rights only over the CtrlSet it started from. A design saved
    // since moved or removed entries of it: the editor's changes are laid over
    // what is stored now, those of controls whose entry the design save moved
    // are named for the administrator, and the rest is stored. Not stored, they
    // stay pending for the next save.
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QList<ResultRow> rows;
        if (!QueryRows(QStringLiteral("select CtrlSet from UserFuction where AutoID=%1").arg(item.AutoID), &rows)
            || rows.size() != 1)
            return false;
        const QString stored = rows.first().value(QStringLiteral("CTRLSET"));
        if (stored != item.CtrlSetAsRead) {
            QString rebased;
            QStringList lost;
            if (!RebaseControlRights(item.CtrlSetAsRead, item.CtrlSet, stored, &rebased, &lost))
                return false;
            // Named with the node as the tree shows it.
            QString node = item.NodeName;
            for (const RightsNodeItem &shown : m_Nodes)
                node = shown.ID == item.ID ? shown.NodeName : node;
            for (const QString &name : lost)
                lostControlRights_ << QStringLiteral("%1(%2)").arg(name, node);
            item.CtrlSetAsRead = stored;
            item.CtrlSet = rebased;
            if (m_Owner.NodeID == item.ID)
                m_Owner.CtrlSet = rebased;
        }
        // Still over what was read: another design save meanwhile refuses it.
        if (item.CtrlSet == stored
            || UpdateValueAsRead(QStringLiteral("UserFuction"), QStringLiteral("AUTOID"), item.AutoID,
                                 QStringLiteral("CTRLSET"), item.CtrlSetAsRead, item.CtrlSet))
            return true;
    }
    return false;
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
