/*
 * Routes command records to named controls: SplitCommandTarget splits a "name:part" target, and
 * the other two functions hand the record to the first list entry bearing that name, the first to
 * deliver a command, the second to ask for a value.
 */
#include "runtime/route_by_name.h"

#include "runtime/control_command.h"

void SplitCommandTarget(ControlCommandRecord &record)
{
    const qsizetype colon = record.target.indexOf(u':');
    // colon > 0 keeps a target that starts with ":" whole; "Grid0:Col" gives target "Grid0", part
    // "Col".
    if (colon > 0) {
        record.part = record.target.mid(colon + 1);
        record.target.truncate(colon);
    }
}

Delivery DeliverToFirstNamed(const KeyValueArray &list, int code, ControlCommandRecord &record, LRESULT *answer)
{
    for (const KeyValueItem &item : list) {
        if (item.Name != record.target)
            continue;
        QWidget *control = item.Value.data();
        if (!control)
            return Delivery::Gone;
        record.delivered = 1;
        *answer = SendDataChange(control, code, &record);
        return Delivery::Sent;
    }
    return Delivery::NoSuchName;
}

QString AskFirstNamedValue(const KeyValueArray &list, const QString &target)
{
    ControlCommandRecord record;
    record.target = target;
    SplitCommandTarget(record);
    // An unchanged target means no part was split off, so the bare name serves as the part.
    if (record.target == target)
        record.part = target;
    for (const KeyValueItem &item : list) {
        if (item.Name != record.target)
            continue;
        QWidget *control = item.Value.data();
        if (!control)
            return QString();
        SendDataChange(control, CMD_GET_VALUE, &record);
        // The answer is read from record.value, not from the send's return value.
        return record.value;
    }
    return QString();
}
