#pragma once

#include "platform/db/error.h"

#include <QList>
#include <QPair>
#include <QString>

namespace platform::db {

enum class Engine { None, Sqlite, Postgres };

// What an OLE DB init string ("Data.dlk") asks for. The provider names the engine:
// the Jet provider (or "SQLite") opens an SQLite file at Data Source; the SQL
// Server providers (or "PostgreSQL") open a PostgreSQL database: server at Data
// Source ("host", "host,port", "host:port", a socket folder, or ".\\Name": the
// cluster of the program folder's subfolder "Name"), database at
// Initial Catalog, login at User ID and Password.
struct ConnectionParams {
    Engine engine = Engine::None;
    QString provider;
    QString sqlitePath;  // absolute path on disk
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    // A session logged in as another login than `user` (PostgreSQL: the
    // restricted login); `user` and `password` still end it from outside.
    QString sessionUser;
    QString sessionPassword;
    // A session that runs only restricted statements (Connection): on
    // PostgreSQL its transactions take no writers' lock of their own, on
    // SQLite it has none of the connection's own attachments.
    bool restrictedSession = false;
};

// Splits "Key=Value;…" by the init-string rules: keys keep their spelling (look-ups
// ignore case), blanks around keys and values are dropped, a value may be quoted
// with " or ' (a doubled quote inside stands for one) to hold ';'.
QList<QPair<QString, QString>> splitInitString(const QString &initString);

// A value as an init string must hold it: quoted with " (inner quotes doubled)
// when it holds ';', a quote, or blanks at either end; else as it stands.
QString quoteInitStringValue(const QString &value);

// The value of a key (letter case ignored), or a null text when it is missing.
QString initStringValue(const QList<QPair<QString, QString>> &pairs, const QString &key);

Engine engineForProvider(const QString &provider);
// The engine a whole init string names; None for an unknown or missing provider.
Engine engineForInitString(const QString &initString);

// Reads the init string; the user and password given here win over its own when
// not empty. False with the provider's error when the string names no engine or
// misses what the engine needs.
bool connectionParams(const QString &initString, const QString &user, const QString &password,
                      ConnectionParams *out, Error *error);

// The init string that names `database` on the server of a libpq connection
// string ("host=… port=… user=… password=…"; its dbname is not used).
QString postgresInitString(const QString &libpqConnInfo, const QString &database);

} // namespace platform::db
