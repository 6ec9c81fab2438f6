#pragma once

#include "platform/db/schema_generation.h"

#include <QHash>
#include <QString>

#include <libpq-fe.h>

namespace platform::db::postgres {

// Names of a result column's table and column, asked once per table and kept
// until the schema changes; asked again for a column they do not know (one
// another session added).
class ColumnOrigins {
public:
    struct TableNames {
        QString table;
        QHash<int, QString> columns;
    };

    void attach(PGconn *conn) { conn_ = conn; }
    void detach()
    {
        conn_ = nullptr;
        names_.clear();
    }
    void clear() { names_.clear(); }

    const TableNames &tableNames(Oid table, int column);

private:
    PGconn *conn_ = nullptr;
    QHash<Oid, TableNames> names_;
    TableNames unknownNames_;
    uint64_t namesGeneration_ = schemaGeneration();
};

} // namespace platform::db::postgres
