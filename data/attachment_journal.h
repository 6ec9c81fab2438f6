#pragma once

#include "data/attachment_owners.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The attachment files a write changes, settled with its transaction: copies
// into "UserData" are undone and the files they replaced put back when the
// write rolls back; deletions happen only once it has committed. So after a
// rollback every file is as it was, and no kept row points to a deleted file.
// Uploads the write claims (see upload_claims.h) are given back when it rolls
// back. With a connection, the journal also keeps which row each stored file
// belongs to (Owners()).
class AttachmentJournal {
public:
    AttachmentJournal() = default;
    explicit AttachmentJournal(std::shared_ptr<platform::db::Connection> connection) { owners_.emplace(std::move(connection)); }
    // Whatever is neither committed nor rolled back is rolled back.
    ~AttachmentJournal();
    AttachmentJournal(const AttachmentJournal &) = delete;
    AttachmentJournal &operator=(const AttachmentJournal &) = delete;

    // Copies source over target, whole or not at all; a target that exists is
    // set aside first. False, with the system's words when the disk refused
    // the copy, and the target as it was.
    bool Copy(const QString &source, const QString &target, QString *error = nullptr);
    // Deleted when the write commits.
    void RemoveOnCommit(const QString &path);
    // Claims the calling login's upload of that stored name for this write.
    bool Claim(const QString &storedName);
    // None without a connection.
    AttachmentOwners *Owners() { return owners_ ? &*owners_ : nullptr; }
    // The row being written is stored: see AttachmentOwners::RowStored.
    bool RowStored(CADORecordset &rs) { return !owners_ || owners_->RowStored(rs); }
    void SetRowKeyField(const QString &keyField)
    {
        if (owners_)
            owners_->SetKeyField(keyField);
    }

    void Commit();
    void Rollback();

private:
    struct Copied {
        QString Target;
        QString SetAside; // empty when the target did not exist
    };
    std::vector<Copied> Copies;
    QStringList Removals;
    std::vector<std::pair<QString, qint32>> Claims; // stored name, owner
    std::optional<AttachmentOwners> owners_;
};
