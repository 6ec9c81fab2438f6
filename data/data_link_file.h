#pragma once

#include <QByteArray>
#include <QString>

// "Data.dlk": three lines in code page 936, "[oledb]", "; Everything after this
// line is an OLE DB initstring" and the connection string, the first two ended by
// CR LF, the third by nothing. A file saved by Windows as a data link (UTF-16
// with a byte-order mark) or by an editor (UTF-8) reads as well.

// The program folder's connection file.
QString DataLinkFilePath();

// The connection string on the third line of a file's bytes; empty for fewer lines.
QString DataLinkString(const QByteArray &content);
// The same of a file; false when the file cannot be read, or is too large for a
// connection file (then with `problem` saying so).
bool ReadDataLinkFile(const QString &path, QString *connectionString, QString *problem = nullptr);

// Creates or truncates the file with the string as its third line, in code page
// 936, or in UTF-8 with a byte-order mark when the string holds a character code
// page 936 lacks. A string that
// holds a password leaves the file readable by its owner only. False (and nothing
// reported) when it cannot be written.
bool WriteDataLinkString(const QString &path, const QString &connectionString);

// Writes the program folder's file for a login (LoginConnectionString).
bool WriteDataLinkFile(int loginKind, const QString &user, const QString &password, const QString &server,
                       const QString &database);
