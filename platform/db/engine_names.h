#pragma once

#include <QString>

namespace platform::db {

// PostgreSQL keeps at most 63 bytes of a name (NAMEDATALEN less one) and cuts a
// longer one after the last whole character that fits, in statements and in the
// database name of a login alike: a longer database, table or column name is
// stored, and found, under its cut form. SQLite keeps names whole.
constexpr qsizetype kPostgresNameBytes = 63;

// The name cut after the last whole character whose UTF-8 bytes fit in `bytes`.
QString cutToUtf8Bytes(const QString &name, qsizetype bytes);

// The name as PostgreSQL keeps it.
inline QString postgresName(const QString &name)
{
    return cutToUtf8Bytes(name, kPostgresNameBytes);
}

} // namespace platform::db
