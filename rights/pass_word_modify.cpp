/*
 * Builds the password dialog's labelled boxes in code and refills them from the public fields at
 * each show. On OK it copies the boxes back into the fields, hashes the typed old password so that
 * OldDigest is ready for the caller, and checks the entries. The dialog accepts only when those
 * checks pass.
 */
#include "rights/pass_word_modify.h"

#include "core/md5_digest.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "rights/session_info.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CPassWordModify::CPassWordModify(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改用户密码"));
    platform::setDialogClientSize(this, 170, 100);
    using platform::createDialogControl;
    // Each row puts a label at the left of a line edit with the same top, the label 2 units lower;
    // rows for a password hide what is typed.
    const auto row = [this](int id, int top, const QString &label, bool password) {
        createDialogControl<QLabel>(this, 0, QRect(10, top + 2, 50, 10), label);
        auto *box = createDialogControl<QLineEdit>(this, id, QRect(62, top, 98, 13));
        if (password)
            box->setEchoMode(QLineEdit::Password);
        return box;
    };
    userName_ = row(IDC_USER_NAME, 8, QStringLiteral("用户名:"), false);
    // The name is shown but cannot be edited; OnOK still copies it back into UserName.
    userName_->setEnabled(false);
    oldPassword_ = row(IDC_OLD_PASSWORD, 26, QStringLiteral("原密码:"), true);
    newPassword_ = row(IDC_NEW_PASSWORD, 44, QStringLiteral("新密码:"), true);
    repeatPassword_ = row(IDC_REPEAT_PASSWORD, 62, QStringLiteral("重复新密码:"), true);
    auto *ok = createDialogControl<QPushButton>(this, platform::IDOK, QRect(56, 80, 50, 14), QStringLiteral("确定"));
    auto *cancel =
        createDialogControl<QPushButton>(this, platform::IDCANCEL, QRect(110, 80, 50, 14), QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPassWordModify::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CPassWordModify::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CPassWordModify::showEvent(QShowEvent *event)
{
    // Runs at every show, so fields set after construction but before DoModal appear in the boxes.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CPassWordModify::OnInitDialog()
{
    userName_->setText(UserName);
    oldPassword_->setText(OldPassword);
    newPassword_->setText(NewPassword);
    repeatPassword_->setText(RepeatPassword);
}

void CPassWordModify::OnOK()
{
    OldPassword = oldPassword_->text();
    NewPassword = newPassword_->text();
    RepeatPassword = repeatPassword_->text();
    UserName = userName_->text();
    // Taken whether or not the old password is checked below, so OldDigest is always filled after
    // an OK.
    oldDigest_ = Md5HexOfString(OldPassword);
    // Without the current session's design right, the digest of the typed old password must equal
    // StoredDigest; on a mismatch the message shows and the dialog stays open for another try.
    if (!CurrentSession().MayDesign) {
        // Only the digest is kept of the old password.
        OldPassword = oldDigest_;
        if (OldPassword != StoredDigest) {
            platform::messageBox(this, QStringLiteral("源密码不正确!"), QStringLiteral("提示"), platform::MB_OK);
            return;
        }
    }
    // The two new entries must match exactly; two empty boxes also pass this check.
    if (NewPassword != RepeatPassword) {
        platform::messageBox(this, QStringLiteral("两次输入密码不一致!"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    accept();
}
