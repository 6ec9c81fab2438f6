#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "修改用户密码": the old password and the new one twice. The caller sets the
// stored digest and the user name, runs the dialog and, on OK, writes the digest
// of NewPassword. Without the design right the old password must match the
// stored digest; an administrator sets a password without it.
class CPassWordModify : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 339,
        IDC_USER_NAME = 1003,
        IDC_OLD_PASSWORD = 1004,
        IDC_NEW_PASSWORD = 1005,
        IDC_REPEAT_PASSWORD = 1006,
    };

    explicit CPassWordModify(QWidget *parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // The boxes shown from the fields.
    void OnInitDialog();
    // Checks the entries; closes with OK only when they hold.
    void OnOK();

    // The digest of the old password as typed at the last OK.
    const QString &OldDigest() const { return oldDigest_; }

    QString StoredDigest;
    QString OldPassword;
    QString NewPassword;
    QString RepeatPassword;
    QString UserName;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *userName_;
    QLineEdit *oldPassword_;
    QLineEdit *newPassword_;
    QLineEdit *repeatPassword_;
    QString oldDigest_;
};
