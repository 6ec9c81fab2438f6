#pragma once

#include "core/held_value.h"
#include "runtime/runtime_class.h"

#include "platform/message_target.h"

#include <QRect>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class CDlgFile;
class CGetData;
class CLogFont;
class QWidget;
struct ControlCommandRecord;

// What every control of a running panel shares, whatever Qt widget it is made
// from. A control class derives from its Qt widget first and from this second,
// and passes itself:
//
//     class CEditCh : public QLineEdit, public RuntimeControl {
//     public:
//         explicit CEditCh(QWidget *parent) : QLineEdit(parent), RuntimeControl(this, CONTROL_EDIT) {}
//     };
//
// The factory constructs the control, lets it read its design slots (ReadDesign),
// then creates its window (CreateRuntimeWindow). From then on the panel reaches
// it only through WM_DATACHANGE, and it reaches the panel only through its
// parent window (WM_DATACHANGE and WM_SENDTOWND), never another control directly.
//
// Its value is text: Value and SetValue are the one value interface that set value
// (22) and get value (31) use; each class says what the text means.
class RuntimeControl : public platform::MessageTarget, public RuntimeClass {
public:
    RuntimeControl(QWidget *self, int kind);
    ~RuntimeControl() override;

    QWidget *Window() const { return self_; }
    int Kind() const { return kind_; }
    QString GetRuntimeClassName() const override;

    // The control's name (design slot S0): the key the host registers it under
    // and the target that commands address.
    const QString &ControlName() const { return name_; }
    void SetControlName(const QString &name) { name_ = name; }

    // Copies the design slots the factory hands this kind into the members.
    virtual void ReadDesign(const CDlgFile &record) = 0;

    // Gives the window its id, puts it into `parent` at `rect` (already placed and
    // scaled) and shows it; then the class's own steps. False, with nothing else
    // done, when there is no parent to create it in.
    bool CreateRuntimeWindow(const QRect &rect, QWidget *parent, int id);

    virtual QString Value() const = 0;
    virtual void SetValue(const QString &value) = 0;

    // The control's place in the Enter/Tab order of its page or panel; -1 for
    // controls that take no part.
    virtual int TabIndex() const { return -1; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The class's steps after its window exists.
    virtual void OnCreated() {}
    // WM_DATACHANGE codes beyond show, hide, enable and disable (10 to 13, which
    // every control answers 1). The default answers set value (22) and get value
    // (31) through the value interface; every other code 0.
    virtual LRESULT OnDataChange(int code, ControlCommandRecord &record);
    // WM_SENDTOWND: a container delivers the command to one of its controls; the
    // other controls answer 0.
    virtual LRESULT OnSendToWnd(int code, ControlCommandRecord &record);

    // The window the control's messages go to: its parent, or, when the parent
    // is a plain canvas (the tab form's), the nearest window above it that takes
    // messages. Null when there is none.
    QWidget *MessageParent() const;
    // A command to the parent itself (WM_DATACHANGE), and a command the parent is
    // to deliver by name (WM_SENDTOWND); 0 when there is no parent to ask.
    LRESULT SendParentCommand(int code, ControlCommandRecord &record) const;
    LRESULT SendParentToWnd(int code, ControlCommandRecord &record) const;
    // A configured message of the control to its receiver by name
    // (SendConfiguredMessage): one that nothing took is said.
    LRESULT SendMessageToReceiver(int code, ControlCommandRecord &record) const;
    // The value of a control of the panel, asked of the parent with code 31, as
    // the panel holds it (AskNamedValue); none when nobody answered.
    std::optional<HeldValue> AskPanelValue(const QString &name) const;
    // Fills the "?" parameters of a query of the control's own with the values of
    // the panel's controls, asked for through the parent (FillQueryParams); false
    // when the query is not to be run.
    bool FillParamsFromPanel(QString &sql, bool emptyAbandons = false) const;
    // Runs the control's configured messages with the control as their sender.
    void RunMessages(const QString &messageQueue);

    // A query the control runs itself (request command 2), answered later as
    // WM_SOCKETRET with `kind`, which the control chooses to tell its requests
    // apart. On the own database the answer arrives before this returns. With
    // `identityFilled` the login's words were filled with the values already
    // (CSendData::IdentityFilled).
    // A query of a kind supersedes the queries of that kind still out (only the
    // reply to the latest comes to OnOwnReply), unless it adds to what they
    // bring (`adds`), as markers on a map do: then only DropOwnReplies drops them.
    // A kind of 256 or more the control's own requests use otherwise keeps out of
    // the lowest bytes of its own queries' kinds.
    void SubmitOwnQuery(int kind, const QString &sql, bool identityFilled = false, bool adds = false);
    // The control no longer wants what its queries of the kind still out answer
    // (it cleared what they would fill, or asks for something else).
    void DropOwnReplies(int kind);
    // The reply to one of the control's own requests, valid during the call; a
    // reply whose login expired has been told to the user and does not come here.
    // Each class takes rows only from a reply of status 1 and of a kind it asked for.
    virtual void OnOwnReply(int kind, const CGetData &reply);
    // The values of the first column of a result document, one per row.
    static QStringList FirstColumnValues(const QString &resultXml);
    // The font record's face, height and weight, and its text colour.
    void ApplyFont(const CLogFont &font);

private:
    // A reply kind of an own query: the kind plus a multiple of this, the
    // query's number among those of its kind.
    static constexpr int kOwnQueryStep = 256;
    int NextOwnTicket(int kind);

    QWidget *self_;
    int kind_;
    QString name_;
    QHash<int, int> ownTickets_; // the latest query's number, by kind
};

// Whether the kind walks by tab index on Enter and Tab: edit, rich edit, drop-down
// and date field.
bool TakesEnterAndTab(int kind);
// The place of a control in the Enter/Tab order of the window that holds it (a
// panel, a tab page, a group box); -1 for controls that take no part.
int ControlTabIndex(const QWidget *control);
