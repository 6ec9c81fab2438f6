#pragma once

#include <QString>

// Paths may be stored with backslashes; they are used with '/'.

// True when the file can be opened for reading; false for an empty path.
bool FileExists(const QString &path);

// True when the path names an existing directory (a plain file is not one).
bool DirectoryExists(const QString &path);

// True when the path is a directory already or was created now (one level).
bool EnsureDirectory(const QString &path);
