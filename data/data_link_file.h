#pragma once

#include <QString>

// "Data.dlk": three lines in code page 936, "[oledb]", "; Everything after this
// line is an OLE DB initstring" and the connection string, the first two ended by
// CR LF, the third by nothing.

// The program folder's connection file.
QString DataLinkFilePath();

// The connection string on the file's third line; empty for a file of fewer lines.
// False when the file cannot be read.
bool ReadDataLinkFile(const QString &path, QString *connectionString);

// Creates or truncates the file with the string as its third line. A string that
// holds a password leaves the file readable by its owner only. False (and nothing
// reported) when it cannot be written.
bool WriteDataLinkString(const QString &path, const QString &connectionString);

// Writes the program folder's file for a login (LoginConnectionString).
bool WriteDataLinkFile(int loginKind, const QString &user, const QString &password, const QString &server,
                       const QString &database);
