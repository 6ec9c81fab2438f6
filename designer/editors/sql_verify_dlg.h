#pragma once

#include "designer/editors/designer_dialog.h"

class QLineEdit;
class QPlainTextEdit;

// One verification: its name, moment (0 "数据集打开前" to 5 "按钮点击后"), engine (0
// JavaScript, 1 SQL), statement, tip type (0 a yes/no question, 1 a warning that
// stops), tip condition (0 false, 1 true, 2 rows found, 3 none found) and tip text.
struct VerificationEntry {
    QString Name;
    int Moment = -1;
    int Engine = -1;
    QString Statement;
    int TipType = -1;
    int TipCondition = -1;
    QString TipText;

    // The cells of its row in a verification list (name, moment, statement, tip
    // type, tip condition, tip text, engine), codes in decimal; and back.
    QStringList Row() const;
    static VerificationEntry FromRow(const QStringList &row);
};

// "操作前验证": one verification of a panel, grid or button. The codes are the
// positions of the drop-down lists, -1 for none.
class CSqlVerifyDlg : public CDesignerDialog {
public:
    explicit CSqlVerifyDlg(QWidget *parent = nullptr);

    VerificationEntry Entry;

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

// The moment "按钮点击后" of the editor's list. A button's verification list
// stores every item with the moment the running button checks (9) instead.
constexpr int kButtonClickMoment = 5;

// The same for a row of a button's verification list: the editor opens on
// "按钮点击后", and the row keeps the button's moment.
bool EditButtonVerificationRow(QStringList &row, QWidget *parent);
