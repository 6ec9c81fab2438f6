#pragma once

#include <QString>

class CADOConnection;

// Creates the design tables with their first rows on an open connection to an
// empty database, in one transaction: all of it or nothing.
bool CreateSystemTables(CADOConnection &connection);

// Where a new system database failed: the empty file could not be made, or the
// design tables and their rows could not be written into it.
enum class NewDatabaseFailure { None, CreateFile, Script };

// Creates a new system database: an SQLite file at `path` holding the design
// tables. It is built beside `path` and takes its place (replacing an existing
// file) only once complete: on failure no new file is left behind, an existing
// file is as it was, and *errorText (and *failure) say why. An existing database
// that another connection holds is not replaced (CreateFile, saying so).
bool CreateSystemDatabaseFile(const QString &path, QString *errorText, NewDatabaseFailure *failure = nullptr);

// The connection string of an SQLite system database file, as "Data.dlk" holds it.
QString FileConnectionString(const QString &path);
