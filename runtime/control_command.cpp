#include "runtime/control_command.h"

#include "core/registered_messages.h"
#include "platform/window_message.h"

LRESULT SendDataChange(const QObject *receiver, int code, ControlCommandRecord *record)
{
    return platform::SendMessage(receiver, WM_DATACHANGE, WPARAM(code), LPARAM(record));
}

LRESULT SendToWnd(const QObject *container, int code, ControlCommandRecord *record)
{
    return platform::SendMessage(container, WM_SENDTOWND, WPARAM(code), LPARAM(record));
}

std::optional<QString> AskNamedValue(const QObject *container, const QString &name)
{
    ControlCommandRecord record;
    record.target = name;
    SendToWnd(container, CMD_GET_VALUE, &record);
    return record.delivered ? std::optional<QString>(record.value) : std::nullopt;
}
