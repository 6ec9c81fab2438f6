#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/tab_order_walk.h"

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
    const auto indexOf = [](const QWidget *control) {
        if (!TakesEnterOrTab(GetControlTypeCode(control)))
            return -1;
        const QVariant index = control->property(TabIndexProperty);
        return index.isValid() ? index.toInt() : -1;
    };
    return ::FocusNextByTabIndex(TopControls, value, indexOf, ControlParent());
}
