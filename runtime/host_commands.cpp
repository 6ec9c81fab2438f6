#include "runtime/panel_host.h"

#include "runtime/control_command.h"

// The commands addressed to the panel as a whole. The record commands (add, delete,
// save, print, open, formulas and the rest) answer 0 until they exist.
LRESULT PanelHost::OnDataChange(int code, ControlCommandRecord *record)
{
    switch (code) {
    case CMD_OK:
        return OnOkCommand();
    case CMD_CANCEL:
        return OnCancelCommand();
    case CMD_CLOSE:
        return OnCloseCommand();
    case CMD_RELOAD:
        RequestData(false);
        return 1;
    case CMD_SET_VALUE:
        return record ? SetValuesFromDocument(record->value) : 0;
    case CMD_GET_VALUE:
        if (!record)
            return 0;
        record->value = GetControlValue(record->target);
        return 1;
    case CMD_ENTER_OR_TAB:
        return record ? FocusNextByTabIndex(record->value) : 0;
    case CMD_SET_READ_ONLY:
    case CMD_SET_NO_ADD:
    case CMD_SET_NO_DELETE:
        // A tab form keeps the rights it was opened with.
        if (!IsDialog())
            return 0;
        (code == CMD_SET_READ_ONLY ? ROnly : code == CMD_SET_NO_ADD ? NoAdd : NoDelete) = 1;
        return 1;
    default:
        return 0;
    }
}
