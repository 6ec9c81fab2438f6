#pragma once

#include <QKeyCombination>

namespace platform {

// The key that a stored Windows virtual-key code (VK_F2, 'A', VK_NUMPAD1 ...) names,
// with the keypad modifier for the keys of the number pad. An empty combination
// (Qt::Key(0)) for codes that name no key here (mouse buttons, IME keys, modifiers).
QKeyCombination qtKeyForVirtualKey(int virtualKey);

} // namespace platform
