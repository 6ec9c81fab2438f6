#pragma once

#include "designer/editors/designer_dialog.h"

class QLineEdit;
class QPlainTextEdit;

// "操作前验证": one verification of a panel, grid or button. The codes are the
// positions of the drop-down lists, -1 for none.
class CSqlVerifyDlg : public CDesignerDialog {
public:
    explicit CSqlVerifyDlg(QWidget *parent = nullptr);

    QString Name;
    int Moment = -1;
    int Engine = -1;
    QString Statement;
    int TipType = -1;
    int TipCondition = -1;
    QString TipText;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QComboBox *Moments;
    QComboBox *Engines;
    QPlainTextEdit *StatementEdit;
    QComboBox *TipTypes;
    QComboBox *TipConditions;
    QPlainTextEdit *TipTextEdit;
};

// Runs the verification editor on a row of a verification list (name, moment,
// statement, tip type, tip condition, tip text, engine; empty for a new one); true
// with the confirmed row.
bool EditVerificationRow(QStringList &row, QWidget *parent);
