#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "节点名称修改": one name and a prompt that the caller sets. OK takes the text as it is.
class CModifyPar : public QDialog {
public:
    enum { IDD = 258, IDC_NAME = 1010, IDC_PROMPT = 1067 };

    CModifyPar(const QString &prompt, const QString &name, QWidget *parent = nullptr);

    QString Name() const;

private:
    QLabel *prompt_;
    QLineEdit *name_;
};
