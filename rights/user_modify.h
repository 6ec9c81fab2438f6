#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// "新增用户", or "用户名更改" when renaming: asks for a user name and refuses a
// name that a user already has. The caller sets Mode (and UserName to rename)
// and takes UserName after OK; the dialog itself writes nothing.
class CUserModify : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 338,
        IDC_PROMPT = 1007,
        IDC_NAME = 1008,
    };
    enum { ModeAdd = 0, ModeRename = 1 };

    explicit CUserModify(QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnOK();

    int Mode = ModeAdd;
    QString UserName;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *prompt_;
    QLineEdit *name_;
    bool initialised_ = false;
};
