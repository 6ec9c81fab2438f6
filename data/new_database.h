#pragma once

#include <QString>

class CADOConnection;

// Creates the design tables with their first rows on an open connection to an
// empty database, in one transaction: all of it or nothing.
bool CreateSystemTables(CADOConnection &connection);

// Creates a new system database: an SQLite file at `path` (an existing file is
// replaced) holding the design tables. On failure no file is left behind and
// *errorText says why.
bool CreateSystemDatabaseFile(const QString &path, QString *errorText);

// The connection string of an SQLite system database file, as "Data.dlk" holds it.
QString FileConnectionString(const QString &path);
