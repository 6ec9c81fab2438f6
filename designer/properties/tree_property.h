#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class CDlgFile;
class CTreeCtrlCh;
class CTriggerList;
class ItemListEditor;
class QLineEdit;

// "树形结构属性": a data tree's table (its statement, the table written to, the
// key, parent-key, text and parameter columns), the panels that add and edit a
// node, the automatic number, the messages sent when a node is selected, and the
// control's triggers, which are written to their table at once.
class CTreeProperty : public CDesignerDialog {
public:
    explicit CTreeProperty(QWidget *parent = nullptr);

    QPointer<CTreeCtrlCh> Tree;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;
    // "数据源:" left: the column lists are filled again from the statement when it
    // changed, and the stored columns selected.
    void OnDataSourceKillFocus();

    QLineEdit *NameEdit;
    QLineEdit *DataSourceEdit;
    QLineEdit *TableEdit;
    QLineEdit *RootNameEdit;
    QComboBox *AddDialogs;
    QComboBox *EditDialogs;
    QComboBox *KeyFields;
    QComboBox *ParentKeyFields;
    QComboBox *NodeNameFields;
    QComboBox *ParameterFields;
    QComboBox *AutoFields;
    QLineEdit *AutoRuleEdit;
    ItemListEditor *Messages;
    CTriggerList *Triggers;

private:
    // The four column lists from the statement: integer columns for the key and
    // parent key, the others for the text and the parameter.
    void FillColumnLists();
    void SelectStoredColumns();

    bool columnsStale_ = false;
};

// The tree's design slots from its members: strings 1 to 13.
void WriteTreeDesign(const CTreeCtrlCh &tree, CDlgFile &record);

// "属性设置" on a tree of the canvas.
int OpenTreeProperty(CDlgView &canvas, QWidget *control);
