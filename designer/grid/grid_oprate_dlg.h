#pragma once

#include "designer/editors/designer_dialog.h"

#include "grid/grid_operation.h"

#include <QPointer>

class CDlgView;
class CGridCtrl;
class ItemListEditor;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "表格操作": one row operation of a grid, an image button in the grid's fixed
// column that checks its verifications, runs its statement with the row's fields
// as parameters, tells success or failure and sends its messages. The caller sets
// the canvas, the operations to start from and the index (-1 for a new one), runs
// the dialog and, on "确定", takes Operation.
class CGridOprateDlg : public CDesignerDialog {
public:
    explicit CGridOprateDlg(QWidget *parent = nullptr);

    CDlgView *Canvas = nullptr;
    // The operations the index counts in (the page's list, not yet the grid's).
    QList<GridOperation> Operations;
    int Index = -1;

    GridOperation Operation;

    void OnInitDialog() override;
    void OnOK() override;

    QComboBox *Icons;
    QLineEdit *TipEdit;
    QPlainTextEdit *SqlEdit;
    QLineEdit *SuccessTipEdit;
    QLineEdit *FailedTipEdit;
    // Verifications stored with the moment "9", the one the grid checks before
    // an operation; messages in the button's stored form.
    ItemListEditor *Verifications;
    ItemListEditor *Messages;
};
