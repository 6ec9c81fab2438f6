/*
 * A modal dialog that asks for a user name, refuses one already in the UserList table and hands
 * the accepted name back in UserName. Mode, set before DoModal, chooses between adding and
 * renaming. The rename texts and the starting name are applied on the first show, so Mode and
 * UserName must be set after construction and before the dialog is shown.
 */
#include "rights/user_modify.h"

#include "core/result_rows.h"
#include "core/sql_literal.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "shell/shell_requests.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CUserModify::CUserModify(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新增用户"));
    platform::setDialogClientSize(this, 170, 62);
    using platform::createDialogControl;
    prompt_ = createDialogControl<QLabel>(this, IDC_PROMPT, QRect(10, 8, 150, 10), QStringLiteral("请输入新用户名称:"));
    name_ = createDialogControl<QLineEdit>(this, IDC_NAME, QRect(10, 20, 150, 13));
    auto *ok = createDialogControl<QPushButton>(this, platform::IDOK, QRect(56, 42, 50, 14), QStringLiteral("确定"));
    auto *cancel =
        createDialogControl<QPushButton>(this, platform::IDCANCEL, QRect(110, 42, 50, 14), QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CUserModify::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CUserModify::DoModal()
{
    // The result of exec is mapped to IDOK or IDCANCEL, so callers compare with platform::IDOK.
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CUserModify::showEvent(QShowEvent *event)
{
    // The flag makes the setup run on the first show only, so showing the dialog again keeps what
    // the user typed.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CUserModify::OnInitDialog()
{
    if (Mode != ModeRename)
        return;
    name_->setText(UserName);
    prompt_->setText(QStringLiteral("请在此更改用户名"));
    setWindowTitle(QStringLiteral("用户名更改"));
}

void CUserModify::OnOK()
{
    const QString name = name_->text();
    if (name.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请输入用户名"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // The login refuses a name with a quote, so a user given one could never log in.
    if (name.contains(u'\'')) {
        platform::messageBox(this, QStringLiteral("用户名中不能含有单引号('),请更改用户名"), QStringLiteral("提示"),
                             platform::MB_OK);
        return;
    }
    QList<ResultRow> rows;
    // A failed query refuses the name rather than treating it as free.
    if (!QueryRows(QStringLiteral("select * from UserList where UserName='%1'").arg(SqlEscaped(name)), &rows)) {
        platform::messageBox(this, QStringLiteral("访问数据库失败"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // Any matching row refuses the name, whichever account holds it.
    if (!rows.isEmpty()) {
        platform::messageBox(this, QStringLiteral("已有同名用户,请为新用户更改一个名称!"), QStringLiteral("提示"),
                             platform::MB_OK);
        return;
    }
    if (Mode == ModeRename && name == UserName) {
        platform::messageBox(this, QStringLiteral("新用户名与原用户名相同"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // UserName is overwritten only on acceptance, so after Cancel the caller's value stays.
    UserName = name;
    accept();
}
