#include "runtime/panel_host.h"

#include "runtime/control_command.h"

#include <QWidget>

// Controls never call each other: a command for a named window comes to the host,
// which hands it on as WM_DATACHANGE with the same code and record.
LRESULT PanelHost::OnSendToWnd(int code, ControlCommandRecord *record)
{
    if (!record)
        return 0;
    // "Grid0:人员姓名" addresses column 人员姓名 of Grid0; a leading ":" splits nothing.
    const qsizetype colon = record->target.indexOf(u':');
    if (colon > 0) {
        record->part = record->target.mid(colon + 1);
        record->target.truncate(colon);
    }

    LRESULT result = 0;
    if (record->target == Name) {
        record->delivered = 1;
        result = SendDataChange(window_, code, record);
    }
    // The first control of the name decides, also when it is gone: later namesakes
    // are never reached.
    for (const KeyValueItem &item : Controls) {
        if (item.Name != record->target)
            continue;
        if (QWidget *control = item.Value.data()) {
            record->delivered = 1;
            result = SendDataChange(control, code, record);
        }
        break;
    }
    return result;
}
