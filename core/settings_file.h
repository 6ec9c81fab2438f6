#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Keys of the settings file, by default "system.ini" in the program folder
// (an empty file name); the program's keys live in section "BaseSet".

// The key's whole value, empty for a missing file, section or key.
QString ReadIniString(const QString &section, const QString &key, const QString &file = QString());

// Writes the key in place, the file whole or not at all; false when the file
// could not be written (it is then as it was).
bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file = QString());

// Writes each key in turn; false when any could not be written (the others are
// written all the same).
bool WriteIniStrings(const QString &section, const QList<QPair<QString, QString>> &keys,
                     const QString &file = QString());

// What the user is told when settings could not all be written.
QString SettingsNotWrittenText(const QString &file = QString());

// Why the settings file's keys all read as missing although it is there (it is
// far too large for one); empty when it is read.
QString SettingsFileProblem(const QString &file = QString());
