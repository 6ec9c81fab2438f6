/*
 * Holds one result's rows in memory behind a cursor. open runs a statement, and hold loads the
 * RowSet and indexes its column names for fieldIndex. position_ walks either all rows or view_,
 * the row numbers that arrange builds from the filter and sort. beginEdit copies the current row
 * into original_ and edited_, update passes them to RowWriter and copies the written values into
 * rows_, and every move, filter or sort calls update first, so a pending edit is written or the
 * call fails. Removed rows go through forgetRow, which keeps view_'s row numbers in step with
 * rows_.
 */
#include "platform/db/recordset.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_value.h"
#include "platform/db/engine_names.h"
#include "platform/db/row_writer.h"
#include "platform/request_deadline.h"

#include <algorithm>

namespace platform::db {

namespace {
const QString kRecordsetSource = QStringLiteral("ADODB.Recordset");
}

bool Recordset::open(const std::shared_ptr<Connection> &connection, const QString &sql, Source source, Error *error)
{
    // Closing first means a refused connection or failed statement leaves the recordset closed.
    close();
    if (!connection || !connection->isOpen())
        return fail(error, hr::kInvalidConnection, kRecordsetSource,
                    QStringLiteral("连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。"));
    // A table source becomes "select * from " followed by the name exactly as given.
    const QString text = source == Source::Table ? QStringLiteral("select * from ") + sql : sql;
    RowSet rows;
    bool produced = false;
    if (!connection->execute(text, {}, &rows, &produced, nullptr, error))
        return false;
    openResult(connection, std::move(rows), produced, source);
    return true;
}

void Recordset::openResult(const std::shared_ptr<Connection> &connection, RowSet rows, bool produced, Source source)
{
    close();
    connection_ = connection;
    source_ = source;
    // Only PostgreSQL connections get the cut-name lookup in fieldIndex; openRows turns it off.
    cutsNames_ = connection && connection->engine() == Engine::Postgres;
    // A statement that produced no result leaves the recordset closed, even on a good connection.
    if (produced)
        hold(std::move(rows));
}

void Recordset::openRows(RowSet rows)
{
    close();
    source_ = Source::Command;
    cutsNames_ = false;
    hold(std::move(rows));
}

void Recordset::hold(RowSet rows)
{
    // Closing again drops the locator, filter, sort and any pending edit from before.
    close();
    rows_ = std::move(rows);
    names_.clear();
    names_.reserve(rows_.columnCount());
    // Walking backwards leaves the first of equal names in the map.
    for (int i = rows_.columnCount() - 1; i >= 0; --i)
        names_[rows_.columns[size_t(i)].name.toLower()] = i;
    position_ = 0;
    open_ = true;
}

void Recordset::close()
{
    locator_.clear();
    rows_.clear();
    names_.clear();
    position_ = 0;
    open_ = false;
    deleted_ = false;
    ordered_ = false;
    view_.clear();
    filter_ = RowFilter();
    filtered_ = false;
    order_ = RowOrder();
    // A pending edit is dropped here without being written.
    endEdit();
}

bool Recordset::closedError(Error *error) const
{
    return objectClosed(error, kRecordsetSource);
}

bool Recordset::noCurrentRecord(Error *error) const
{
    return fail(error, hr::kNoCurrentRecord, kRecordsetSource,
                QStringLiteral("BOF或EOF中有一个是“真”,或者当前的记录已被删除,所需的操作要求一个当前的记录。"));
}

// Leaving a record with a pending edit writes it first, as ADO does.
bool Recordset::moveFirst(Error *error)
{
    if (!open_)
        return closedError(error);
    if (!update(error))
        return false;
    if (recordCount() == 0)
        return noCurrentRecord(error);
    position_ = 0;
    deleted_ = false;
    return true;
}

bool Recordset::moveNext(Error *error)
{
    if (!open_)
        return closedError(error);
    if (!update(error))
        return false;
    if (deleted_) {
        // The record after the deleted one has already moved into its place.
        deleted_ = false;
        return true;
    }
    if (isEof())
        return noCurrentRecord(error);
    ++position_;
    return true;
}

bool Recordset::moveFromFirst(int64_t count, Error *error)
{
    if (!open_)
        return closedError(error);
    if (!update(error))
        return false;
    if (recordCount() == 0)
        return noCurrentRecord(error);
    // A negative count goes to BOF (-1), and a count at or past the end goes to EOF: with 5
    // records, 7 gives position 5.
    position_ = count < 0 ? -1 : std::min(count, recordCount());
    deleted_ = false;
    return true;
}

bool Recordset::setPageSize(int size, Error *error)
{
    if (size <= 0)
        return fail(error, hr::kInvalidArgument, kRecordsetSource,
                    QStringLiteral("参数类型不正确,或不在可以接受的范围之内,或与其他参数冲突。"));
    pageSize_ = size;
    return true;
}

int64_t Recordset::pageCount() const
{
    if (!open_)
        return -1;
    // Rounds up: 23 records at page size 10 give 3 pages, and no records give 0. pageSize_ stays
    // positive because setPageSize refuses anything else.
    return (recordCount() + pageSize_ - 1) / pageSize_;
}

int Recordset::fieldIndex(const QString &name) const
{
    // Reports and documents look fields up once per value: a short ASCII name
    // is lowered on the stack rather than in a new string.
    constexpr qsizetype kShort = 64;
    char16_t lowered[kShort];
    const qsizetype size = name.size();
    bool ascii = size <= kShort;
    // A character outside ASCII or a name over 64 units falls back to toLower. For ASCII names
    // both ways give the same key.
    for (qsizetype i = 0; ascii && i < size; ++i) {
        const char16_t c = name[i].unicode();
        ascii = c < 128;
        lowered[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    auto it = ascii ? names_.constFind(QString::fromRawData(reinterpret_cast<const QChar *>(lowered), size))
                    : names_.constFind(name.toLower());
    // PostgreSQL names its columns by their first 63 bytes: a longer name
    // finds the column the engine made of it, as it would in a statement.
    if (it == names_.constEnd() && cutsNames_ && size > kPostgresNameBytes / 3) {
        const QString cut = postgresName(name);
        if (cut.size() < size)
            it = names_.constFind(cut.toLower());
    }
    return it == names_.constEnd() ? -1 : *it;
}

bool Recordset::value(int index, Value *out, Error *error) const
{
    if (!open_)
        return closedError(error);
    // The index is checked before the current record, so a bad index reports item-not-found even
    // at EOF.
    if (index < 0 || index >= rows_.columnCount())
        return itemNotFound(error, kRecordsetSource);
    if (!current(index, out))
        return noCurrentRecord(error);
    return true;
}

bool Recordset::actualSize(int index, int64_t *out, Error *error) const
{
    Value v;
    if (!value(index, &v, error))
        return false;
    // Text counts two bytes per UTF-16 unit ("abc" gives 6), a decimal counts 19, and every type
    // not listed counts 8.
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        *out = 0;
        break;
    case VarType::BStr:
        *out = v.text().size() * 2;
        break;
    case VarType::Decimal:
        *out = 19;
        break;
    case VarType::Bytes:
        *out = v.bytes().size();
        break;
    case VarType::I2:
    case VarType::Bool:
        *out = 2;
        break;
    case VarType::UI1:
        *out = 1;
        break;
    case VarType::I4:
    case VarType::UI4:
    case VarType::R4:
        *out = 4;
        break;
    default:
        *out = 8;
        break;
    }
    return true;
}

bool Recordset::arrange(Error *error)
{
    // Without a filter or sort, view_ stays empty and rowAt maps positions straight to rows.
    ordered_ = filtered_ || !order_.isEmpty();
    view_.clear();
    position_ = 0;
    deleted_ = false;
    if (!ordered_)
        return true;
    // A request's filter over a request's rows: both may be long, so the
    // request's time is looked at as the rows go.
    for (int64_t r = 0; r < rows_.rowCount(); ++r) {
        // The deadline is checked every 256 rows, and once more before sorting.
        if (r % 256 == 0 && platform::requestTimeIsUp())
            return timeUp(error);
        if (!filtered_ || filter_.matches(rows_, r))
            view_.push_back(r);
    }
    if (platform::requestTimeIsUp())
        return timeUp(error);
    if (!order_.isEmpty())
        order_.sort(rows_, &view_);
    return true;
}

// The rows arranged so far are none: the cursor sees no row.
bool Recordset::timeUp(Error *error)
{
    // ordered_ stays set while view_ is empty, so recordCount is 0 and the cursor sees no record.
    view_.clear();
    return fail(error, hr::kTimeout, kRecordsetSource,
                QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs()));
}

bool Recordset::setFilter(const QString &criterion, Error *error)
{
    if (!open_)
        return closedError(error);
    RowFilter filter;
    const bool none = criterion.trimmed().isEmpty();
    // The criterion is parsed before update, so one that cannot be read leaves a pending edit and
    // the old filter untouched.
    if (!none && !filter.parse(criterion, rows_.columns, error))
        return false;
    if (!update(error))
        return false;
    filter_ = std::move(filter);
    filtered_ = !none;
    return arrange(error);
}

bool Recordset::setSort(const QString &criterion, Error *error)
{
    if (!open_)
        return closedError(error);
    RowOrder order;
    // As in setFilter, a refused criterion changes neither the pending edit nor the current sort.
    if (!order.parse(criterion, rows_.columns, error))
        return false;
    if (!update(error))
        return false;
    order_ = std::move(order);
    return arrange(error);
}

namespace {

bool notUpdatable(Error *error)
{
    return fail(error, hr::kNotSupported, kRecordsetSource,
                QStringLiteral("当前记录集不支持更新。这可能是提供程序的限制,也可能是选定锁定类型的限制。"));
}

} // namespace

bool Recordset::addNew(Error *error)
{
    if (!open_)
        return closedError(error);
    if (!isUpdatable())
        return notUpdatable(error);
    if (!update(error))
        return false;
    // The new record goes into rows_ at once with Null in every column; cancelUpdate removes it
    // again.
    const std::vector<Value> nulls(size_t(rows_.columnCount()), Value::null());
    rows_.appendRow(nulls.data());
    editRow_ = rows_.rowCount() - 1;
    // It joins view_ whether or not the filter would match it, so it becomes the last record the
    // cursor sees.
    if (ordered_)
        view_.push_back(editRow_);
    // Remembered so that cancelUpdate can put the cursor back.
    positionBeforeAdd_ = position_;
    position_ = recordCount() - 1;
    deleted_ = false;
    edit_ = Edit::Adding;
    edited_ = nulls;
    original_ = nulls;
    changed_.assign(size_t(rows_.columnCount()), 0);
    chunked_.assign(size_t(rows_.columnCount()), 0);
    return true;
}

bool Recordset::beginEdit(int index, Error *error)
{
    if (!open_)
        return closedError(error);
    if (index < 0 || index >= rows_.columnCount())
        return itemNotFound(error, kRecordsetSource);
    if (!isUpdatable())
        return notUpdatable(error);
    const Column &c = rows_.columns[size_t(index)];
    // A column without a baseColumn is refused, even for a new record.
    if (c.baseColumn.isEmpty())
        return fail(error, hr::kNotSupported, QStringLiteral("ADODB.Field"),
                    QStringLiteral("字段%1不是表的列,不能修改。").arg(c.name));
    // While an edit is pending, another field simply joins it; the checks above still run for
    // every field.
    if (edit_ != Edit::None)
        return true;
    if (isBof() || isEof() || deleted_)
        return noCurrentRecord(error);
    // editRow_ is a row of rows_, not a cursor position, so it stays valid under a filter or sort.
    editRow_ = rowAt(position_);
    original_ = rows_.rowValues(editRow_);
    edited_ = original_;
    changed_.assign(size_t(rows_.columnCount()), 0);
    chunked_.assign(size_t(rows_.columnCount()), 0);
    edit_ = Edit::Editing;
    return true;
}

void Recordset::endEdit()
{
    edit_ = Edit::None;
    editRow_ = -1;
    edited_.clear();
    original_.clear();
    changed_.clear();
    chunked_.clear();
}

bool Recordset::setValue(int index, const Value &value, Error *error)
{
    if (!beginEdit(index, error))
        return false;
    Value stored;
    if (!valueForColumn(value, rows_.columns[size_t(index)], &stored, error))
        return false;
    edited_[size_t(index)] = std::move(stored);
    changed_[size_t(index)] = 1;
    // Setting a whole value resets the chunk flag, so the next appendChunk replaces rather than
    // appends.
    chunked_[size_t(index)] = 0;
    return true;
}

bool Recordset::appendChunk(int index, const QByteArray &bytes, Error *error)
{
    if (!beginEdit(index, error))
        return false;
    const Column &c = rows_.columns[size_t(index)];
    if (c.type != ado::adLongVarBinary && c.type != ado::adVarBinary && c.type != ado::adBinary)
        return fail(error, hr::kNotSupported, QStringLiteral("ADODB.Field"),
                    QStringLiteral("字段%1不含长二进制数据。").arg(c.name));
    Value &cell = edited_[size_t(index)];
    // Chunks "AB" then "CD" give "ABCD". The whole value passes valueForColumn again each time, so
    // the column's limits apply to the total.
    const QByteArray whole = chunked_[size_t(index)] ? cell.bytes() + bytes : bytes;
    Value stored;
    if (!valueForColumn(Value::fromBytes(whole), c, &stored, error))
        return false;
    cell = std::move(stored);
    changed_[size_t(index)] = 1;
    chunked_[size_t(index)] = 1;
    return true;
}

bool Recordset::update(Error *error)
{
    if (edit_ == Edit::None)
        return true;
    if (!connection_)
        return closedError(error);
    bool any = false;
    for (uint8_t c : changed_)
        any = any || c;
    RowWriter writer(*connection_, rows_.columns, locator_);
    bool ok = true;
    // An added record is inserted even with no field set; an edit that changed nothing writes
    // nothing and just ends.
    if (edit_ == Edit::Adding)
        ok = writer.insert(edited_.data(), changed_, error);
    else if (any)
        ok = writer.update(edited_.data(), original_, changed_, error);
    // On failure the edit stays pending, so the caller may change values and call update again, or
    // call cancelUpdate.
    if (ok) {
        // The row takes what was written and what the table gave back.
        if (edit_ == Edit::Adding || any)
            rows_.setRow(editRow_, edited_.data());
        endEdit();
    }
    return ok;
}

void Recordset::cancelUpdate()
{
    if (edit_ == Edit::Adding) {
        forgetRow(editRow_);
        // The cursor returns where it stood before addNew, no further than EOF, since the row is
        // gone.
        position_ = std::min(positionBeforeAdd_, recordCount());
    }
    endEdit();
}

void Recordset::forgetRow(int64_t row)
{
    rows_.removeRow(row);
    if (!ordered_)
        return;
    std::vector<int64_t> kept;
    kept.reserve(view_.size());
    for (int64_t r : view_) {
        // Later row numbers shift down by one, as removeRow shifted rows_: view [4,1,3] without
        // row 1 becomes [3,2].
        if (r != row)
            kept.push_back(r > row ? r - 1 : r);
    }
    view_ = std::move(kept);
}

bool Recordset::deleteCurrent(Error *error)
{
    if (!open_)
        return closedError(error);
    if (edit_ == Edit::Adding) {
        // A record never stored only goes away.
        cancelUpdate();
        return true;
    }
    // This also drops a pending edit of an existing record without writing it.
    cancelUpdate();
    if (!isUpdatable())
        return notUpdatable(error);
    if (isBof() || isEof() || deleted_)
        return noCurrentRecord(error);
    const int64_t row = rowAt(position_);
    RowWriter writer(*connection_, rows_.columns, locator_);
    const std::vector<Value> values = rows_.rowValues(row);
    // If the table refuses the delete, rows_ and the cursor stay as they were.
    if (!writer.remove(values.data(), error))
        return false;
    forgetRow(row);
    // deleted_ makes current() fail until the cursor moves, and moveNext then keeps the position,
    // where the next record now sits.
    deleted_ = true;
    return true;
}

} // namespace platform::db
