/*
 * Sends control commands as synchronous window messages that carry a ControlCommandRecord.
 * SendDataChange goes to the window that is to act, and SendToWnd goes to a container that
 * delivers by name. AskNamedValue and AnsweredValue read a code 31 answer back out of the record.
 * SendConfiguredMessage also warns, once per receiver name, when nobody took the message.
 */
#include "runtime/control_command.h"

#include "runtime/panel_host.h"

#include "core/registered_messages.h"
#include "platform/message_box.h"
#include "platform/window_message.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

LRESULT SendDataChange(const QObject *receiver, int code, ControlCommandRecord *record)
{
    // The record's address travels as LPARAM and is valid only during this synchronous send.
    return platform::SendMessage(receiver, WM_DATACHANGE, WPARAM(code), LPARAM(record));
}

LRESULT SendToWnd(const QObject *container, int code, ControlCommandRecord *record)
{
    return platform::SendMessage(container, WM_SENDTOWND, WPARAM(code), LPARAM(record));
}

std::optional<HeldValue> AskNamedValue(const QObject *container, const QString &name)
{
    ControlCommandRecord record;
    record.target = name;
    // The send's return value is not used; the record's delivered flag and fields decide the
    // answer.
    SendToWnd(container, CMD_GET_VALUE, &record);
    return AnsweredValue(record);
}

std::optional<HeldValue> AnsweredValue(const ControlCommandRecord &record)
{
    if (!record.delivered)
        return std::nullopt;
    // held is taken over value when the answering panel filled it. A delivered record without held
    // gives the control's text.
    return record.held ? *record.held : HeldValue(record.value);
}

namespace {

// The window a configured message's notices are kept for: the panel host the
// sender stands in, else the sender's window.
QWidget *PanelWindowOf(QWidget *sender)
{
    for (QWidget *widget = sender; widget; widget = widget->parentWidget())
        if (auto *host = dynamic_cast<PanelHost *>(widget))
            return host->HostWindow();
    return sender ? sender->window() : nullptr;
}

} // namespace

LRESULT SendConfiguredMessage(const QObject *container, int code, ControlCommandRecord &record, QWidget *sender)
{
    const QString target = record.target;
    // Without a container nothing is sent, delivered stays 0, and the warning path runs.
    const LRESULT result = container ? SendToWnd(container, code, &record) : 0;
    QWidget *panel = PanelWindowOf(sender);
    if (record.delivered || !panel)
        return result;
    // "Grid0:人员姓名" is addressed to Grid0.
    const qsizetype colon = target.indexOf(u':');
    // A colon at position 0 is not a split, so ":x" stays ":x" as the receiver name.
    const QString receiver = colon > 0 ? target.left(colon) : target;
    static const char *const kSaid = "vesk_unreached_receivers";
    // Names already reported are kept as a property of the panel window, so each name is reported
    // once for as long as that window lives.
    QStringList said = panel->property(kSaid).toStringList();
    if (said.contains(receiver))
        return result;
    said << receiver;
    panel->setProperty(kSaid, said);
    platform::messageBox(sender ? sender->window() : panel,
                         QStringLiteral("消息没有送达:本窗口中没有名为\"%1\"的控件").arg(receiver),
                         QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
    return result;
}
