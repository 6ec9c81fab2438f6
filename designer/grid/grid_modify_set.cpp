/*
 * Builds the grid sheet's add, delete and edit page: the self-numbered field with its rule, seven
 * prompt texts, and a list of row operations edited through CGridOprateDlg. OnInitPage copies the
 * grid's values and operations into the page, and OnFieldList refills the field drop-down with
 * text columns only. The add, edit and delete handlers change the page's Operations and the
 * visible rows together, so a row's position is always its index in Operations. Nothing reaches
 * the grid until WriteToGrid, which the sheet calls only after every page's CheckPage has passed.
 */
#include "designer/grid/grid_modify_set.h"

#include "designer/editors/designer_list.h"
#include "designer/grid/grid_oprate_dlg.h"

#include "grid/grid_ctrl.h"

#include "core/xml_doc.h"
#include "platform/message_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The ADO type codes of character and text columns, which may take a number made
// by a rule.
bool IsTextColumn(int type)
{
    return type == 129 || type == 130 || (type >= 200 && type <= 203);
}

// The list box only forwards its three buttons to the page, which owns the operation list; the row
// number it hands over is the list row, used directly as an index into the page's Operations.
class OperationListBox : public CDesignerListBox {
public:
    explicit OperationListBox(CGridModifySet *page)
        : CDesignerListBox({{QStringLiteral("图标编号"), 80}, {QStringLiteral("提示信息"), 80}}, page), page_(page)
    {
        AddButton()->setText(QStringLiteral("增"));
        EditButton()->setText(QStringLiteral("改"));
        DeleteButton()->setText(QStringLiteral("删"));
    }

protected:
    void OnAdd() override { page_->OnAddOperation(); }
    void OnEdit(int row) override { page_->OnEditOperation(row); }
    void OnDelete(int row) override { page_->OnDeleteOperation(row); }

private:
    CGridModifySet *page_;
};

} // namespace

CGridModifySet::CGridModifySet()
    : AutoFields(new QComboBox(this))
    , AutoRuleEdit(new QPlainTextEdit(this))
    , AfterAddSuccessEdit(new QLineEdit(this))
    , AfterAddLostEdit(new QLineEdit(this))
    , BeforeDelEdit(new QLineEdit(this))
    , AfterDelSuccessEdit(new QLineEdit(this))
    , AfterDelLossEdit(new QLineEdit(this))
    , AfterEditSuccessEdit(new QLineEdit(this))
    , AfterEditLostEdit(new QLineEdit(this))
    , OperationBox(new OperationListBox(this))
{
    // The blank entry lets the user clear the auto field, and index -1 keeps the drop-down
    // unselected until a stored name is selected in it.
    AutoFields->addItem(QString());
    AutoFields->setCurrentIndex(-1);

    auto *autoBox = new QGroupBox(QStringLiteral("自定义自动编号字段"), this);
    auto *autoLayout = new QFormLayout(autoBox);
    autoLayout->addRow(QStringLiteral("编号字段"), AutoFields);
    autoLayout->addRow(QStringLiteral("编号规则SQL"), AutoRuleEdit);
    auto *note = new QLabel(QStringLiteral("自动编号字段为新增时根据规则自动生成的编号同时保存到新增的记录中,"
                                           "该字段只能为文本类型"),
                            autoBox);
    note->setWordWrap(true);
    autoLayout->addRow(note);
    AutoRuleEdit->setMaximumHeight(70);

    auto *addBox = new QGroupBox(QStringLiteral("增加"), this);
    auto *addLayout = new QFormLayout(addBox);
    addLayout->addRow(autoBox);
    addLayout->addRow(QStringLiteral("增加成功后提示:"), AfterAddSuccessEdit);
    addLayout->addRow(QStringLiteral("增加失败后提示:"), AfterAddLostEdit);

    auto *deleteBox = new QGroupBox(QStringLiteral("删除"), this);
    auto *deleteLayout = new QFormLayout(deleteBox);
    deleteLayout->addRow(QStringLiteral("删除前提示:"), BeforeDelEdit);
    deleteLayout->addRow(QStringLiteral("删除成功提示:"), AfterDelSuccessEdit);
    deleteLayout->addRow(QStringLiteral("删除失败提示:"), AfterDelLossEdit);

    auto *editBox = new QGroupBox(QStringLiteral("编辑"), this);
    auto *editLayout = new QFormLayout(editBox);
    editLayout->addRow(QStringLiteral("编辑成功提示:"), AfterEditSuccessEdit);
    editLayout->addRow(QStringLiteral("编辑失败提示:"), AfterEditLostEdit);

    auto *operationBox = new QGroupBox(QStringLiteral("行操作"), this);
    auto *operationLayout = new QVBoxLayout(operationBox);
    operationLayout->addWidget(OperationBox);

    auto *right = new QVBoxLayout;
    right->addWidget(deleteBox);
    right->addWidget(editBox);
    right->addWidget(operationBox, 1);
    auto *columns = new QHBoxLayout(this);
    columns->addWidget(addBox, 1);
    columns->addLayout(right, 1);
}

void CGridModifySet::OnInitPage()
{
    if (!Grid)
        return;
    AutoRuleEdit->setPlainText(Grid->AutoFieldRegulation);
    AfterAddSuccessEdit->setText(Grid->AfterAddSuccessTip);
    AfterAddLostEdit->setText(Grid->AfterAddLostTip);
    BeforeDelEdit->setText(Grid->BeforeDelTip);
    AfterDelSuccessEdit->setText(Grid->AfterDelSuccessTip);
    AfterDelLossEdit->setText(Grid->AfterDelLossTip);
    AfterEditSuccessEdit->setText(Grid->AfterEditSuccessTip);
    AfterEditLostEdit->setText(Grid->AfterEditLostTip);
    // This runs before the sheet reads the field list, so the drop-down usually holds only the
    // blank entry here; OnFieldList selects the stored name again once the text columns are
    // listed.
    SelectColumn(AutoFields, Grid->AutoField);
    // The page works on its own copy; the grid's list is replaced only in WriteToGrid.
    Operations = Grid->Operations;
    ShowOperations();
    // A stored text that does not read is no list of none: it is kept as it is.
    CXmlDoc stored;
    // An empty stored text counts as read, with no operations; a nonempty one counts only when
    // SetDocText accepts it.
    OperationsRead = Grid->FixColOprateString.isEmpty() || stored.SetDocText(Grid->FixColOprateString);
    if (!OperationsRead) {
        // Disabling the box keeps its buttons from being used, and WriteToGrid then leaves both
        // the grid's operations and their stored text untouched.
        OperationBox->setEnabled(false);
        platform::messageBox(this, QStringLiteral("保存的操作按钮设置无法读取,将保持原样,不能在此修改!"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
    }
}

void CGridModifySet::OnFieldList(const QList<DesignColumn> &columns)
{
    AutoFields->clear();
    AutoFields->addItem(QString());
    // Only columns whose type passes IsTextColumn are offered, because the numbering rule makes
    // text; the blank first entry keeps "no auto field" selectable.
    for (const DesignColumn &column : columns)
        if (IsTextColumn(column.Type))
            AutoFields->addItem(column.Name);
    // With no grid there is nothing stored to select, so the empty name leaves the choice cleared.
    SelectColumn(AutoFields, Grid ? Grid->AutoField : QString());
}

void CGridModifySet::ShowOperations()
{
    CDesignerList *list = OperationBox->List();
    // Every row is rebuilt from Operations, so view and list start aligned, row n showing
    // Operations[n].
    list->RemoveAllRows();
    for (const GridOperation &operation : Operations)
        list->AppendRow({operation.IMAGENUM, operation.IMAGETIP});
}

void CGridModifySet::OnAddOperation()
{
    // Nothing is appended while the stored text is unreadable, since such a list would never be
    // written.
    if (!OperationsRead)
        return;
    CGridOprateDlg editor(this);
    editor.Canvas = Canvas;
    // The editor gets the whole list and Index -1, which its OnInitDialog takes as a new
    // operation, leaving every field empty.
    editor.Operations = Operations;
    editor.Index = -1;
    if (editor.exec() != QDialog::Accepted)
        return;
    // The operation and its row are appended together to keep row positions equal to indexes in
    // Operations.
    Operations.append(editor.Operation);
    OperationBox->List()->AppendRow({editor.Operation.IMAGENUM, editor.Operation.IMAGETIP});
}

void CGridModifySet::OnEditOperation(int row)
{
    // The row comes from the list's marking; -1 when no row is marked, or a row past the end, does
    // nothing.
    if (row < 0 || row >= Operations.size())
        return;
    CGridOprateDlg editor(this);
    editor.Canvas = Canvas;
    editor.Operations = Operations;
    editor.Index = row;
    if (editor.exec() != QDialog::Accepted)
        return;
    Operations[row] = editor.Operation;
    OperationBox->List()->SetRow(row, {editor.Operation.IMAGENUM, editor.Operation.IMAGETIP});
}

void CGridModifySet::OnDeleteOperation(int row)
{
    if (row < 0 || row >= Operations.size())
        return;
    // Removed at the same index in both places, with no confirmation, so later rows shift down by
    // one in each.
    Operations.removeAt(row);
    OperationBox->List()->RemoveRow(row);
}

bool CGridModifySet::CheckPage()
{
    // An auto field chosen without a numbering rule is refused; a rule with no field passes.
    return PassChecks(this, {
                                {ChosenComboEntry(AutoFields) > 0 && AutoRuleEdit->toPlainText().isEmpty(),
                                 QStringLiteral("您设置了自动编号字段,但未设置编号规则")},
                            });
}

void CGridModifySet::WriteToGrid()
{
    if (!Grid)
        return;
    // When ChosenComboEntry reports no choice (negative), AutoField keeps its stored value.
    if (ChosenComboEntry(AutoFields) >= 0)
        Grid->AutoField = AutoFields->currentText();
    Grid->AutoFieldRegulation = AutoRuleEdit->toPlainText();
    Grid->AfterAddSuccessTip = AfterAddSuccessEdit->text();
    Grid->AfterAddLostTip = AfterAddLostEdit->text();
    Grid->BeforeDelTip = BeforeDelEdit->text();
    Grid->AfterDelSuccessTip = AfterDelSuccessEdit->text();
    Grid->AfterDelLossTip = AfterDelLossEdit->text();
    Grid->AfterEditSuccessTip = AfterEditSuccessEdit->text();
    Grid->AfterEditLostTip = AfterEditLostEdit->text();
    // One state: the operations the grid runs and the text it is saved with. A
    // text that reads as the same operations keeps its bytes.
    if (!OperationsRead) {
        // The viewport is repainted on this path too, so the prompts and rule just written show at
        // once.
        Grid->viewport()->update();
        return;
    }
    Grid->Operations = Operations;
    // Example: a stored text that reads back as the same two operations keeps its exact bytes;
    // after an edit or delete it is rewritten from Operations by WriteGridOperations.
    if (ReadGridOperations(Grid->FixColOprateString) != Operations)
        Grid->FixColOprateString = WriteGridOperations(Operations);
    Grid->viewport()->update();
}
