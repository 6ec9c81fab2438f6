#pragma once

#include "platform/db/init_string.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CADOConnection;
class CADORecordset;

namespace platform::db {
class Connection;
}

// Which row each attachment file in "UserData" was stored for: the table
// AttachmentOwner (stored name, table, field, the row's key) that only the
// executor writes. A stored file is deleted only as the old value of the very
// row and field it was stored into, so a stored name that a query wrote into
// another row deletes nothing when that row is changed. A database without
// the table (one no server or client prepared yet) keeps the older rule: the
// old value of the row is deleted. Used by one write, inside its transaction.
class AttachmentOwners {
public:
    explicit AttachmentOwners(std::shared_ptr<platform::db::Connection> connection);

    // The column that names the rows of a table without a primary key (the
    // request's key field); set before the row's fields are written.
    void SetKeyField(const QString &keyField) { keyField_ = keyField; }

    // Whether the stored file `name`, the current value of `column` of the
    // row the recordset is on, is that row's own; it then stops being
    // anyone's (and is deleted once the write commits).
    bool Release(CADORecordset &rs, const QString &column, const QString &name);
    // A file stored into `column` of the row being written.
    void Stored(const QString &column, const QString &name);
    // Once the row is stored: the files stored into it become its own. False
    // when that cannot be written (the write then rolls back).
    bool RowStored(CADORecordset &rs);

private:
    bool present();
    // The row's key as text; empty when the row cannot be named.
    QString rowKey(CADORecordset &rs);

    std::shared_ptr<platform::db::Connection> connection_;
    QString keyField_;
    std::optional<bool> present_;
    std::vector<std::pair<QString, QString>> stored_; // column, stored name
};

// The statement that makes the table when it is missing.
QString AttachmentOwnerTableStatement(platform::db::Engine engine);
// Runs it; false with the database's words.
bool EnsureAttachmentOwnerTable(CADOConnection &connection, QString *error);
