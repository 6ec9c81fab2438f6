#pragma once

#include "automation/rule_list_dialog.h"

class QPlainTextEdit;

// The code of a short-message rule's moment from its display text ("保存后" 4 to
// "删除后" 7; empty for any other text), and back (any other code passed on
// unchanged as the text).
QString SmsMomentCode(const QString &text);
QString SmsMomentText(const QString &code);

// "短信触发器": the short-message rules of one control of a designed panel, in
// table Msg: after a write of the control's table at the rule's moment, a
// message to the numbers held in a column of the written row.
class CMsgTrigger : public RuleListDialog {
public:
    enum : int { IDD = 397 };

    explicit CMsgTrigger(QWidget *parent = nullptr);

    // The table the control writes to, whose text columns may hold the numbers.
    QString TableName;

    void OnInitDialog() override;
};

// "短信设置": one rule. The caller sets the table name, the moment as its display
// text, the phone field and the message; after "确定" the moment is its code. A
// rule needs its moment: "确定" without one says so and keeps the dialog open.
class CMsgSet : public CDesignerDialog {
public:
    enum : int { IDD = 396 };

    explicit CMsgSet(QWidget *parent = nullptr);

    QString TableName;
    QString Moment;
    QString PhoneField;
    QString Content;

    void OnInitDialog() override;
    void OnOK() override;

    QComboBox *Moments;
    QComboBox *PhoneFields;
    QPlainTextEdit *ContentEdit;
};
