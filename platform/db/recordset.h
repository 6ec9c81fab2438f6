#pragma once

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/row_filter.h"
#include "platform/db/row_order.h"
#include "platform/db/row_set.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::db {

// ADO's recordset with a client-side, scrollable cursor: the rows of one result
// are read whole into memory and the cursor moves over them. A statement that
// gives no rows leaves the recordset closed, as ADO's does. A filter and a sort
// narrow and order the rows the cursor sees; edits of the current row (or of a
// new one) are written back to the base table on update().
class Recordset {
public:
    // How the source was named: rows of a query, a whole table (a single word),
    // or the rows a command returned (read-only, as ADO's command results are).
    enum class Source { Query, Table, Command };

    Recordset() = default;

    bool open(const std::shared_ptr<Connection> &connection, const QString &sql, Source source, Error *error);
    // Holds rows made elsewhere (the table schema).
    void openRows(RowSet rows);
    // What open() makes of a statement's result read elsewhere (one query of
    // a batch): its rows, or a closed recordset when it gave none.
    void openResult(const std::shared_ptr<Connection> &connection, RowSet rows, bool produced, Source source);
    void close();
    bool isOpen() const { return open_; }
    const std::shared_ptr<Connection> &connection() const { return connection_; }
    // Rows of a query or table may be written back to their base table.
    bool isUpdatable() const { return open_ && source_ != Source::Command; }

    // Cursor over the rows the filter lets through, in the sort's order.
    // Positions count from 0; before the first record is BOF, after the last EOF.
    int64_t recordCount() const { return ordered_ ? int64_t(view_.size()) : rows_.rowCount(); }
    bool isBof() const { return !open_ || position_ < 0 || recordCount() == 0; }
    bool isEof() const { return !open_ || position_ >= recordCount(); }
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
    // On PostgreSQL a name longer than the engine keeps finds the field of its
    // cut form (engine_names.h).
    int fieldIndex(const QString &name) const;
    // The value of a field in the current record (a pending edit's value
    // while one is pending); fails without a current record.
    bool value(int index, Value *out, Error *error) const;
    // The same without an error: false when value() would fail.
    bool current(int index, Value *out) const
    {
        if (!open_ || deleted_ || index < 0 || index >= rows_.columnCount() || position_ < 0
            || position_ >= recordCount())
            return false;
        const int64_t row = rowAt(position_);
        *out = edit_ != Edit::None && row == editRow_ ? edited_[size_t(index)] : rows_.value(row, index);
        return true;
    }
    // The current record's field as text straight from the engine's result
    // (RowSet::plainText); false during an edit of it and wherever current()
    // must make the value.
    bool currentText(int index, bool withDates, CellText *out, VarType *kind = nullptr) const
    {
        if (!open_ || deleted_ || index < 0 || index >= rows_.columnCount() || position_ < 0
            || position_ >= recordCount())
            return false;
        const int64_t row = rowAt(position_);
        return !(edit_ != Edit::None && row == editRow_) && rows_.plainText(row, index, withDates, out, kind);
    }
    bool currentText(int index, bool withDates, QString *out, VarType *kind = nullptr) const
    {
        CellText cell;
        if (!currentText(index, withDates, &cell, kind))
            return false;
        *out = cell.toString();
        return true;
    }
    // ADO's ActualSize: the length of the value in bytes (text counted in UTF-16).
    bool actualSize(int index, int64_t *out, Error *error) const;

    const RowSet &rows() const { return rows_; }

    // ADO's Filter and Sort; an empty criterion removes it. The cursor goes to
    // the first record. A criterion that cannot be read changes nothing.
    bool setFilter(const QString &criterion, Error *error);
    bool setSort(const QString &criterion, Error *error);

    // Editing. addNew() appends an empty record and makes it current; setValue()
    // and appendChunk() change the current record (starting an edit of it when
    // none is pending); update() writes the pending record back, cancelUpdate()
    // drops it. A value that does not fit its column is refused at setValue().
    enum class Edit { None, Adding, Editing };
    Edit editState() const { return edit_; }
    bool addNew(Error *error);
    bool setValue(int index, const Value &value, Error *error);
    // Long binary data: the first chunk of an edit replaces the value, later
    // ones are appended to it.
    bool appendChunk(int index, const QByteArray &bytes, Error *error);
    bool update(Error *error);
    void cancelUpdate();
    // Deletes the current record from its table and from the rows; it stays
    // current (without values) until the cursor moves.
    bool deleteCurrent(Error *error);
    // The columns that find a record in a table without a primary key: the key
    // its caller opened it by (see RowWriter). Forgotten when the recordset is
    // opened again.
    void setRowLocator(const QStringList &columns) { locator_ = columns; }

private:
    bool closedError(Error *error) const;
    bool noCurrentRecord(Error *error) const;
    void hold(RowSet rows);
    int64_t rowAt(int64_t position) const { return ordered_ ? view_[size_t(position)] : position; }
    // Rebuilds the rows the cursor sees from the filter and the sort; false
    // (and no row seen) when the request's time ran out on the way.
    bool arrange(Error *error);
    bool timeUp(Error *error);
    bool beginEdit(int index, Error *error);
    void endEdit();
    void forgetRow(int64_t row);

    std::shared_ptr<Connection> connection_;
    RowSet rows_;
    QHash<QString, int> names_; // lower-case name → first index
    int64_t position_ = 0;
    int pageSize_ = 10;
    bool open_ = false;
    bool deleted_ = false; // the current record was deleted
    Source source_ = Source::Query;
    bool cutsNames_ = false; // the engine cuts long names (PostgreSQL)

    // The rows the cursor walks when a filter or sort is set.
    bool ordered_ = false;
    std::vector<int64_t> view_;
    RowFilter filter_;
    bool filtered_ = false;
    RowOrder order_;

    Edit edit_ = Edit::None;
    int64_t editRow_ = -1;
    int64_t positionBeforeAdd_ = 0;
    // The pending record's values; the rows take them once they are written.
    std::vector<Value> edited_;
    std::vector<Value> original_;
    std::vector<uint8_t> changed_;
    std::vector<uint8_t> chunked_;
    QStringList locator_;
};

} // namespace platform::db
