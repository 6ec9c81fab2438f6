#pragma once

#include <QString>

class CDbHolder;

// The dialect of the main connection: 0 the file engine (SQLite, reached by the
// Jet provider names), 1 the server engine (PostgreSQL, reached by the SQL Server
// provider names or "PostgreSQL"). Set after every open of the main connection.
int DatabaseKind();
void SetDatabaseKind(int kind);

// The kind a connection string names: 0 or 1 as above, -1 for an engine it
// does not name.
int DatabaseKindOf(const QString &connectionString);

// Sets DatabaseKind from the holder's connection string; an engine it does not
// name leaves the value as it was.
void DetectProviderKind(const CDbHolder &holder);
