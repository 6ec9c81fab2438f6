#pragma once

#include "controls/balloon_tip_wnd.h"
#include "runtime/runtime_class.h"

#include "rights/key_value_item.h"

#include "platform/message_target.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;
struct ControlCommandRecord;

// One page of the tab control (control kind 14): a child window that holds the
// controls designed on it. The panel creates each control of the page inside it
// and registers it in its own registry and in the page's list. The page delivers
// commands addressed to its controls and passes those it cannot serve to the tab
// control; Enter and Tab walk its input controls by their tab index; it opens
// model nodes with values of its controls; and it tells its grids when it is shown.
class CTabCtrlTemplate : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    // The page window's size: 186 x 95 dialog units.
    static constexpr int DialogWidth = 186;
    static constexpr int DialogHeight = 95;

    // The page inside the tab control `parent`, its balloon made.
    explicit CTabCtrlTemplate(QWidget *parent);
    ~CTabCtrlTemplate() override;

    QString GetRuntimeClassName() const override;

    // The page's controls in creation order: the design name and the control. The
    // page owns them.
    KeyValueArray PageControls;
    // The model node of the panel the page belongs to; its grids' rules are kept
    // under it.
    int PanelNodeID = -1;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Code 41: the focus goes to the control whose tab index follows `current`
    // (decimal text), wrapping round to tab index 0, past controls that cannot
    // take it. 0 when the next control took it or the page holds no controls; 1
    // when the walk went round.
    LRESULT FocusNextByTabIndex(const QString &current);
    // The value (code 31) of the first control of the name ("name:part" asks a
    // part of it), as the panel asks its controls; empty when none.
    QString GetPageControlValue(const QString &name) const;
    // Code 22 for every control named exactly `key`: a key "name-part" addresses
    // the part of the control it names. False when the page holds none.
    bool SetPageControlValue(const QString &key, const QString &text);
    // Code 8: opens the model node of the value ("12", or "12@Key=Control;...",
    // the parameters the values of the page's controls). The opener's answer.
    LRESULT OpenNodeFromPage(const QString &value);
    // Before the page is removed: deletes its controls. The rules stored under
    // their names stay: a designer removes them with the save of the design
    // that no longer holds the controls, and a running panel never does.
    void DeletePageControlCalcs();

    BalloonTipWnd *Balloon() const { return balloon_; }

protected:
    void OnInitDialog();
    // Keyboard handling before the page's windows see a key, and the balloon's
    // view of the input.
    bool PreTranslateMessage(QWidget *receiver, QEvent *event);

    LRESULT OnDataChange(int code, ControlCommandRecord &record);
    LRESULT OnSendToWnd(int code, ControlCommandRecord *record);

private:
    // Code 22: the document's values to the page's controls; those the page does
    // not hold, when a control on it sent the document (an identity card's, a
    // lookup's, a grid's totals), go on to the tab control and so to the panel.
    LRESULT SetPageValues(const ControlCommandRecord &record);
    // Code 35: every other control of the record's target name takes the empty value.
    void ClearNamedControls(const ControlCommandRecord &record);

    QPointer<BalloonTipWnd> balloon_;
};
