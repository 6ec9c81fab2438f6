/*
 * Edits the workflow rules of one control. CWorkFlow loads the WorkFlow rows for a node id and
 * control name and hands each rule's values to EditWorkflowRule, which runs CWorkFlowProperty on
 * them. That dialog's branch list opens CFlowSet for one branch through EditBranchRow. Moment and
 * engine are converted between stored codes and display texts by the four Workflow*Code and
 * Workflow*Text functions. Each dialog's public fields are set before exec, copied into its
 * controls by OnInitDialog and copied back by OnOK, so a caller reads them only after Accepted.
 */
#include "automation/work_flow.h"

#include "designer/editors/item_list_editor.h"

#include "core/sql_literal.h"
#include "platform/control_id.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order is the code: a moment's code is 4 plus its index here, so reordering these texts
// changes the stored codes. For example, "更新后" at index 2 becomes "6".
const QStringList &MomentTexts()
{
    static const QStringList texts{QStringLiteral("保存后"), QStringLiteral("新增后"), QStringLiteral("更新后"),
                                   QStringLiteral("删除后")};
    return texts;
}

// An engine's code is its index here.
const QStringList &EngineTexts()
{
    static const QStringList texts{QStringLiteral("JavaScript"), QStringLiteral("SQL")};
    return texts;
}

// The branch list as it is stored.
const ItemListForm &BranchListForm()
{
    // Each column has a label and a width, plus a stored attribute name. The tip has no attribute
    // name.
    static const ItemListForm form{{{{QStringLiteral("条件值"), 80}, QStringLiteral("ConVal")},
                                    {{QStringLiteral("转向节点"), 80}, QStringLiteral("SwitchNode")},
                                    {{QStringLiteral("提示信息"), 120}, QString()}},
                                   {}};
    return form;
}

// Missing columns read as empty through value(). The row is replaced, always with three entries,
// only when the dialog is accepted.
bool EditBranchRow(QStringList &row, QWidget *parent)
{
    CFlowSet dialog(parent);
    dialog.Value = row.value(0);
    dialog.Nodes = row.value(1);
    dialog.Tip = row.value(2);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    row = QStringList{dialog.Value, dialog.Nodes, dialog.Tip};
    return true;
}

// The rule's editor on the list's values (moment, engine, condition, branches).
bool EditWorkflowRule(QStringList &values, QWidget *owner)
{
    // Codes are turned into texts for the dialog; an unknown code passes through as its own text.
    // On OK the texts are turned back into codes, and any text that is not in the lists becomes
    // "-1".
    CWorkFlowProperty dialog(owner);
    dialog.Moment = WorkflowMomentText(values.value(0));
    dialog.Engine = WorkflowEngineText(values.value(1));
    dialog.Condition = values.value(2);
    dialog.Flow = values.value(3);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = QStringList{WorkflowMomentCode(dialog.Moment), WorkflowEngineCode(dialog.Engine), dialog.Condition,
                         dialog.Flow};
    return true;
}

} // namespace

// For example, "删除后" is index 3 and gives "7", while an empty text gives "-1".
QString WorkflowMomentCode(const QString &text)
{
    const qsizetype index = MomentTexts().indexOf(text);
    return index < 0 ? QStringLiteral("-1") : QString::number(4 + index);
}

QString WorkflowEngineCode(const QString &text)
{
    const qsizetype index = EngineTexts().indexOf(text);
    return index < 0 ? QStringLiteral("-1") : QString::number(index);
}

// The inverse of WorkflowMomentCode. For example, "5" gives "新增后", while "2" comes back unchanged
// as "2".
QString WorkflowMomentText(const QString &code)
{
    for (int i = 0; i < MomentTexts().size(); ++i)
        if (code == QString::number(4 + i))
            return MomentTexts()[i];
    return code;
}

QString WorkflowEngineText(const QString &code)
{
    for (int i = 0; i < EngineTexts().size(); ++i)
        if (code == QString::number(i))
            return EngineTexts()[i];
    return code;
}

CWorkFlow::CWorkFlow(QWidget *parent)
    : RuleListDialog(QStringLiteral("WorkFlow"),
                     {{QStringLiteral("编号"), 80},
                      {QStringLiteral("触发时刻"), 80},
                      {QStringLiteral("执行引擎"), 80},
                      {QStringLiteral("流转条件"), 120},
                      {QStringLiteral("分流规则"), 120}},
                     {{QStringLiteral("STime"), QStringLiteral("STIME")},
                      {QStringLiteral("Engine"), QStringLiteral("ENGINE")},
                      {QStringLiteral("TouchCon"), QStringLiteral("TOUCHCON")},
                      {QStringLiteral("Flow"), QStringLiteral("FLOW")}},
                     parent)
{
    setWindowTitle(QStringLiteral("工作流设置"));
    // The list's control ids are set before it is placed in the layout.
    ListBox()->SetControlIds(IDC_LIST, IDC_ADD, IDC_EDIT, IDC_DELETE);
    SetRuleEditor(&EditWorkflowRule);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox());
    AddOkCancel(layout);
    resize(540, 320);
}

void CWorkFlow::OnInitDialog()
{
    // A negative NodeId loads nothing. Otherwise the id goes in as a number and the control name
    // as a quoted SQL literal.
    if (NodeId < 0)
        return;
    LoadRules(QStringLiteral("select * from workflow where ID=%1 and CtrlName=%2").arg(NodeId).arg(SqlQuoted(ControlName)));
}

CWorkFlowProperty::CWorkFlowProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , Moments(platform::withControlId(new QComboBox(this), IDC_MOMENT))
    , Engines(platform::withControlId(new QComboBox(this), IDC_ENGINE))
    , ConditionEdit(platform::withControlId(new QPlainTextEdit(this), IDC_CONDITION))
    , Branches(new ItemListEditor(BranchListForm(), &EditBranchRow, this))
{
    setWindowTitle(QStringLiteral("工作流属性"));
    Moments->addItems(MomentTexts());
    Engines->addItems(EngineTexts());
    // Both combos start with no entry selected, so an unknown moment or engine text leaves them
    // empty.
    Moments->setCurrentIndex(-1);
    Engines->setCurrentIndex(-1);
    ConditionEdit->setTabChangesFocus(true);
    Branches->SetControlIds(IDC_BRANCHES, IDC_BRANCH_ADD, IDC_BRANCH_EDIT, IDC_BRANCH_DELETE);
    Branches->AddButton()->setText(QStringLiteral("增加"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("触发时刻:"), this), 0, 0);
    fields->addWidget(Moments, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("执行引擎:"), this), 0, 2);
    fields->addWidget(Engines, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("流转条件:"), this), 1, 0, 1, 4);
    fields->addWidget(ConditionEdit, 2, 0, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("分流规则:"), this), 3, 0, 1, 4);
    fields->addWidget(Branches, 4, 0, 1, 4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    AddOkCancel(layout);
    resize(440, 420);
}

void CWorkFlowProperty::OnInitDialog()
{
    // The entries of the rule's very texts; a code with no text (the moment 2)
    // selects none.
    SelectComboItemByText(Moment, Moments);
    SelectComboItemByText(Engine, Engines);
    ConditionEdit->setPlainText(Condition);
    Branches->Load(Flow);
}

void CWorkFlowProperty::OnOK()
{
    // Nothing is checked: a rule without moment or engine is stored with -1.
    if (Moments->currentIndex() >= 0)
        Moment = Moments->currentText();
    if (Engines->currentIndex() >= 0)
        Engine = Engines->currentText();
    // Flow takes the branch list's stored form, which is empty when there are no branches.
    Condition = ConditionEdit->toPlainText();
    Flow = Branches->StoredText();
    accept();
}

CFlowSet::CFlowSet(QWidget *parent)
    : CDesignerDialog(parent)
    , ValueEdit(platform::withControlId(new QLineEdit(this), IDC_VALUE))
    , NodesEdit(platform::withControlId(new QLineEdit(this), IDC_NODES))
    , TipEdit(platform::withControlId(new QLineEdit(this), IDC_TIP))
{
    setWindowTitle(QStringLiteral("分流规则设置"));
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("条件值:"), this), 0, 0);
    fields->addWidget(ValueEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("转向节点:"), this), 1, 0);
    fields->addWidget(NodesEdit, 1, 1);
    auto *hint = new QLabel(QStringLiteral("转向的节点ID可以有多个,用分号分开.如:11;23;46"), this);
    hint->setWordWrap(true);
    fields->addWidget(hint, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("提示信息:"), this), 3, 0);
    fields->addWidget(TipEdit, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    AddOkCancel(layout);
    resize(360, 170);
}

void CFlowSet::OnInitDialog()
{
    // Empty fields leave the edits as constructed.
    if (!Value.isEmpty())
        ValueEdit->setText(Value);
    if (!Nodes.isEmpty())
        NodesEdit->setText(Nodes);
    if (!Tip.isEmpty())
        TipEdit->setText(Tip);
}

void CFlowSet::OnOK()
{
    Value = ValueEdit->text();
    Nodes = NodesEdit->text();
    Tip = TipEdit->text();
    accept();
}
