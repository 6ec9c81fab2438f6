/*
 * Behaviour shared by every panel control: creating its window, dispatching messages, talking to
 * the parent window and running its own queries. OnMessage splits traffic three ways. WM_SOCKETRET
 * replies go to OnOwnReply once stale ones are dropped, WM_SENDTOWND goes to OnSendToWnd, and
 * WM_DATACHANGE handles show, hide, enable and disable itself and passes other codes to
 * OnDataChange. Each kind of own query carries a per-kind ticket in the upper part of its reply
 * kind, and ownTickets_ holds the latest one. That lets OnMessage deliver only the latest reply of
 * a kind.
 */
#include "controls/runtime_control.h"

#include "controls/message_queue.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"

#include "core/get_data.h"
#include "core/log_font.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "platform/control_id.h"
#include "platform/window_registry.h"

#include <QPalette>
#include <QWidget>

#include <climits>

RuntimeControl::RuntimeControl(QWidget *self, int kind)
    : platform::MessageTarget(self)
    , self_(self)
    , kind_(kind)
{
}

RuntimeControl::~RuntimeControl() = default;

QString RuntimeControl::GetRuntimeClassName() const
{
    return ControlClassName(kind_);
}

bool RuntimeControl::CreateRuntimeWindow(const QRect &rect, QWidget *parent, int id)
{
    // Without a parent nothing is changed: the widget gets no id and stays hidden.
    if (!parent)
        return false;
    if (self_->parentWidget() != parent)
        self_->setParent(parent);
    platform::setControlId(self_, id);
    self_->setGeometry(rect);
    self_->show();
    // OnCreated runs last, so a class's steps see the final parent, id and geometry.
    OnCreated();
    return true;
}

LRESULT RuntimeControl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SOCKETRET) {
        const auto *reply = reinterpret_cast<const CGetData *>(lParam);
        if (!reply)
            return 0;
        // For example, kind 3 sent with ticket 2 comes back as 3 + 2*256 = 515. That gives 515 %
        // 256 = 3 and 515 / 256 = 2, so if a later query has since raised ticket 3 to 3 the reply
        // is dropped.
        int kind = int(wParam);
        // Only a kind the control sent own queries of: other requests (a file's
        // upload) number their replies in the higher bits in their own way.
        if (kind >= kOwnQueryStep && ownTickets_.contains(kind % kOwnQueryStep)) {
            // A reply to an own query a later one of its kind superseded.
            if (ownTickets_.value(kind % kOwnQueryStep) != kind / kOwnQueryStep)
                return 0;
            kind %= kOwnQueryStep;
        }
        // A reply whose login expired is warned about here and goes no further.
        if (!WarnIfTokenExpired(self_, *reply))
            OnOwnReply(kind, *reply);
        return 0;
    }
    if (msg != WM_DATACHANGE && msg != WM_SENDTOWND)
        return platform::MessageTarget::OnMessage(msg, wParam, lParam);
    const int code = int(wParam);
    ControlCommandRecord *record = CommandRecordOf(lParam);
    // Both message kinds need a record; a null one answers 0 instead of reaching the handlers.
    if (msg == WM_SENDTOWND)
        return record ? OnSendToWnd(code, *record) : 0;
    switch (code) {
    case CMD_SHOW:
        self_->show();
        return 1;
    case CMD_HIDE:
        self_->hide();
        return 1;
    case CMD_ENABLE:
        self_->setEnabled(true);
        return 1;
    case CMD_DISABLE:
        self_->setEnabled(false);
        return 1;
    default:
        return record ? OnDataChange(code, *record) : 0;
    }
}

LRESULT RuntimeControl::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_SET_VALUE:
        SetValue(record.value);
        return 1;
    case CMD_GET_VALUE:
        record.value = Value();
        return 1;
    default:
        return 0;
    }
}

LRESULT RuntimeControl::OnSendToWnd(int, ControlCommandRecord &)
{
    return 0;
}

QWidget *RuntimeControl::MessageParent() const
{
    QWidget *parent = self_->parentWidget();
    // Climbs past ancestors that have no native handle until one has one.
    while (parent && !platform::hwndOf(parent))
        parent = parent->parentWidget();
    return parent;
}

LRESULT RuntimeControl::SendParentCommand(int code, ControlCommandRecord &record) const
{
    QWidget *parent = MessageParent();
    if (!parent)
        return 0;
    // The sender, unless the record already names one: a group box knows by it
    // that the command comes from inside and is not meant for the group itself.
    if (!record.param)
        record.param = self_;
    return SendDataChange(parent, code, &record);
}

LRESULT RuntimeControl::SendParentToWnd(int code, ControlCommandRecord &record) const
{
    QWidget *parent = MessageParent();
    return parent ? SendToWnd(parent, code, &record) : 0;
}

LRESULT RuntimeControl::SendMessageToReceiver(int code, ControlCommandRecord &record) const
{
    return SendConfiguredMessage(MessageParent(), code, record, self_);
}

std::optional<HeldValue> RuntimeControl::AskPanelValue(const QString &name) const
{
    ControlCommandRecord record;
    record.target = name;
    SendParentToWnd(CMD_GET_VALUE, record);
    return AnsweredValue(record);
}

void RuntimeControl::RunMessages(const QString &messageQueue)
{
    RunMessageQueue(messageQueue, self_);
}

void RuntimeControl::SubmitOwnQuery(int kind, const QString &sql, bool identityFilled, bool adds)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    request.IdentityFilled = identityFilled;
    // With `adds`, an existing ticket is reused so earlier replies of the kind still pass the
    // check; 0 means the kind has no ticket yet.
    int ticket = ownTickets_.value(kind);
    if (!adds || ticket == 0)
        ticket = NextOwnTicket(kind);
    SubmitRequestEx(kind + ticket * kOwnQueryStep, hwnd(), request);
}

void RuntimeControl::DropOwnReplies(int kind)
{
    // The ticket rises with nothing sent, so every reply of the kind still out fails the check in
    // OnMessage.
    NextOwnTicket(kind);
}

int RuntimeControl::NextOwnTicket(int kind)
{
    int &ticket = ownTickets_[kind];
    // Tickets run from 1 to INT_MAX/256 - 1 and then wrap to 1, so ticket*256 plus any kind below
    // 256 stays within int. A ticket is never 0.
    ticket = ticket % (INT_MAX / kOwnQueryStep - 1) + 1;
    return ticket;
}

void RuntimeControl::OnOwnReply(int, const CGetData &) {}

QStringList RuntimeControl::FirstColumnValues(const QString &resultXml)
{
    QStringList values;
    ReadFirstColumnValues(resultXml, &values);
    return values;
}

void RuntimeControl::ApplyFont(const CLogFont &font)
{
    self_->setFont(font.ToQFont());
    QPalette palette = self_->palette();
    // Only the active and inactive groups get the colour; disabled text keeps the palette's own.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, font.Color());
        palette.setColor(QPalette::Inactive, role, font.Color());
    }
    self_->setPalette(palette);
}

bool TakesEnterAndTab(int kind)
{
    return kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN || kind == CONTROL_DATETIME;
}

int ControlTabIndex(const QWidget *control)
{
    // Any widget may be passed; one that is not a RuntimeControl, or whose kind takes no
    // Enter/Tab, gets -1.
    const auto *runtime = dynamic_cast<const RuntimeControl *>(control);
    if (!runtime || !TakesEnterAndTab(runtime->Kind()))
        return -1;
    return runtime->TabIndex();
}
