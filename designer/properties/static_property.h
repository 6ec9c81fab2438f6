#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class CDlgFile;
class CStaticCh;
class ItemListEditor;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// "静态控件属性": a static text's name, text, role, looks, data statement with its
// parameters, font and colour, and the messages sent when its text changes. "应用"
// writes them and shows the looks on the canvas; a font chosen with "字体设置"
// reaches the static at once and stays whatever button closes the dialog.
class CStaticPropertyDlg : public CDesignerDialog {
public:
    explicit CStaticPropertyDlg(QWidget *parent = nullptr);

    QPointer<CStaticCh> Static;
    CDlgView *Canvas = nullptr;
    // Set when a font was chosen.
    bool FontChanged = false;

    void OnInitDialog() override;
    void OnOK() override;
    // "数据源命令:" left: the parameter names of the statement listed again.
    void OnDataSqlKillFocus();
    void OnFont();

    QLineEdit *NameEdit;
    QLineEdit *TextEdit;
    QComboBox *Roles;
    QRadioButton *FlatRadio;
    QRadioButton *SunkenRadio;
    QRadioButton *LeftRadio;
    QRadioButton *CenterRadio;
    QRadioButton *RightRadio;
    QRadioButton *TopRadio;
    QRadioButton *MiddleRadio;
    QCheckBox *MultiLineCheck;
    QCheckBox *EllipsisCheck;
    QCheckBox *HiddenCheck;
    QPlainTextEdit *DataSqlEdit;
    QPlainTextEdit *ParametersEdit;
    QPushButton *FontButton;
    ItemListEditor *Messages;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The design slots the dialog edits, from the static's members: integers 5, 6
// and 8, strings 1 to 5, trailing 1 to 4 and the font.
void WriteStaticDesign(const CStaticCh &text, CDlgFile &record);

// "属性设置" on a static text of the canvas.
int OpenStaticProperty(CDlgView &canvas, QWidget *control);
