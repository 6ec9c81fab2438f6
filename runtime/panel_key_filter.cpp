/*
 * Shows a host each key pressed inside its window before the focused widget handles it, through an
 * event filter installed on the whole application when the filter is built. A key the host
 * consumes goes no further. The file also matches Qt key events against virtual-key codes: Tab and
 * Enter by their Qt variants, and other codes through the platform's key table.
 */
#include "runtime/panel_key_filter.h"

#include "runtime/panel_host.h"

#include "platform/virtual_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

PanelKeyFilter::PanelKeyFilter(PanelHost &host)
    : host_(host)
{
    // Without an application object no filter is installed, and the host never sees any keys.
    if (qApp)
        qApp->installEventFilter(this);
}

PanelKeyFilter::~PanelKeyFilter() = default;

bool PanelKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // A key not taken by its widget travels on to the parents; the host looks at it
    // once, where it starts.
    QWidget *focus = QApplication::focusWidget();
    if (widget != (focus ? focus : QApplication::activeWindow()))
        return false;
    QWidget *window = host_.HostWindow();
    // Keys pressed in another top-level window are left to that window.
    if (!window || (widget != window && !window->isAncestorOf(widget)))
        return false;
    return host_.PreTranslateKeyDown(*static_cast<QKeyEvent *>(event), widget);
}

bool IsVirtualKey(const QKeyEvent &event, int virtualKey)
{
    const int key = event.key();
    switch (virtualKey) {
    case VK_TAB_KEY:
        return key == Qt::Key_Tab || key == Qt::Key_Backtab;
    case VK_ENTER_KEY:
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    default: {
        const QKeyCombination named = platform::qtKeyForVirtualKey(virtualKey);
        // A code with no Qt key never matches, and the keypad flag must agree, so a keypad key and
        // the matching main-block key stay distinct.
        return named.key() != Qt::Key(0) && named.key() == Qt::Key(key)
               && (named.keyboardModifiers() & Qt::KeypadModifier) == (event.modifiers() & Qt::KeypadModifier);
    }
    }
}
