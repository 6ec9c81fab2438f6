#pragma once

#include <QString>

namespace platform {

// Qt's own dialogs and buttons (files, printing, colours, fonts, "OK" and
// "Cancel") speak Chinese as the rest of the program: Qt's "qtbase_zh_CN"
// translation from `folder` (Qt's translations folder when empty) is installed
// in the application, and Qt writes dates and sizes as in China. False, and no
// translation installed, when it is not there: the dialogs then stay in English.
bool installQtTranslations(const QString &folder = QString());

} // namespace platform
