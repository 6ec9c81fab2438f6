#pragma once

#include "controls/runtime_control.h"
#include "shell/icon_button.h"

#include "core/log_font.h"

struct ControlSite;

// The command button of a running panel (control kind 12): a press (mouse, its hot
// key, or command 42) collects the values its texts name ("?name"), runs its
// verification tips, runs its SQL command, shows its success or failure tip and
// sends its configured messages, each on the command's result.
class CWBButton : public CIconButton, public RuntimeControl {
public:
    explicit CWBButton(QWidget *parent = nullptr);

    // I4 to I7; S0 (name) to S8.
    void ReadDesign(const CDlgFile &record) override;
    // After the window exists and the icon is set: caption, flat look, icon
    // position (0 to 2 only) and tooltip.
    void ApplyDesign();

    // A button holds no value.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // The click action, steps in order; the result of each as the rest of the panel
    // needs it. RunButtonAction fills the parameter document.
    bool RunButtonAction(QString &parameterDocument);
    bool CheckBeforeRun(const QString &parameterDocument);
    int RunCommand(const QString &parameterDocument);
    void SendResultMessages(int commandResult);

    // The model node of the parameter panel: the number after the last "-" of
    // ParWndID (its caption may hold dashes), or the whole text without one.
    static int ParameterPanelNode(const QString &parWndId);

    // Whether a user could press the button: it is enabled, and neither it nor a
    // control holding it is hidden. Only such a button runs by a key or command 42.
    bool MayBePressed() const;

    int Page = -1;
    QString Caption = QStringLiteral("按钮");
    QString DataSQL;
    QString ParWndID;
    QString BeforeVerify;
    QString AfterSuccessTip;
    QString AfterLoseTip;
    int IconPosition = 0;
    int ButtonType = 0;
    int HotKey = -1;
    QString MessageQueue;
    QString ToolTip;
    CLogFont LogFont;

protected:
    void OnCreated() override;
    // Show, hide, enable and disable come from the base; 42 presses the button
    // (0 when it may not be pressed). Every other code is not the button's: 0, the
    // record untouched.
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void OnLButtonDown();
    // The parameter panel's values, asked for by the panel named in ParWndID.
    QString AskParameterPanel() const;
};

// The kind table's builder: the button, its icon from the design's first image
// block, then its design applied.
QWidget *BuildWBButton(const CDlgFile &record, const ControlSite &site);
