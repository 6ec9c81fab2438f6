#pragma once

#include <QString>

namespace platform {

// The folder every file path of the system is built from: VESK_HOME when set,
// else the executable's folder. No trailing separator.
QString programFolder();

// Points the program folder elsewhere (tests, installed copies); empty restores the default.
// Returns the folder set before (empty when there was none), for putting it back.
QString setProgramFolder(const QString &folder);

// Joins a stored relative path ("Res\\Splash.jpg") onto the program folder with '/'.
// Absolute stored paths ("C:\\x" or "/x") are only converted.
QString programPath(const QString &storedRelative);

// Turns the backslashes of a stored path into '/'.
QString toDiskPath(const QString &storedPath);

} // namespace platform
