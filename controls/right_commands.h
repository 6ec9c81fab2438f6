#pragma once

#include "runtime/control_command.h"

#include "rights/key_value_item.h"

// Codes 46, 47 and 48 set a control's read-only, no-add and no-delete flag to 1;
// true when the code was one of them.
inline bool TakeRightCommand(int code, int &readOnly, int &noAdd, int &noDelete)
{
    switch (code) {
    case CMD_SET_READ_ONLY:
        readOnly = 1;
        return true;
    case CMD_SET_NO_ADD:
        noAdd = 1;
        return true;
    case CMD_SET_NO_DELETE:
        noDelete = 1;
        return true;
    default:
        return false;
    }
}

// Passes a rights command on to each control a container holds (a group box's, a
// tab page's), each addressed by its own name.
inline void PassRightCommand(const KeyValueArray &controls, int code)
{
    for (const KeyValueItem &item : controls) {
        ControlCommandRecord record;
        record.target = item.Name;
        SendDataChange(item.Value.data(), code, &record);
    }
}
