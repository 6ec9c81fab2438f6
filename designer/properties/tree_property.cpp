/*
 * Runs the property dialog of a data tree control. OnInitDialog loads the tree's stored values
 * into the edits and drop-downs. The column drop-downs are filled from the data statement's query
 * columns and refilled only when the statement text changed and its edit loses focus. OnOK checks
 * the auto-number pair, then copies every field back into the tree. WriteTreeDesign flattens those
 * members into fixed design string slots.
 */
#include "designer/properties/tree_property.h"

#include "designer/design_columns.h"
#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/editors/trigger_dlg.h"
#include "designer/properties/open_property_dialog.h"

#include "controls/tree_ctrl_ch.h"

#include "core/dlg_file.h"
#include "core/fill_panel_combo.h"
#include "platform/db/ado_types.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A drop-down's choice stored into a setting: the entry's text; with no entry
// chosen the setting keeps what it holds.
void StoreChoice(const QComboBox *combo, QString &setting)
{
    // An index of -1 means no entry is current; the blank entry at index 0 is an entry, so
    // choosing it stores an empty string.
    if (combo->currentIndex() >= 0)
        setting = combo->currentText();
}

} // namespace

CTreeProperty::CTreeProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , DataSourceEdit(new QLineEdit(this))
    , TableEdit(new QLineEdit(this))
    , RootNameEdit(new QLineEdit(this))
    , AddDialogs(new QComboBox(this))
    , EditDialogs(new QComboBox(this))
    , KeyFields(new QComboBox(this))
    , ParentKeyFields(new QComboBox(this))
    , NodeNameFields(new QComboBox(this))
    , ParameterFields(new QComboBox(this))
    , AutoFields(new QComboBox(this))
    , AutoRuleEdit(new QLineEdit(this))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          MessageListForm(), [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); },
          this))
    , Triggers(new CTriggerList(RulesOwner{}, this))
{
    setWindowTitle(QStringLiteral("树形结构属性"));
    Messages->AddButton()->setText(QStringLiteral("增加消息"));
    Messages->EditButton()->setText(QStringLiteral("编辑消息"));
    Messages->DeleteButton()->setText(QStringLiteral("删除消息"));
    Triggers->AddButton()->setText(QStringLiteral("增加"));
    Triggers->List()->SetColumns({{QStringLiteral("AutoID"), 80},
                                  {QStringLiteral("名称"), 80},
                                  {QStringLiteral("触发时刻"), 80},
                                  {QStringLiteral("执行语句"), 80}});
    // textChanged only marks the lists as stale, and editingFinished refreshes them, so the
    // columns are queried again only after the text really changed and not on every focus change.
    connect(DataSourceEdit, &QLineEdit::textChanged, this, [this] { columnsStale_ = true; });
    connect(DataSourceEdit, &QLineEdit::editingFinished, this, &CTreeProperty::OnDataSourceKillFocus);

    auto *fields = new QGridLayout;
    // Puts the label at the given column and the field in the next one, spanning span columns.
    const auto add = [&](int row, int column, const QString &label, QWidget *field, int span = 1) {
        fields->addWidget(new QLabel(label, this), row, column);
        fields->addWidget(field, row, column + 1, 1, span);
    };
    add(0, 0, QStringLiteral("控件名称:"), NameEdit);
    add(0, 2, QStringLiteral("根节点名称:"), RootNameEdit);
    add(1, 0, QStringLiteral("数据源:"), DataSourceEdit, 3);
    add(2, 0, QStringLiteral("数据源表:"), TableEdit);
    add(3, 0, QStringLiteral("增加对话框:"), AddDialogs);
    add(3, 2, QStringLiteral("编辑对话框:"), EditDialogs);
    add(4, 0, QStringLiteral("ID字段:"), KeyFields);
    add(4, 2, QStringLiteral("父ID字段:"), ParentKeyFields);
    add(5, 0, QStringLiteral("节点名字段:"), NodeNameFields);
    add(5, 2, QStringLiteral("参数字段:"), ParameterFields);
    add(6, 0, QStringLiteral("自动编号字段:"), AutoFields);
    // The rule edit has no label of its own and fills columns 2 and 3 next to the auto-number
    // field.
    fields->addWidget(AutoRuleEdit, 6, 2, 1, 2);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    const auto box = [this](const QString &title, QWidget *list) {
        auto *group = new QGroupBox(title, this);
        (new QVBoxLayout(group))->addWidget(list);
        return group;
    };
    auto *lists = new QHBoxLayout;
    lists->addWidget(box(QStringLiteral("消息:"), Messages), 1);
    lists->addWidget(box(QStringLiteral("触发器:"), Triggers), 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(lists, 1);
    AddOkCancel(layout);
    resize(760, 520);
}

void CTreeProperty::OnInitDialog()
{
    if (!Tree)
        return;
    // The automatic number goes into the parameter column as stored when the
    // dialog opened, or into none.
    AutoFields->clear();
    // Index 0 is the blank choice and index 1 the parameter column stored when the dialog opened,
    // so the OnOK check "> 0" means a field was chosen.
    AutoFields->addItems({QString(), Tree->MessageParameterField});
    AutoRuleEdit->setText(Tree->AutoFieldRegulation);
    SelectStoredText(AutoFields, Tree->AutoField);

    NameEdit->setText(Tree->ControlName());
    TableEdit->setText(Tree->DataListName);
    RootNameEdit->setText(Tree->RootNodeName);
    DataSourceEdit->setText(Tree->DataCommand);

    // -1 is passed when no canvas is attached.
    const int nodeId = Canvas ? Canvas->NodeId : -1;
    FillPanelCombo(AddDialogs, nodeId);
    FillPanelCombo(EditDialogs, nodeId);
    SelectStoredText(AddDialogs, Tree->AddDlgName);
    SelectStoredText(EditDialogs, Tree->EditDlgName);

    FillColumnLists();
    SelectStoredColumns();
    // The setText on the data source edit above has already fired textChanged and set the flag, so
    // it is cleared here to avoid a second query on the first focus change.
    columnsStale_ = false;

    Messages->Load(Tree->MessageQueue);
    // The triggers are kept under the name the tree was stored with, not the one
    // typed here: they follow a new name with the save of the design.
    Triggers->SetOwner(RulesOwnerOn(Canvas, Tree, Tree->ControlName()));
    Triggers->Load();
}

void CTreeProperty::FillColumnLists()
{
    QComboBox *const lists[] = {KeyFields, ParentKeyFields, NodeNameFields, ParameterFields};
    for (QComboBox *list : lists) {
        list->clear();
        // Each list starts with a blank entry so that "none" can be chosen; with an empty
        // statement the blank is all the lists hold.
        list->addItem(QString());
    }
    const QString statement = DataSourceEdit->text();
    if (statement.isEmpty())
        return;
    for (const DesignColumn &column : RequestQueryColumns(statement)) {
        // Integer columns are offered only as key and parent key, and all other columns only as
        // node text and parameter, so a column never appears in both pairs.
        if (platform::db::ado::IsIntegerType(column.Type)) {
            KeyFields->addItem(column.Name);
            ParentKeyFields->addItem(column.Name);
        } else {
            NodeNameFields->addItem(column.Name);
            ParameterFields->addItem(column.Name);
        }
    }
}

void CTreeProperty::SelectStoredColumns()
{
    if (!Tree)
        return;
    // The choices selected here are the stored ones, so a choice made before the statement was
    // changed is replaced on refill.
    SelectStoredText(KeyFields, Tree->AutoIDField);
    SelectStoredText(ParentKeyFields, Tree->ParentIDField);
    SelectStoredText(NodeNameFields, Tree->NodeNameField);
    SelectStoredText(ParameterFields, Tree->MessageParameterField);
}

void CTreeProperty::OnDataSourceKillFocus()
{
    if (!columnsStale_)
        return;
    FillColumnLists();
    SelectStoredColumns();
    columnsStale_ = false;
}

void CTreeProperty::OnOK()
{
    // The check only fires when a field is chosen (index above 0) and its numbering rule is empty;
    // the dialog then stays open.
    if (!PassChecks(this, {{AutoFields->currentIndex() > 0 && AutoRuleEdit->text().isEmpty(),
                            QStringLiteral("您设置了自动编号字段,但未设置编号规则")}}))
        return;
    if (Tree) {
        // The auto-number field is stored first, before the parameter column it was offered from
        // is overwritten below.
        StoreChoice(AutoFields, Tree->AutoField);
        Tree->AutoFieldRegulation = AutoRuleEdit->text();
        Tree->SetControlName(NameEdit->text());
        Tree->DataListName = TableEdit->text();
        Tree->RootNodeName = RootNameEdit->text();
        Tree->DataCommand = DataSourceEdit->text();
        StoreChoice(AddDialogs, Tree->AddDlgName);
        StoreChoice(EditDialogs, Tree->EditDlgName);
        StoreChoice(KeyFields, Tree->AutoIDField);
        StoreChoice(ParentKeyFields, Tree->ParentIDField);
        StoreChoice(NodeNameFields, Tree->NodeNameField);
        StoreChoice(ParameterFields, Tree->MessageParameterField);
        Tree->MessageQueue = Messages->StoredText();
    }
    accept();
}

void WriteTreeDesign(const CTreeCtrlCh &tree, CDlgFile &record)
{
    // The array's order fixes the slots: entry i goes to string i + 2, so DataCommand lands in
    // string 2 and AutoFieldRegulation in string 13.
    const QString *const fields[] = {&tree.DataCommand,   &tree.DataListName,  &tree.RootNodeName,
                                     &tree.AutoIDField,   &tree.ParentIDField, &tree.NodeNameField,
                                     &tree.MessageParameterField, &tree.AddDlgName, &tree.EditDlgName,
                                     &tree.MessageQueue,  &tree.AutoField,     &tree.AutoFieldRegulation};
    record.String(1) = tree.ControlName();
    for (int i = 0; i < int(std::size(fields)); ++i)
        record.String(i + 2) = *fields[i];
}

int OpenTreeProperty(CDlgView &canvas, QWidget *control)
{
    // Passes the member that receives the tree and the writer of its design record.
    return OpenPropertyDialog(canvas, control, &CTreeProperty::Tree, &WriteTreeDesign);
}
