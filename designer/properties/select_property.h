#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class CDlgFile;
class CListBoxCh;
class ItemListEditor;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "SelectBox属性设置": a drop-down's name, style, options (an SQL statement, or a
// fixed list separated by ";"), default option, the two flags and the messages sent
// when its text changes. Nothing reaches the drop-down before "应用".
class CSelectProperty : public CDesignerDialog {
public:
    explicit CSelectProperty(QWidget *parent = nullptr);

    QPointer<CListBoxCh> DropDown;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QComboBox *Styles;
    QCheckBox *AllowNullCheck;
    QLineEdit *DefaultEdit;
    QCheckBox *SendOnSetCheck;
    QPlainTextEdit *CommandEdit;
    ItemListEditor *Messages;
};

// The design slots the dialog edits, from the drop-down's members: integer 6,
// strings 1 to 4, trailing 1 and 2 (the tab index and the font are not its).
void WriteDropDownDesign(const CListBoxCh &dropDown, CDlgFile &record);

// "属性设置" on a drop-down of the canvas.
int OpenSelectProperty(CDlgView &canvas, QWidget *control);
