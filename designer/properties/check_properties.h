#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class CCheckButton;
class CCheckListBoxCh;
class CDlgFile;
class ItemListEditor;
class QLineEdit;
class QPlainTextEdit;

// "CheckListBox属性": a check list's name and its options, a fixed list separated
// by ";" or an SQL statement, stored as typed.
class CCheckListBoxProperty : public CDesignerDialog {
public:
    enum : int { IDC_NAME = 1010, IDC_OPTIONS = 1011 };

    explicit CCheckListBoxProperty(QWidget *parent = nullptr);

    QPointer<CCheckListBoxCh> List;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QPlainTextEdit *OptionsEdit;
};

// "CheckBox属性设置": a check box's name, caption, the values of its two states,
// its default state, its role and the messages sent when its state changes. The
// messages keep what their items hold in "EXPRESSIONPAR".
class CCheckProperty : public CDesignerDialog {
public:
    enum : int {
        IDC_MESSAGES = 1000,
        IDC_MESSAGE_ADD = 1002,
        IDC_MESSAGE_EDIT = 1003,
        IDC_MESSAGE_DELETE = 1004,
        IDC_NAME = 1010,
        IDC_SELECTED_TEXT = 1011,
        IDC_UNSELECTED_TEXT = 1012,
        IDC_CAPTION = 1013,
        IDC_DEFAULT_STATE = 1026,
        IDC_ROLE = 1027,
    };

    explicit CCheckProperty(QWidget *parent = nullptr);

    QPointer<CCheckButton> Check;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QLineEdit *CaptionEdit;
    QLineEdit *SelectedTextEdit;
    QLineEdit *UnselectedTextEdit;
    QComboBox *DefaultStates;
    QComboBox *Roles;
    ItemListEditor *Messages;
};

// The design slots the two dialogs edit, from the controls' members.
void WriteCheckListDesign(const CCheckListBoxCh &list, CDlgFile &record);
void WriteCheckBoxDesign(const CCheckButton &check, CDlgFile &record);
