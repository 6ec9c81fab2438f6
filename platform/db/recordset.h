#pragma once

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/row_set.h"

#include <QHash>
#include <QString>

#include <memory>

namespace platform::db {

// ADO's recordset with a client-side, scrollable cursor: the rows of one result
// are read whole into memory and the cursor moves over them. A statement that
// gives no rows leaves the recordset closed, as ADO's does.
class Recordset {
public:
    // How the source was named: rows of a query, a whole table (a single word),
    // or the rows a command returned (read-only, as ADO's command results are).
    enum class Source { Query, Table, Command };

    Recordset() = default;

    bool open(const std::shared_ptr<Connection> &connection, const QString &sql, Source source, Error *error);
    // Holds rows made elsewhere (the table schema).
    void openRows(RowSet rows);
    void close();
    bool isOpen() const { return open_; }
    const std::shared_ptr<Connection> &connection() const { return connection_; }
    // Rows of a query or table may be written back to their base table.
    bool isUpdatable() const { return open_ && source_ != Source::Command; }

    // Cursor. Positions count from 0; before the first record is BOF, after the last EOF.
    int64_t recordCount() const { return rows_.rowCount(); }
    bool isBof() const { return !open_ || position_ < 0 || rows_.rowCount() == 0; }
    bool isEof() const { return !open_ || position_ >= rows_.rowCount(); }
    int64_t position() const { return position_; }
    bool moveFirst(Error *error);
    bool moveNext(Error *error);
    // Moves `count` records from the first record (0 is the first); past either
    // end the cursor stops at BOF or EOF.
    bool moveFromFirst(int64_t count, Error *error);

    int pageSize() const { return pageSize_; }
    bool setPageSize(int size, Error *error);
    int64_t pageCount() const;

    int fieldCount() const { return rows_.columnCount(); }
    const Column &column(int index) const { return rows_.columns[size_t(index)]; }
    // The first field of that name, letter case ignored; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // The value of a field in the current record; fails without a current record.
    bool value(int index, Value *out, Error *error) const;
    // The same without a copy: null when value() would fail.
    const Value *current(int index) const
    {
        if (!open_ || index < 0 || index >= rows_.columnCount() || position_ < 0 || position_ >= rows_.rowCount())
            return nullptr;
        return &rows_.at(position_, index);
    }
    // ADO's ActualSize: the length of the value in bytes (text counted in UTF-16).
    bool actualSize(int index, int64_t *out, Error *error) const;

    const RowSet &rows() const { return rows_; }

private:
    bool closedError(Error *error) const;
    bool noCurrentRecord(Error *error) const;
    void hold(RowSet rows);

    std::shared_ptr<Connection> connection_;
    RowSet rows_;
    QHash<QString, int> names_; // lower-case name → first index
    int64_t position_ = 0;
    int pageSize_ = 10;
    bool open_ = false;
    Source source_ = Source::Query;
};

} // namespace platform::db
