/*
 * Wraps a platform::db::Recordset over a shared engine connection. Open splits its SQL into
 * statements and hands each to Rows in turn. OpenRows and OpenResult close first and then open
 * rows that were given to them. Navigation drops its errors and answers only with a flag. A bad
 * field index or a closed recordset is reported through ReportError, which formats the failure
 * with Query, the statement opened last.
 */
#include "data/ado_recordset.h"

#include "data/ado_connection.h"
#include "data/last_database_error.h"
#include "data/strip_sql_prefix.h"
#include "platform/db/ado_types.h"

using platform::db::Error;
using platform::db::Recordset;

namespace {

// How a statement names its rows: a query, a command, or a single word naming a table.
Recordset::Source sourceOf(const QString &statement)
{
    // Any statement holding "select" in any case counts as a query. Otherwise one with a blank is
    // a command, and a single word such as "Orders" is a table.
    if (statement.contains(QLatin1String("select"), Qt::CaseInsensitive))
        return Recordset::Source::Query;
    return statement.contains(QLatin1Char(' ')) ? Recordset::Source::Command : Recordset::Source::Table;
}

} // namespace

CADORecordset::CADORecordset() = default;

// Shares the connection's engine pointer, which stays alive as long as this recordset holds it.
CADORecordset::CADORecordset(const CADOConnection &connection)
    : Connection(connection.GetConnection())
{
}

CADORecordset::CADORecordset(std::shared_ptr<platform::db::Connection> connection)
    : Connection(std::move(connection))
{
}

CADORecordset::~CADORecordset()
{
    Close();
}

bool CADORecordset::Open(const QString &sql, const std::shared_ptr<platform::db::Connection> &connection)
{
    // Closing first resets EditMode and drops the previous rows, so a failed open leaves the
    // recordset closed.
    Close();
    // An empty argument reuses Query, which after an earlier open holds only its last statement.
    if (!sql.isEmpty())
        Query = sql;
    // A blank-only query fails without ReportError.
    if (QString(Query).remove(QLatin1Char(' ')).isEmpty())
        return false;
    SqlStatementSplitter statements(Query);
    while (!statements.AtEnd()) {
        const QString statement = statements.Next();
        if (statement.isEmpty())
            continue;
        // Query is narrowed to the running statement so ReportError names it. The first statement
        // that fails ends the loop with false.
        Query = statement;
        Error error;
        if (!Rows.open(connection, statement, sourceOf(statement), &error)) {
            ReportError(error);
            return false;
        }
    }
    return true;
}

bool CADORecordset::OpenQuery(const QString &sql)
{
    return Open(sql, Connection);
}

bool CADORecordset::IsOpen() const
{
    return Rows.isOpen();
}

void CADORecordset::Close()
{
    // Closing drops a pending addition with the rows.
    EditMode = EditNone;
    Rows.close();
}

void CADORecordset::OpenRows(platform::db::RowSet rows)
{
    Close();
    Rows.openRows(std::move(rows));
}

bool CADORecordset::OpenResult(const QString &sql, platform::db::BatchQuery &result)
{
    Close();
    Query = sql;
    // Query is set before this check, so the failure text names this SQL.
    if (!result.ok) {
        ReportError(result.error);
        return false;
    }
    // The recordset's own Connection is used here, not one taken from the result.
    Rows.openResult(Connection, std::move(result.rows), result.produced, sourceOf(sql));
    return true;
}

// A closed recordset reads as being at both ends, so while (!IsEof()) loops stop. It reports the
// closed-object error each time it is asked.
bool CADORecordset::ClosedAtEnd()
{
    Error error;
    platform::db::objectClosed(&error, QStringLiteral("ADODB.Recordset"));
    ReportError(error);
    return true;
}

bool CADORecordset::IsEof()
{
    return Rows.isOpen() ? Rows.isEof() : ClosedAtEnd();
}

bool CADORecordset::IsBof()
{
    return Rows.isOpen() ? Rows.isBof() : ClosedAtEnd();
}

bool CADORecordset::MoveFirst()
{
    // The error is dropped: LastErrorText is untouched and only the flag tells the caller.
    Error ignored;
    return Rows.moveFirst(&ignored);
}

bool CADORecordset::MoveNext()
{
    Error ignored;
    return Rows.moveNext(&ignored);
}

bool CADORecordset::MoveTo(int64_t position)
{
    Error ignored;
    return Rows.moveFromFirst(position, &ignored);
}

int64_t CADORecordset::GetAbsolutePosition() const
{
    return Rows.position();
}

int64_t CADORecordset::GetRecordCount()
{
    // The client-side cursor holds every row, so the count is always known and
    // asking for it never moves the cursor.
    return Rows.isOpen() ? Rows.recordCount() : 0;
}

int64_t CADORecordset::GetPageCount()
{
    return Rows.pageCount();
}

void CADORecordset::SetPageSize(int64_t count)
{
    Error ignored;
    // Clamped rather than cast, so 5000000000 becomes INT32_MAX instead of wrapping.
    Rows.setPageSize(int(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX)), &ignored);
}

int CADORecordset::GetFieldCount() const
{
    return Rows.isOpen() ? Rows.fieldCount() : 0;
}

bool CADORecordset::HasField(int index)
{
    // A closed recordset or an out-of-range index reports item-not-found. Callers then give an
    // empty name or type 0.
    if (Rows.isOpen() && index >= 0 && index < Rows.fieldCount())
        return true;
    Error error;
    platform::db::itemNotFound(&error, QStringLiteral("ADODB.Fields"));
    ReportError(error);
    return false;
}

QString CADORecordset::GetFieldName(int index)
{
    return HasField(index) ? Rows.column(index).name : QString();
}

int CADORecordset::GetFieldType(const QString &name)
{
    // An unknown name gives -1, which HasField reports like a bad index.
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    return GetFieldTypeAt(index);
}

int CADORecordset::GetFieldTypeAt(int index)
{
    return HasField(index) ? Rows.column(index).type : 0;
}

bool CADORecordset::FieldExists(const QString &name) const
{
    return GetFieldIndex(name) >= 0;
}

int CADORecordset::GetFieldIndex(const QString &name) const
{
    return Rows.isOpen() ? Rows.fieldIndex(name) : -1;
}

bool CADORecordset::GetFieldInfo(const QString &name, FieldInfoRecord *info)
{
    return GetFieldInfo(Rows.isOpen() ? Rows.fieldIndex(name) : -1, info);
}

bool CADORecordset::GetFieldInfo(int index, FieldInfoRecord *info)
{
    *info = FieldInfoRecord();
    // Failing here reports nothing and leaves the default record set just above.
    if (!Rows.isOpen() || index < 0 || index >= Rows.fieldCount())
        return false;
    const platform::db::Column &column = Rows.column(index);
    // The name is cut to kMaxNameLength.
    info->Name = column.name.left(FieldInfoRecord::kMaxNameLength);
    info->Type = int16_t(column.type);
    info->DefinedSize = column.definedSize;
    info->Attributes = column.attributes;
    // ActualSize is read only on a current row. At BOF or EOF it keeps its default.
    if (!Rows.isEof() && !Rows.isBof()) {
        int64_t size = 0;
        Error error;
        if (!Rows.actualSize(index, &size, &error)) {
            ReportError(error);
            return false;
        }
        // Capped, so a 3000000000-byte value gives 2147483647.
        info->ActualSize = int32_t(std::min<int64_t>(size, INT32_MAX));
    }
    return true;
}

QString CADORecordset::GetBaseTable(int index) const
{
    // Unlike HasField, a bad index here reports nothing.
    if (!Rows.isOpen() || index < 0 || index >= Rows.fieldCount())
        return QString();
    return Rows.column(index).baseTable;
}

void CADORecordset::ReportError(const Error &error)
{
    LastErrorText = FormatDatabaseError(error, Query);
    LastErrorCode = error.code;
    SetLastDatabaseError(LastErrorText);
}
