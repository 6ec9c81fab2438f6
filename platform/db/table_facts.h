#pragma once

#include "platform/db/schema_generation.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform::db {

// What a connection has learned about tables by asking the catalogue: their
// primary keys and the columns the engine numbers itself. Kept per table name
// until the schema changes (see schemaGeneration), so writes do not ask again
// for every row.
class TableFacts {
public:
    struct Facts {
        bool keyKnown = false;
        QStringList key;
        bool columnsKnown = false;
        QStringList columns;   // every column, lower case
        QStringList generated; // lower case
        QStringList filled;    // lower case: generated, or with a default
    };

    // The facts kept for a table (empty ones at first); everything is
    // forgotten first when the schema has changed since they were learned.
    Facts &of(const QString &table)
    {
        const uint64_t now = schemaGeneration();
        if (now != generation_) {
            facts_.clear();
            generation_ = now;
        }
        return facts_[table];
    }

    void clear() { facts_.clear(); }

private:
    QHash<QString, Facts> facts_;
    uint64_t generation_ = schemaGeneration();
};

// True when every name in `seen` is one of `columns`.
inline bool columnsCover(const QStringList &columns, const QStringList &seen)
{
    for (const QString &name : seen) {
        if (!columns.contains(name))
            return false;
    }
    return true;
}

} // namespace platform::db
