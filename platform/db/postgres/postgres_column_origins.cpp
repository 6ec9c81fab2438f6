/*
 * Caches, per table oid, a table's name and its column names by attribute number, read from the
 * PostgreSQL catalogue over the attached connection and dropped whenever the program-wide schema
 * generation moves on.
 */
#include "platform/db/postgres/postgres_column_origins.h"

#include "platform/db/postgres/postgres_statement.h"

#include <cstdlib>

namespace platform::db::postgres {

const ColumnOrigins::TableNames &ColumnOrigins::tableNames(Oid table, int column)
{
    // A schema change noted anywhere since the cache was filled empties every entry, not just this
    // table's.
    if (namesGeneration_ != schemaGeneration()) {
        names_.clear();
        namesGeneration_ = schemaGeneration();
    }
    auto it = names_.find(table);
    if (it != names_.end() && it->columns.contains(column))
        return *it;
    // A known table without the asked column is dropped and queried again whole, so a column added
    // since then gets its name.
    if (it != names_.end())
        names_.erase(it);
    TableNames names;
    const QByteArray oid = QByteArray::number(table);
    const char *values[] = {oid.constData()};
    ResultPtr r(PQexecParams(conn_,
                             "select c.relname, a.attnum, a.attname from pg_class c "
                             "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 where c.oid = $1::oid",
                             1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        // Asked again next time (in a failed transaction, say).
        unknownNames_ = TableNames();
        return unknownNames_;
    }
    // An oid with no rows leaves both names empty; that entry holds no column, so the next call
    // for it queries again.
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        names.table = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        names.columns.insert(atoi(PQgetvalue(r.get(), i, 1)), QString::fromUtf8(PQgetvalue(r.get(), i, 2)));
    }
    // The returned reference points into names_ and holds only until the hash next changes (a
    // later insert, clear or detach).
    return *names_.insert(table, names);
}

} // namespace platform::db::postgres
