#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>
#include <QStringList>

class CColumnFormatList;
class CDlgFile;
class CDlgView;
class CEditCh;
class CEditListCtrl;
class ItemListEditor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// "EDIT属性设置": an edit's behaviour, the messages it sends when its text changes,
// its verification and its input assist (a lookup over a statement's rows that
// copies columns of the chosen row into other controls of the edit's window, or
// the identity card's fields in the card mode). "应用" writes the edit object;
// "退出" writes nothing, except the statement "执行测试" stored.
class CEditProperty : public CDesignerDialog {
public:
    enum AssistMode : int { AssistLookup = 0, AssistReplace = 1, AssistIdCard = 2 };

    explicit CEditProperty(QWidget *parent = nullptr);

    QPointer<CEditCh> Edit;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    // "执行测试": in the lookup modes the typed statement becomes the edit's
    // AssistSql at once and the assist lists are reloaded from it; in the card
    // mode the statement is emptied.
    void OnTestAssist();
    // The mode drop-down changed.
    void OnModeChange();
    // Fills the check list, the column formats and the choices of "替换字段" for
    // the chosen mode from the edit's stored assist settings.
    void LoadAssistLists();

    // The identity card's fields offered as sources in the card mode.
    static const QStringList &IdCardFields();

    QLineEdit *NameEdit;
    QLineEdit *DefaultValueEdit;
    QComboBox *DataTypes;
    QComboBox *StartStates;
    QCheckBox *AllowNullCheck;
    ItemListEditor *Messages;
    QPlainTextEdit *VerifyEdit;
    QComboBox *Engines;
    QComboBox *TipConditions;
    QPlainTextEdit *TipContentsEdit;
    QComboBox *AfterTips;
    QComboBox *Modes;
    QPlainTextEdit *AssistSqlEdit;
    QListWidget *ShowFields;
    CColumnFormatList *Formats;
    CEditListCtrl *Shifts;

private:
    void SetSourceChoices(const QStringList &sources);
    void ApplyShiftField();
    void ApplyShowField();
    QString ShiftFieldText() const;
    QString ShowFieldText() const;
    // False while the assist statement's columns could not be read: the lists
    // never held its display, shift and format settings, which "确定" keeps.
    bool assistColumnsRead_ = true;
};

// The design slots the dialog edits, from the edit's members.
void WriteEditDesign(const CEditCh &edit, CDlgFile &record);
