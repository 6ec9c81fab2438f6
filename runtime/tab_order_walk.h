#pragma once

#include "rights/key_value_item.h"

#include "platform/window_types.h"

#include <functional>

class QString;
class QWidget;

// A control's place in the Enter/Tab order of the window that holds it; -1 for a
// control that takes no part.
using TabIndexOf = std::function<int(const QWidget *control)>;

// Code 41 in a window that holds `controls` (a panel, a tab page, a group box):
// the focus goes to the control whose tab index follows `current` (decimal
// text), or round to the one of index 0 past the last. A control that cannot take
// the focus (hidden or disabled, as rights may leave it) is passed over, so the
// walk goes on to the index after it rather than staying where it is. 0 when the
// next control took the focus, 1 when the walk went round (or found none).
LRESULT FocusNextByTabIndex(const KeyValueArray &controls, const QString &current, const TabIndexOf &indexOf,
                            const QWidget *window);
