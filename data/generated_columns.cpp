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
        if (!db->execute(QStringLiteral("select column_name from information_schema.columns "
                                        "where table_schema=current_schema() and lower(table_name)=lower($1) "
                                        "and (is_identity='YES' or column_default like 'nextval(%')"),
                         {Value::fromText(table)}, &rows, nullptr, nullptr, &ignored))
            return out;
        for (int64_t r = 0; r < rows.rowCount(); ++r)
            out << rows.at(r, 0).text().toLower();
        return out;
    }
    // The rowid alias: the one primary key column, declared INTEGER.
    if (!db->execute(QStringLiteral("select name, type from pragma_table_info(?) where pk > 0"),
                     {Value::fromText(table)}, &rows, nullptr, nullptr, &ignored)
        || rows.rowCount() != 1 || rows.at(0, 1).text().compare(QLatin1String("integer"), Qt::CaseInsensitive) != 0)
        return out;
    out << rows.at(0, 0).text().toLower();
    return out;
}
