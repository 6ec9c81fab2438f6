#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/route_by_name.h"

// Controls never call each other: a command for a named window comes to the host,
// which hands it on as WM_DATACHANGE with the same code and record. The answer is
// that of the last window that got it: a control named like the panel answers
// after the host.
LRESULT PanelHost::OnSendToWnd(int code, ControlCommandRecord *record)
{
    if (!record)
        return 0;
    SplitCommandTarget(*record);

    LRESULT result = 0;
    if (record->target == Name) {
        record->delivered = 1;
        result = SendDataChange(window_, code, record);
    }
    DeliverToFirstNamed(Controls, code, *record, &result);
    // A value asked of a control of the record is answered as the record holds
    // it; a grid column's ("Grid0:列") is the grid's own.
    if (code == CMD_GET_VALUE && record->delivered && record->part.isEmpty())
        record->held = HeldAsShown(record->target, record->value);
    return result;
}
