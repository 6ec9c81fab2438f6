// The rights management's commands on the users of the current group.
#include "rights/power_manage.h"

#include "core/login_state.h"
#include "core/md5_digest.h"
#include "core/result_rows.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "rights/group_convert.h"
#include "rights/login_dialog.h"
#include "rights/pass_word_modify.h"
#include "rights/session_info.h"
#include "rights/user_modify.h"
#include "shell/shell_requests.h"

#include <QTableWidget>

// Gives the current row only while its first cell exists and is selected, else -1. With autoId
// asked for, that cell's text must also read as a whole number, so a row whose key text is "12a"
// gives -1 and no command goes on with it.
int CPowerManage::SelectedUserRow(qint64 *autoId) const
{
    const int row = users_->currentRow();
    if (row < 0 || !users_->item(row, 0) || !users_->item(row, 0)->isSelected())
        return -1;
    if (!autoId)
        return row;
    // The key goes into requests as a number only.
    bool number = false;
    *autoId = users_->item(row, 0)->text().toLongLong(&number);
    return number ? row : -1;
}

// A missing cell reads as an empty string, so callers can compare names or fill dialogs without
// testing for a null item.
QString CPowerManage::UserCell(int row, int column) const
{
    const QTableWidgetItem *item = users_->item(row, column);
    return item ? item->text() : QString();
}

void CPowerManage::OnAddUser()
{
    // The group comes from the group tree. After ClearGroupState, and for the root entry,
    // CurGroupAutoID is -1, so there is no group to add to. The new row's GROUPLEVEL is
    // CurGroupLevel.
    if (CurGroupAutoID < 0 || CurGroupName.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请首先选定用户组"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CUserModify dialog(this);
    dialog.Mode = CUserModify::ModeAdd;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // A new account starts with the password the login offers.
    const QString password = LoginDefaultPassword();
    // newKey is filled through the call and becomes the first cell of the row added to the table.
    // A failed insert adds no row and shows no password.
    QString newKey;
    if (!InsertRow(QStringLiteral("UserList"), QStringLiteral("AUTOID"),
                   {{QStringLiteral("USERNAME"), dialog.UserName},
                    {QStringLiteral("GROUPLEVEL"), CurGroupLevel},
                    {QStringLiteral("THEOPTION"), Md5HexOfString(password)}},
                   &newKey))
        return;
    AddUserRow(newKey, dialog.UserName);
    platform::messageBox(this, QStringLiteral("新用户创建成功,密码为") + password, ApplicationTitle(), platform::MB_OK);
}

void CPowerManage::OnDeleteUser()
{
    qint64 autoId = 0;
    const int row = SelectedUserRow(&autoId);
    if (row < 0)
        return;
    // The account in use is known by its key, which a rename leaves as it
    // was; by its name only when the login did not say its key.
    const qint64 own = CurrentSession().UserId;
    // For example, a session whose UserId is 7 refuses the row whose key is 7, even after that
    // account was renamed. With UserId -1 the name in column 1 is compared with the login's user
    // name.
    if (own >= 0 ? autoId == own : UserCell(row, 1) == CurrentLogin().UserName) {
        platform::messageBox(this, QStringLiteral("您不能删除您自己的帐户信息!"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    if (platform::messageBox(this, QStringLiteral("您确实要删除当前选中的用户吗?"), QStringLiteral("询问"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    // The table row goes only when the delete request succeeds, so a failed request leaves the row
    // shown.
    if (QueryRows(QStringLiteral("delete from UserList where AutoID=%1").arg(autoId), nullptr))
        users_->removeRow(row);
}

void CPowerManage::OnSetPassword()
{
    qint64 autoId = 0;
    const int row = SelectedUserRow(&autoId);
    if (row < 0)
        return;
    // A query that fails ends the command. A query that returns no row gives the dialog an empty
    // stored digest.
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select TheOption from UserDigest where UserID=%1").arg(autoId), &rows))
        return;
    CPassWordModify dialog(this);
    dialog.StoredDigest = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("THEOPTION"));
    dialog.UserName = UserCell(row, 1);
    if (dialog.DoModal() != platform::IDOK)
        return;
    // Only the digest is written. The typed texts in the dialog are then overwritten with spaces
    // of the same length.
    const QString digest = Md5HexOfString(dialog.NewPassword);
    dialog.NewPassword.fill(u' ');
    dialog.RepeatPassword.fill(u' ');
    // This is the same THEOPTION column that OnAddUser fills at creation. Only success is reported
    // here.
    if (UpdateRowByKey(QStringLiteral("UserList"), QStringLiteral("AutoID"), autoId, {{QStringLiteral("THEOPTION"), digest}}))
        platform::messageBox(this, QStringLiteral("密码修改成功!"), QStringLiteral("提示"), platform::MB_OK);
}

void CPowerManage::OnRenameUser()
{
    qint64 autoId = 0;
    const int row = SelectedUserRow(&autoId);
    if (row < 0)
        return;
    CUserModify dialog(this);
    dialog.Mode = CUserModify::ModeRename;
    // The dialog starts from the current name. In rename mode, OK means the name passed its
    // checks, and the table cell changes only after the database update succeeds.
    dialog.UserName = UserCell(row, 1);
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The name travels as a value of the row, whatever characters it holds.
    if (UpdateRowByKey(QStringLiteral("UserList"), QStringLiteral("AutoID"), autoId,
                       {{QStringLiteral("USERNAME"), dialog.UserName}}))
        users_->item(row, 1)->setText(dialog.UserName);
}

void CPowerManage::OnMoveUser()
{
    qint64 autoId = 0;
    const int row = SelectedUserRow(&autoId);
    // Unlike the other commands, moving tells the user when no usable row is selected.
    if (row < 0) {
        platform::messageBox(this, QStringLiteral("请选择要转换组的用户口"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CGroupConvert dialog(this);
    dialog.UserName = UserCell(row, 1);
    dialog.UserAutoID = autoId;
    dialog.GroupLevel = CurGroupLevel;
    // On OK only the table row is removed here; this code sends no request of its own for the
    // move.
    if (dialog.DoModal() == platform::IDOK)
        users_->removeRow(row);
}
