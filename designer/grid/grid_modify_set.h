#pragma once

#include "designer/grid/grid_property_set.h"

#include "grid/grid_operation.h"

class CDesignerListBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "增删改": the grid's self-numbered field with the SQL rule that makes the number,
// the seven prompts before a delete and after adds, deletes and edits, and the
// row operations (image buttons that run a statement on the row). The operations
// are edited on the page's own copy; the grid's operation list and its stored
// text change together, only when the sheet is confirmed.
class CGridModifySet : public CGridSettingsPage {
public:
    CGridModifySet();

    void OnInitPage() override;
    void OnFieldList(const QList<DesignColumn> &columns) override;
    bool CheckPage() override;
    void WriteToGrid() override;

    // "增", "改" (the marked row) and "删" (the marked row, nothing asked).
    void OnAddOperation();
    void OnEditOperation(int row);
    void OnDeleteOperation(int row);

    QComboBox *AutoFields;
    QPlainTextEdit *AutoRuleEdit;
    QLineEdit *AfterAddSuccessEdit;
    QLineEdit *AfterAddLostEdit;
    QLineEdit *BeforeDelEdit;
    QLineEdit *AfterDelSuccessEdit;
    QLineEdit *AfterDelLossEdit;
    QLineEdit *AfterEditSuccessEdit;
    QLineEdit *AfterEditLostEdit;
    CDesignerListBox *OperationBox;

    QList<GridOperation> Operations;
    // False when the grid's stored operations did not read: they are kept.
    bool OperationsRead = true;

private:
    void ShowOperations();
};
