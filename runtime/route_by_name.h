#pragma once

#include "rights/key_value_item.h"

#include "platform/window_types.h"

#include <QString>

struct ControlCommandRecord;

// "Grid0:人员姓名" addresses part 人员姓名 of Grid0: the target is split at its first
// ":" when one stands after the first character; otherwise the record is left as
// the sender filled it.
void SplitCommandTarget(ControlCommandRecord &record);

// What handing a command on by name came to.
enum class Delivery {
    NoSuchName, // no entry bears the name
    Gone,       // the first entry of the name has lost its control: nothing sent
    Sent,       // the control got it; its answer is in *answer
};

// Hands the command to the first control of `list` that bears the record's target
// as WM_DATACHANGE, setting the delivered flag. The first entry of the name
// decides, also when its control is gone: later namesakes are never reached.
Delivery DeliverToFirstNamed(const KeyValueArray &list, int code, ControlCommandRecord &record, LRESULT *answer);

// The value (code 31) of the first control of `list` that bears the name of
// `target`: a name, ":" and a part asks that part of it, a bare name asks with the
// name as part, as the panel asks its controls. Empty when no control bears the
// name or the first of it is gone.
QString AskFirstNamedValue(const KeyValueArray &list, const QString &target);
