#pragma once

#include <QString>

class QWidget;

namespace platform {

// The text a window shows as its own, as Windows gives it for the window: what an
// edit field, a date field, a drop-down or a rich edit holds, the caption of a
// button, a label or a group frame, else the window's title. Empty for none.
QString GetWindowText(const QWidget *window);

} // namespace platform
