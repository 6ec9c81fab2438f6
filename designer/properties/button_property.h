#pragma once

#include "designer/editors/designer_dialog.h"

#include <QByteArray>
#include <QPointer>

class CDlgFile;
class CWBButton;
class ItemListEditor;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The names of the hot-key list in their order, with the virtual-key codes they
// stand for (-1 none).
struct HotKeyName {
    QString Name;
    int Code;
};
const QList<HotKeyName> &HotKeyNameTable();

// "Button属性设置": every design member of a command button on the canvas. "应用"
// writes them into the button and applies the visible ones at once; "退出" leaves
// the button as it was. An icon file chosen here is applied with "应用" too.
class CButtonProperty : public CDesignerDialog {
public:
    // Control ids of the dialog.
    enum : int {
        IDC_NAME = 1011,
        IDC_CAPTION = 1010,
        IDC_COMMAND = 1021,
        IDC_SUCCESS_TIP = 1028,
        IDC_FAILURE_TIP = 1029,
        IDC_TOOLTIP = 1016,
        IDC_ICON_POSITION = 1005,
        IDC_BUTTON_TYPE = 1009,
        IDC_HOT_KEY = 1013,
        IDC_PARAMETER_PANEL = 1024,
        IDC_PICK_ICON = 1001,
        IDC_MESSAGES = 1000,
        IDC_MESSAGE_ADD = 1002,
        IDC_MESSAGE_EDIT = 1003,
        IDC_MESSAGE_DELETE = 1004,
        IDC_VERIFICATIONS = 1063,
        IDC_VERIFICATION_ADD = 1006,
        IDC_VERIFICATION_EDIT = 1007,
        IDC_VERIFICATION_DELETE = 1008,
    };

    explicit CButtonProperty(QWidget *parent = nullptr);

    QPointer<CWBButton> Button;
    CDlgView *Canvas = nullptr;
    // The bytes of an icon file chosen while the dialog is open (none at first),
    // and whether "应用" gave the button the icon they hold.
    QByteArray IconBytes;
    bool IconApplied = false;

    void OnInitDialog() override;
    void OnOK() override;
    void OnPickIcon();

    // The two directions of the hot-key list: a code's name selected, and the
    // selected name's code (-1 for none). A code the list has no name for (F1
    // to F12 among them) selects none, shows its key's name, and is the code
    // given back until the user chooses an entry; so is 190, shown as ".".
    void SelectHotKeyName(int code);
    int GetHotKeyCode() const;

    QLineEdit *NameEdit;
    QLineEdit *CaptionEdit;
    QPlainTextEdit *CommandEdit;
    QLineEdit *SuccessTipEdit;
    QLineEdit *FailureTipEdit;
    QLineEdit *TooltipEdit;
    QComboBox *IconPositions;
    QComboBox *ButtonTypes;
    QComboBox *HotKeys;
    QComboBox *ParameterPanels;
    QPushButton *PickIcon;
    ItemListEditor *Messages;
    ItemListEditor *Verifications;

private:
    // The code selected by SelectHotKeyName and the entry that showed it (-1
    // for none): the code stays while that entry does.
    int storedHotKey_ = -1;
    int storedHotKeyIndex_ = -1;
};

// The button's design slots from its members: integers 6 to 8, strings 1 to 9 and,
// when an icon was chosen and applied, image block 1 with its file's bytes.
void WriteButtonDesign(const CWBButton &button, CDlgFile &record, const QByteArray &appliedIcon = QByteArray());
