#pragma once

#include <QDate>
#include <QString>

class CDbHolder;
class QWidget;

// Backups of the client's own database, kept in the program's "BackUp" folder under
// "year-month-day" names (".dbf" for the file engine, ".bak" for the server), or in
// any file the user picks. The file engine's database is copied with SQLite's
// online backup while it stays open; the server's with pg_dump and pg_restore.
// Every operation tells its outcome in a message box. A failed backup changes no
// existing file; a failed restore leaves the database as it was and the main
// connection open on it.

QString BackupFolder();
// "%d-%d-%d.dbf" (kind 0) or "%d-%d-%d.bak" (kind 1) of the date, without leading zeros.
QString BackupFileName(int databaseKind, const QDate &date);

// The file of the main connection's SQLite database; empty for another engine.
QString CurrentDatabaseFile(const CDbHolder &holder);
// The name of the main connection's server database; empty on any failure.
QString GetCurrentDatabaseName(CDbHolder &holder);

// An empty target means today's name in the "BackUp" folder. True when written.
bool BackupJetDatabase(QWidget *parent, CDbHolder &holder, const QString &target);
bool BackupSqlDatabase(QWidget *parent, CDbHolder &holder, const QString &target);

// Writes the backup into the database (SQLite's backup into the file the
// connection file names, which other connections may hold; the server's restore
// for the server database) and opens the main connection on it again.
bool RestoreJetDatabase(QWidget *parent, CDbHolder &holder, const QString &backup);
bool RestoreSqlDatabase(QWidget *parent, CDbHolder &holder, const QString &backup);
