/*
 * Walks up from the widget's parent and returns the first ancestor with a native window handle, or
 * 0.
 */
#include "shell/message_parent.h"

#include "platform/window_registry.h"

#include <QWidget>

HWND MessageParent(const QWidget *widget)
{
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const HWND hwnd = platform::hwndOf(w))
            return hwnd;
    }
    return 0;
}
