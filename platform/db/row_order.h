#pragma once

#include "platform/db/error.h"
#include "platform/db/row_set.h"

#include <QString>

#include <vector>

namespace platform::db {

// ADO's recordset sort: "Field [ASC|DESC], [Other field] DESC". Ties keep the
// order the rows had.
class RowOrder {
public:
    // False with adErrInvalidArgument for a text that names no column or has
    // words other than ASC and DESC after a field.
    bool parse(const QString &criterion, const std::vector<Column> &columns, Error *error);
    bool isEmpty() const { return keys_.empty(); }
    // Sorts row numbers of `rows`.
    void sort(const RowSet &rows, std::vector<int64_t> *order) const;

private:
    struct Key {
        int column;
        bool descending;
    };
    std::vector<Key> keys_;
};

} // namespace platform::db
