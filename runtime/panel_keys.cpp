#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"

#include "core/decimal_text.h"

#include <QVariant>
#include <QWidget>

namespace {

// The kinds that take Enter and Tab themselves and have a tab index: edit, rich
// edit, drop-down and date field.
bool TakesEnterOrTab(int kind)
{
    return kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN || kind == CONTROL_DATETIME;
}

} // namespace

bool PanelHost::SendEnterOrTab(QWidget *focus)
{
    // The focus may sit in the inner edit of a drop-down or a date field.
    QWidget *control = focus;
    int kind = GetControlTypeCode(control);
    if (kind < 0 && control) {
        control = control->parentWidget();
        kind = GetControlTypeCode(control);
    }
    if (!control || !TakesEnterOrTab(kind))
        return false;
    ControlCommandRecord record;
    SendDataChange(control, CMD_ENTER_OR_TAB, &record);
    return record.value == QLatin1String("1");
}

LRESULT PanelHost::FocusNextByTabIndex(const QString &value)
{
    const int wanted = DecimalTextValue(value) + 1;
    QWidget *first = nullptr; // the last control of index 0 in the walk
    for (const KeyValueItem &item : TopControls) {
        QWidget *control = item.Value.data();
        if (!control || !TakesEnterOrTab(GetControlTypeCode(control)))
            continue;
        const QVariant index = control->property(TabIndexProperty);
        if (!index.isValid())
            continue;
        if (index.toInt() == 0)
            first = control;
        if (index.toInt() == wanted) {
            control->setFocus(Qt::TabFocusReason);
            return 0;
        }
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    return 1;
}
