#pragma once

#include "automation/rule_list_dialog.h"

class ItemListEditor;
class QLineEdit;
class QPlainTextEdit;

// The codes of a workflow rule's moment ("保存后" 4 to "删除后" 7) and engine
// ("JavaScript" 0, "SQL" 1) from their display texts, "-1" for any other text;
// and back, any other code passed on unchanged as the text.
QString WorkflowMomentCode(const QString &text);
QString WorkflowEngineCode(const QString &text);
QString WorkflowMomentText(const QString &code);
QString WorkflowEngineText(const QString &code);

// "工作流设置": the workflow rules of one control of a designed panel, in table
// WorkFlow: each a moment, an engine, a condition and its branches.
class CWorkFlow : public RuleListDialog {
public:
    enum : int { IDD = 392, IDC_LIST = 1000, IDC_ADD = 3, IDC_EDIT = 4, IDC_DELETE = 5 };

    explicit CWorkFlow(QWidget *parent = nullptr);

    void OnInitDialog() override;
};

// "工作流属性": one rule. The caller sets the four texts (moment and engine as
// their display texts), runs the dialog and reads them back after OK; the
// branch list is stored as "Contents" with one "ITEM" per branch ("ConVal",
// "SwitchNode", the tip as its text), empty without branches.
class CWorkFlowProperty : public CDesignerDialog {
public:
    enum : int {
        IDD = 393,
        IDC_BRANCHES = 1001,
        IDC_MOMENT = 1002,
        IDC_ENGINE = 1003,
        IDC_BRANCH_ADD = 1004,
        IDC_BRANCH_EDIT = 1005,
        IDC_BRANCH_DELETE = 1006,
        IDC_CONDITION = 1010,
    };

    explicit CWorkFlowProperty(QWidget *parent = nullptr);

    QString Moment;
    QString Engine;
    QString Condition;
    QString Flow;

    void OnInitDialog() override;
    void OnOK() override;

    QComboBox *Moments;
    QComboBox *Engines;
    QPlainTextEdit *ConditionEdit;
    ItemListEditor *Branches;
};

// "分流规则设置": one branch: the condition value, the target nodes (ids
// separated by ";") and the tip.
class CFlowSet : public CDesignerDialog {
public:
    enum : int { IDD = 395, IDC_VALUE = 1010, IDC_NODES = 1011, IDC_TIP = 1019 };

    explicit CFlowSet(QWidget *parent = nullptr);

    QString Value;
    QString Nodes;
    QString Tip;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *ValueEdit;
    QLineEdit *NodesEdit;
    QLineEdit *TipEdit;
};
