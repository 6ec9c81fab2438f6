#include "runtime/tab_order_walk.h"

#include "core/decimal_text.h"

#include <QWidget>

LRESULT FocusNextByTabIndex(const KeyValueArray &controls, const QString &current, const TabIndexOf &indexOf,
                            const QWidget *window)
{
    // The control of a tab index: the first of the walk, or the last for the index 0
    // the focus wraps to. `any` tells whether some control holds the index at all.
    struct Found {
        QWidget *control = nullptr;
        bool any = false;
    };
    const auto find = [&](int wanted, bool lastWins) {
        Found found;
        for (const KeyValueItem &item : controls) {
            QWidget *control = item.Value.data();
            if (!control || indexOf(control) != wanted)
                continue;
            found.any = true;
            if (!control->isEnabled() || !control->isVisibleTo(window))
                continue;
            if (!found.control || lastWins)
                found.control = control;
        }
        return found;
    };
    bool wrapped = false;
    for (int wanted = DecimalTextValue(current) + 1;; ++wanted) {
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
