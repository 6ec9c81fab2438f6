#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

// The columns of a table that the database numbers itself (an SQLite INTEGER
// PRIMARY KEY, a PostgreSQL identity or serial column), in lower case. A new
// record leaves them alone rather than giving them a neutral value.
QStringList GeneratedColumns(platform::db::Connection &connection, const QString &table);
