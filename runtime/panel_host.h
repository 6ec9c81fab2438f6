#pragma once

#include "rights/key_value_item.h"
#include "runtime/panel_geometry.h"

#include "platform/window_types.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <map>

class CDlgFile;
class CObArray;
class QShortcut;
class QWidget;
struct ControlCommandRecord;

// A button with a hot key: the key presses the first button listed for it.
struct HotKeyEntry {
    QPointer<QWidget> Button;
    int Key = 0; // a virtual-key code
};

// One column of the record on show.
struct ColumnEntry {
    QString Name;
    int Type = 0;
};

// The panel engine that both host windows run: the dialog CMyLog and the tab form
// CSheetFormView. It holds the state of one panel; the steps of the engine (loading,
// control creation, routing, commands, hot keys) are its functions, each in a file
// of its own. A host window derives from its Qt class first and from this second.
class PanelHost {
public:
    enum class HostKind { Dialog, Form };

    PanelHost(HostKind kind, QWidget *window);
    virtual ~PanelHost();

    PanelHost(const PanelHost &) = delete;
    PanelHost &operator=(const PanelHost &) = delete;

    HostKind Kind() const { return kind_; }
    bool IsDialog() const { return kind_ == HostKind::Dialog; }
    // The window that receives the panel's commands.
    QWidget *HostWindow() const { return window_; }
    // The window that holds the panel's top-level controls.
    virtual QWidget *ControlParent() const { return window_; }

    // Loading (load_panel.cpp): reads the node's design, sizes the host, takes the
    // panel's properties and creates the controls. True when the controls exist.
    bool LoadPanel();
    // Control creation (create_controls.cpp): one control per child record, inside
    // `parent`, registered in the registry and in `list`.
    void CreateControls(const CObArray &children, QWidget *parent, KeyValueArray &list, const PanelScale &scale);

    // WM_SENDTOWND (route_command.cpp): delivers the command to the host itself and to
    // the first control of the target's name; the last answer, 0 when none.
    LRESULT OnSendToWnd(int code, ControlCommandRecord *record);
    // WM_DATACHANGE to the host (host_commands.cpp).
    LRESULT OnDataChange(int code, ControlCommandRecord *record);

    // Hot keys (hot_keys.cpp): lists the button under the key and makes the key a
    // shortcut of the host's window; a key pressed presses the first button listed.
    void RegisterHotKey(QWidget *button, int key);
    LRESULT OnHotKey(int key);

    // 1. to 35. The panel's state.
    int NodeID = -1;
    QString Name = QStringLiteral("Dlg0");
    QString Caption;
    int PanelType = 0;
    int DesignI5 = 0;
    QString SQLText;
    QString DataList;
    QString DataKeyField;
    QString ParWndID;
    QString AutoField;
    QString AutoFieldRegulation;
    QString ChildTable;
    QString SqlVerify;
    QString FieldCalText;
    QString InitMsgQueue;
    QString InitCalText;
    int ROnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int IsLevel = 0;
    int EnterOk = 0; // the dialog only
    QString ParamDocument;
    QString CurrentKeyValue;
    int NodeType = 2;
    QString ValuesDocument;
    QPointer<QWidget> InputAssistWindow; // owned; deleted with the host
    KeyValueArray Controls;              // every control, at every depth
    KeyValueArray TopControls;           // the controls on the host itself; owned
    QList<HotKeyEntry> HotKeys;
    QList<ColumnEntry> Columns;
    int OpenerReadOnly = 0;
    int OpenerNoAdd = 0;
    int OpenerNoDelete = 0;
    QString ParameterText;
    QString RequestExtraText;

protected:
    // What the two windows do differently.
    // Makes the host as large as the design; the scale its controls are placed by.
    virtual PanelScale SizeToDesign(const CDlgFile &root) = 0;
    // Node types the host opens.
    virtual bool AcceptsNodeType(int nodeType) const = 0;
    // Sets the window's text to the caption.
    virtual void ShowCaption() = 0;
    // The last step of every load that got a design or failed on the way to it.
    virtual void CenterHost() {}
    // The redraw at the end of a successful load.
    virtual void RedrawAfterLoad() {}
    // A stored design that cannot be read: the panel closes itself (code 45 posted to
    // the host), after the user was told.
    virtual void OnUnreadableDesign();
    // Codes 4, 5 and 45 to the host; each answers.
    virtual LRESULT OnOkCommand() = 0;
    virtual LRESULT OnCancelCommand() = 0;
    virtual LRESULT OnCloseCommand() = 0;

    // The destruction steps: the owned controls, the lists, the input-assist window
    // and the hot keys. Hosts call it from their own destructor, while the window is
    // whole; the base destructor calls it again for safety.
    void DestroyPanel();

private:
    HostKind kind_;
    QWidget *window_;
    std::map<int, QPointer<QShortcut>> shortcuts_;
};
