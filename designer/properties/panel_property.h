#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class CTriggerList;
class DesignedPanel;
class ItemListEditor;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The window types a panel may be, as the model node's type: a data window, a
// data collection window (a panel opened from another) and a hidden window.
enum : int { kDataWindow = 2, kCollectionWindow = 3, kHiddenWindow = 5 };

// The window types offered for a node of `nodeType` under a parent of
// `parentNodeType`, in order, and the one selected at first (-1 none).
struct OfferedWindowTypes {
    QList<int> Types;
    int Preselected = -1;
};
OfferedWindowTypes OfferWindowTypes(int nodeType, int parentNodeType);

// "对话框属性设置": the properties of the panel being designed. "应用" checks them,
// asks about a missing data source, key or table, and writes them into the
// panel; "退出" leaves the panel as it was. Triggers are written at once, and the
// workflow and short-message rules in their own editors.
class CDlgProperty : public CDesignerDialog {
public:
    enum : int { IDD = 215 };

    explicit CDlgProperty(QWidget *parent = nullptr);

    CDlgView *Canvas = nullptr;
    QPointer<DesignedPanel> Panel;

    void OnInitDialog() override;
    void OnOK() override;

    // The window type selected, -1 for none.
    int SelectedWindowType() const;
    // The layout of a window type: the data parts for types 2 and 5, the larger
    // lists and "EnterOk" for type 3.
    void ApplyLayout(int windowType);
    // The key and automatic number field lists from the data source command.
    void BuildFieldLists();
    // The data source command box left: a changed command of a data window
    // rebuilds the field lists.
    void OnCommandLeft();
    void OnWorkflow();
    void OnSmsTrigger();
    // The detail grids bound to the panel ticked from the stored list; a stored
    // name no listed grid bears is added to the list, ticked.
    void ShowChildTables(const QString &stored);
    // The bound detail grids as stored: the stored text when the same names are
    // ticked, else the names kept in their stored order and then the new ones.
    QString ChosenChildTables(const QString &stored) const;

    QLineEdit *NameEdit;
    QLineEdit *TitleEdit;
    QComboBox *WindowTypes;
    QComboBox *DataAssignment;
    QLabel *CommandLabel;
    QPlainTextEdit *CommandEdit;
    QLineEdit *TableEdit;
    QComboBox *KeyFields;
    QComboBox *ParameterPanels;
    QComboBox *AutoFields;
    QPlainTextEdit *RuleEdit;
    QListWidget *ChildTables;
    QCheckBox *ReadOnly;
    QCheckBox *NoAdd;
    QCheckBox *NoDelete;
    QCheckBox *Levelled;
    QCheckBox *EnterOk;
    QComboBox *DisplayTypes;
    QPushButton *WorkflowButton;
    QPushButton *SmsButton;
    ItemListEditor *Verifications;
    CTriggerList *Triggers;
    ItemListEditor *FieldCalculations;
    ItemListEditor *InitialMessages;
    ItemListEditor *InitialCalculations;

    // Whether the data source command was edited since the dialog opened.
    bool CommandChanged = false;

private:
    QWidget *dataPart_ = nullptr;
    QGroupBox *verificationBox_ = nullptr;
    QGroupBox *triggerBox_ = nullptr;
    QWidget *assignmentPart_ = nullptr;
    QWidget *displayPart_ = nullptr;
};

// "属性设置" on the panel itself: the dialog on the canvas's panel; 1 when it was
// applied, -1 when the control is not the canvas's panel.
int OpenPanelProperty(CDlgView &canvas, QWidget *control);
