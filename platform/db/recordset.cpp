#include "platform/db/recordset.h"

#include "platform/db/ado_types.h"

#include <algorithm>

namespace platform::db {

namespace {
const QString kRecordsetSource = QStringLiteral("ADODB.Recordset");
}

bool Recordset::open(const std::shared_ptr<Connection> &connection, const QString &sql, Source source, Error *error)
{
    close();
    if (!connection || !connection->isOpen())
        return fail(error, hr::kInvalidConnection, kRecordsetSource,
                    QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                                   "invalid in this context."));
    const QString text = source == Source::Table ? QStringLiteral("select * from ") + sql : sql;
    RowSet rows;
    bool produced = false;
    if (!connection->execute(text, {}, &rows, &produced, nullptr, error))
        return false;
    connection_ = connection;
    source_ = source;
    if (produced)
        hold(std::move(rows));
    return true;
}

void Recordset::openRows(RowSet rows)
{
    close();
    source_ = Source::Command;
    hold(std::move(rows));
}

void Recordset::hold(RowSet rows)
{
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
    rows_.clear();
    names_.clear();
    position_ = 0;
    open_ = false;
}

bool Recordset::closedError(Error *error) const
{
    return objectClosed(error, kRecordsetSource);
}

bool Recordset::noCurrentRecord(Error *error) const
{
    return fail(error, hr::kNoCurrentRecord, kRecordsetSource,
                QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                               "operation requires a current record."));
}

bool Recordset::moveFirst(Error *error)
{
    if (!open_)
        return closedError(error);
    if (rows_.rowCount() == 0)
        return noCurrentRecord(error);
    position_ = 0;
    return true;
}

bool Recordset::moveNext(Error *error)
{
    if (!open_)
        return closedError(error);
    if (isEof())
        return noCurrentRecord(error);
    ++position_;
    return true;
}

bool Recordset::moveFromFirst(int64_t count, Error *error)
{
    if (!open_)
        return closedError(error);
    if (rows_.rowCount() == 0)
        return noCurrentRecord(error);
    position_ = count < 0 ? -1 : std::min(count, rows_.rowCount());
    return true;
}

bool Recordset::setPageSize(int size, Error *error)
{
    if (size <= 0)
        return fail(error, hr::kInvalidArgument, kRecordsetSource,
                    QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                                   "with one another."));
    pageSize_ = size;
    return true;
}

int64_t Recordset::pageCount() const
{
    if (!open_)
        return -1;
    return (rows_.rowCount() + pageSize_ - 1) / pageSize_;
}

int Recordset::fieldIndex(const QString &name) const
{
    const auto it = names_.constFind(name.toLower());
    return it == names_.constEnd() ? -1 : *it;
}

bool Recordset::value(int index, Value *out, Error *error) const
{
    if (!open_)
        return closedError(error);
    if (index < 0 || index >= rows_.columnCount())
        return fail(error, hr::kItemNotFound, kRecordsetSource,
                    QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                   "ordinal."));
    if (isBof() || isEof())
        return noCurrentRecord(error);
    *out = rows_.at(position_, index);
    return true;
}

bool Recordset::actualSize(int index, int64_t *out, Error *error) const
{
    Value v;
    if (!value(index, &v, error))
        return false;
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

} // namespace platform::db
