#pragma once

#include <QString>

class CADOConnection;

// Whether a database is one of this system's before it takes the place of the
// one in use (a restore) or is recorded as it (an attach): it must hold the
// design tables every system database has had (model, Navigate, SQLCal,
// TheTrigger, System, Log, UserFuction, UserOption, Report, Auto and UserList;
// WorkFlow and Msg come with an older database's first login). An empty SQLite
// file is a database without tables to SQLite, and none of this system's.

// The database of an open connection; false with the reason in *why.
bool HoldsDesignTables(CADOConnection &connection, QString *why);

// An SQLite file, read without being changed; false with the reason in *why
// (a file that is no SQLite database too).
bool IsSystemDatabaseFile(const QString &path, QString *why);
