#include "runtime/panel_host.h"

#include "runtime/control_command.h"

#include "platform/virtual_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

// A button's hot key is a shortcut of the panel's own window, never a grab of the
// whole desktop: it acts while the panel's window is the active one, and another
// panel may use the same key at the same time.
void PanelHost::RegisterHotKey(QWidget *button, int key)
{
    HotKeys.append(HotKeyEntry{button, key});
    if (shortcuts_.count(key))
        return; // the first button listed under the key is the one pressed
    const QKeyCombination combination = platform::qtKeyForVirtualKey(key);
    if (combination.key() == Qt::Key(0) || !window_)
        return;
    auto *shortcut = new QShortcut(QKeySequence(combination), window_);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window_, [this, key] { OnHotKey(key); });
    shortcuts_[key] = shortcut;
}

LRESULT PanelHost::OnHotKey(int key)
{
    PressHotKey(key);
    return 1;
}

bool PanelHost::PressHotKey(int key)
{
    for (const HotKeyEntry &entry : HotKeys) {
        if (entry.Key != key)
            continue;
        ControlCommandRecord record;
        if (SendDataChange(entry.Button.data(), CMD_PRESS, &record))
            return true;
    }
    return false;
}
