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
    // The control of a tab index: the first of the walk, or the last for the index 0
    // the focus wraps to. `any` tells whether some control holds the index at all.
    struct Found {
        QWidget *control = nullptr;
        bool any = false;
    };
    const auto find = [this](int wanted, bool lastWins) {
        Found found;
        for (const KeyValueItem &item : TopControls) {
            QWidget *control = item.Value.data();
            if (!control || !TakesEnterOrTab(GetControlTypeCode(control)))
                continue;
            const QVariant index = control->property(TabIndexProperty);
            if (!index.isValid() || index.toInt() != wanted)
                continue;
            found.any = true;
            // A control that cannot take the focus (hidden or locked by the group's
            // rights) is passed over: else the focus would stay where it is and the
            // key would never get past it.
            if (!control->isEnabled() || !control->isVisibleTo(ControlParent()))
                continue;
            if (!found.control || lastWins)
                found.control = control;
        }
        return found;
    };
    bool wrapped = false;
    for (int wanted = DecimalTextValue(value) + 1;; ++wanted) {
        const Found found = find(wanted, wrapped && wanted == 0);
        if (found.control) {
            found.control->setFocus(Qt::TabFocusReason);
            return wrapped ? 1 : 0;
        }
        if (found.any)
            continue;
        // Past the last index: round to index 0, once.
        if (wrapped)
            return 1;
        wrapped = true;
        wanted = -1;
    }
}
