/*
 * Maps Windows virtual-key codes to Qt keys. Digits, letters, the number-pad digits and F1 to F24
 * are worked out from code ranges. The number-pad operators and then the named keys are searched
 * in their tables, and the keypad table is checked first so its keys carry Qt::KeypadModifier. A
 * code found nowhere gives Qt::Key(0).
 */
#include "platform/virtual_keys.h"

namespace platform {

namespace {

struct KeyEntry {
    int virtualKey;
    Qt::Key key;
};

// The named keys; letters, digits, the number pad and F1 to F24 are ranges below.
constexpr KeyEntry kNamedKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},        {0x0C, Qt::Key_Clear},
    {0x0D, Qt::Key_Return},    {0x13, Qt::Key_Pause},      {0x14, Qt::Key_CapsLock},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},      {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},        {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},         {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x29, Qt::Key_Select},     {0x2A, Qt::Key_Print},
    {0x2B, Qt::Key_Execute},   {0x2C, Qt::Key_Print},      {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},    {0x2F, Qt::Key_Help},       {0x5D, Qt::Key_Menu},
    {0x5F, Qt::Key_Sleep},     {0x90, Qt::Key_NumLock},    {0x91, Qt::Key_ScrollLock},
    {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},      {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},     {0xBE, Qt::Key_Period},     {0xBF, Qt::Key_Slash},
    {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash},
    {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

// The number-pad operators, kept apart from kNamedKeys so that they get the keypad modifier while
// sharing Qt keys with the main keyboard (Key_Minus, Key_Period, ...).
constexpr KeyEntry kKeypadKeys[] = {
    {0x6A, Qt::Key_Asterisk}, {0x6B, Qt::Key_Plus},  {0x6C, Qt::Key_Comma},
    {0x6D, Qt::Key_Minus},    {0x6E, Qt::Key_Period}, {0x6F, Qt::Key_Slash},
};

} // namespace

QKeyCombination qtKeyForVirtualKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QKeyCombination(Qt::Key(vk)); // Qt's codes for them are their ASCII codes
    // Number-pad digits: 0x63 gives Qt::Key_3 with the keypad modifier.
    if (vk >= 0x60 && vk <= 0x69)
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + (vk - 0x60)));
    // 24 consecutive codes, matching Qt's consecutive F-keys: 0x71 gives Key_F2, and 0x87 gives
    // Key_F24.
    if (vk >= 0x70 && vk <= 0x87)
        return QKeyCombination(Qt::Key(Qt::Key_F1 + (vk - 0x70)));
    for (const KeyEntry &entry : kKeypadKeys) {
        if (entry.virtualKey == vk)
            return QKeyCombination(Qt::KeypadModifier, entry.key);
    }
    for (const KeyEntry &entry : kNamedKeys) {
        if (entry.virtualKey == vk)
            return QKeyCombination(entry.key);
    }
    return QKeyCombination(Qt::Key(0));
}

} // namespace platform
