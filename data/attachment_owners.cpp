/*
 * Records which table, column and row key each stored attachment file belongs to, in the
 * AttachmentOwner table. Stored queues pairs while a row is written. RowStored, called once the
 * row is saved, makes that row the sole owner of each queued file. Release deletes one exact
 * ownership record. Both Release and RowStored pass without doing anything when present() finds no
 * such table; that check runs once per object.
 */
#include "data/attachment_owners.h"

#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/last_database_error.h"
#include "data/request_rights.h"
#include "data/values_as_read.h"

#include "platform/db/connection.h"

using platform::db::Value;

namespace {

// Text that no key value holds, between the values of a key of several columns.
const QChar kKeySeparator(0x1f);

bool run(platform::db::Connection &db, const QString &sql, const std::vector<Value> &params, int64_t *affected = nullptr)
{
    platform::db::Error error;
    // The error detail is dropped; callers see only success and the affected count.
    return db.execute(sql, params, nullptr, nullptr, affected, &error);
}

} // namespace

AttachmentOwners::AttachmentOwners(std::shared_ptr<platform::db::Connection> connection)
    : connection_(std::move(connection))
{
}

bool AttachmentOwners::present()
{
    if (!present_) {
        const ServerBookkeeping records;
        platform::db::RowSet rows;
        platform::db::Error error;
        bool produced = false;
        // The where clause that is never true returns no rows, yet the query fails when the table
        // or column is missing. The result is cached in present_ for this object's life, so a
        // table created later is not seen by it.
        present_ = connection_->execute(QStringLiteral("select FileName from AttachmentOwner where 1=2"), {}, &rows,
                                        &produced, nullptr, &error);
    }
    return *present_;
}

QString AttachmentOwners::rowKey(CADORecordset &rs)
{
    QStringList columns;
    platform::db::Error error;
    // A failed primary-key lookup counts as no primary key; keyField_ is then the fallback, used
    // only if the recordset has that field.
    if (!connection_->primaryKey(rs.GetBaseTable(0), &columns, &error))
        columns.clear();
    if (columns.isEmpty() && !keyField_.isEmpty() && rs.FieldExists(keyField_))
        columns << keyField_;
    QStringList values;
    for (const QString &column : columns) {
        // A single missing key column empties the whole key, so a partial key never names a row.
        // For a key of (a, b) with values 1 and "x", the key is 1, the 0x1f separator, then x.
        if (!rs.FieldExists(column))
            return QString();
        // The key exactly (every digit of a number, a text without padding):
        // a neighbour's key is another row.
        values << StoredEngineText(rs, column);
    }
    return values.join(kKeySeparator);
}

bool AttachmentOwners::Release(CADORecordset &rs, const QString &column, const QString &name)
{
    if (!present())
        return true;
    const QString key = rowKey(rs);
    // Without a key no record can match, so the release fails.
    if (key.isEmpty())
        return false;
    const ServerBookkeeping records;
    platform::db::Connection &db = *connection_;
    int64_t affected = 0;
    const QString sql = QStringLiteral("delete from AttachmentOwner where FileName=%1 and TableName=%2 and "
                                       "FieldName=%3 and RowKey=%4")
                            .arg(db.placeholder(1), db.placeholder(2), db.placeholder(3), db.placeholder(4));
    // Success needs a deleted row, so releasing a file this row does not own returns false. Table
    // and column are compared in lowercase, as RowStored writes them.
    return run(db, sql,
               {Value::fromText(name), Value::fromText(rs.GetBaseTable(0).toLower()), Value::fromText(column.toLower()),
                Value::fromText(key)},
               &affected)
           && affected > 0;
}

void AttachmentOwners::Stored(const QString &column, const QString &name)
{
    stored_.emplace_back(column.toLower(), name);
}

bool AttachmentOwners::RowStored(CADORecordset &rs)
{
    // The queue is moved out and cleared first, so it is empty on every return, early ones
    // included, and the next row starts fresh.
    const std::vector<std::pair<QString, QString>> stored = std::move(stored_);
    stored_.clear();
    if (stored.empty() || !present())
        return true;
    const QString key = rowKey(rs);
    // A row nobody can name keeps its files, as nobody's.
    if (key.isEmpty())
        return true;
    const ServerBookkeeping records;
    platform::db::Connection &db = *connection_;
    const QString table = rs.GetBaseTable(0).toLower();
    for (const auto &[column, name] : stored) {
        // Deleting by file name before inserting keeps one owner per file, since FileName is the
        // primary key; storing a file again moves it to this row.
        const bool ok =
            run(db, QStringLiteral("delete from AttachmentOwner where FileName=%1").arg(db.placeholder(1)),
                {Value::fromText(name)})
            && run(db,
                   QStringLiteral("insert into AttachmentOwner(FileName,TableName,FieldName,RowKey) values(%1,%2,%3,%4)")
                       .arg(db.placeholder(1), db.placeholder(2), db.placeholder(3), db.placeholder(4)),
                   {Value::fromText(name), Value::fromText(table), Value::fromText(column), Value::fromText(key)});
        if (!ok) {
            // The first failure stops the loop, and owners already written for earlier files of
            // the row stay recorded.
            SetLastDatabaseError(QStringLiteral("附件的归属无法记录:") + name);
            return false;
        }
    }
    return true;
}

QString AttachmentOwnerTableStatement(platform::db::Engine engine)
{
    // PostgreSQL's "if not exists" would tell every start that the table is there.
    return engine == platform::db::Engine::Postgres
               ? QStringLiteral("do $$begin if to_regclass('attachmentowner') is null then create table "
                                "AttachmentOwner(FileName varchar(255) primary key, TableName varchar(100), "
                                "FieldName varchar(100), RowKey varchar(255)); end if; end$$")
               : QStringLiteral("create table if not exists AttachmentOwner(FileName Text(255) primary key, "
                                "TableName Text(100), FieldName Text(100), RowKey Text(255))");
}

bool EnsureAttachmentOwnerTable(CADOConnection &connection, QString *error)
{
    const ExecutorStatements own;
    const QString sql = AttachmentOwnerTableStatement(connection.GetConnection()->engine());
    platform::db::Error failure;
    // The statement runs on the underlying connection; on failure, only the description reaches
    // the caller, and only when error is given.
    if (connection.GetConnection()->execute(sql, nullptr, &failure))
        return true;
    if (error)
        *error = failure.description;
    return false;
}
