#pragma once

#include <QString>
#include <QStringList>

// The program folder's files that hold the database and what opens it
// ("Data.dlk", "system.ini"; an SQLite database with its "-wal" and "-shm"),
// made readable and writable by their owner only: the password digests in
// the database are the users' credentials. Returns the files whose modes
// were tightened; those already private, or missing, are left alone.
QStringList KeepProgramFilesPrivate(const QString &connectionString);
