/*
 * Registers a runner with the controls layer that shows CAdvanceFilter modally over a given field
 * list. It returns false on cancel, and on IDOK it writes out the composed condition.
 */
#include "grid/advance_filter_door.h"

#include "controls/advanced_filter_door.h"
#include "grid/advance_filter.h"

#include "platform/message_box.h"

void ConnectAdvanceFilterDoor()
{
    SetAdvancedFilterRunner([](QWidget *owner, const QString &fieldListXml, QString *condition) {
        CAdvanceFilter dialog(owner);
        dialog.FieldListXml = fieldListXml;
        if (dialog.DoModal() != platform::IDOK)
            return false;
        *condition = dialog.ConditionText;
        return true;
    });
}
