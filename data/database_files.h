#pragma once

#include <QString>

class QWidget;

// The "SQL" folder of the program: the database shipped with a server install, as a
// dump of PostgreSQL's custom format in the one ".mdf" file there.
QString ShippedDatabaseFolder();

// Files of the folder (no folders) whose text after the last "." equals the
// extension, letter case ignored; an empty extension counts every file.
int CountFilesWithExtension(const QString &folder, const QString &extension);
// The full path of the first such file in name order, or an empty text.
QString FindFileWithExtension(const QString &folder, const QString &extension);

// The database name a shipped file gives: the file name cut before its first "_"
// when that is not its first character, else before its first "." (a name without
// "." gives an empty name).
QString DatabaseNameFromFile(const QString &fileName);

// The one ".mdf" dump of the "SQL" folder and the database name it gives; 0 with
// the problem text when the folder is missing or holds none or more than one.
struct ShippedDatabase {
    QString DataFile;
    QString Name;
};
int FindDatabaseFiles(QWidget *parent, ShippedDatabase *found, QString *problem);

// Tells the problem, then opens the "SQL" folder for the user.
void ShowAttachProblem(QWidget *parent, const QString &text);
