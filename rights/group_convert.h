#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

// "变换用户分组": moves one user from the group shown in the rights management
// dialog to another group. The caller sets the user name, the account's key and
// the code of the user's group now; OK moves the user (only the user's UserList
// row changes, and only while it is in that group).
class CGroupConvert : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 391,
        IDC_USER_NAME = 1046,
        IDC_TARGET_GROUP = 1002,
    };

    explicit CGroupConvert(QWidget *parent = nullptr);

    // IDOK after a successful move, else IDCANCEL.
    int DoModal();
    // The user's name shown and the other groups listed.
    void OnInitDialog();
    // Moves the user to the chosen group; the dialog stays open unless it moved.
    void OnOK();

    QString UserName;
    qint64 UserAutoID = 0; // the account's key (UserList.AutoID)
    QString GroupLevel;   // the user's group now
    QString TargetLevel;  // the group moved to
    QString GroupListXml; // the group list as the request answered it

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *userName_;
    QComboBox *groups_;
    bool initialised_ = false;
};
