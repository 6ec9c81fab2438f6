/*
 * Lists the lower-cased names of a table's columns that the database fills in itself. On
 * PostgreSQL it asks the catalogue for identity columns and for columns whose default calls
 * nextval; elsewhere it asks SQLite's table info for a single INTEGER primary key. A failing query
 * gives an empty list, not an error.
 */
#include "data/generated_columns.h"

#include "platform/db/connection.h"

using platform::db::Value;

QStringList GeneratedColumns(platform::db::Connection &connection, const QString &table)
{
    platform::db::Connection *db = &connection;
    platform::db::RowSet rows;
    platform::db::Error ignored;
    QStringList out;
    if (db->engine() == platform::db::Engine::Postgres) {
        // The catalogue directly: information_schema costs milliseconds per call.
        if (!db->execute(QStringLiteral("select a.attname from pg_attribute a left join pg_attrdef d "
                                        "on d.adrelid=a.attrelid and d.adnum=a.attnum "
                                        "where a.attrelid=to_regclass($1) and a.attnum>0 and not a.attisdropped "
                                        "and (a.attidentity<>'' or pg_get_expr(d.adbin,d.adrelid) like 'nextval(%')"),
                         {Value::fromText(table)}, &rows, nullptr, nullptr, &ignored))
            return out;
        // Names come back as the catalogue stores them; lowering them matches the case of the
        // SQLite branch.
        for (int64_t r = 0; r < rows.rowCount(); ++r)
            out << rows.at(r, 0).text().toLower();
        return out;
    }
    // The rowid alias: the one primary key column, declared INTEGER.
    if (!db->execute(QStringLiteral("select name, type from pragma_table_info(?) where pk > 0"),
                     {Value::fromText(table)}, &rows, nullptr, nullptr, &ignored)
        || rows.rowCount() != 1 || rows.at(0, 1).text().compare(QLatin1String("integer"), Qt::CaseInsensitive) != 0)
        return out;
    // Reached only when there is exactly one key column and its declared type is integer, case
    // ignored, so a key declared INT or BIGINT is not listed.
    out << rows.at(0, 0).text().toLower();
    return out;
}
