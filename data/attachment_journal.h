#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The attachment files a write changes, settled with its transaction: copies
// into "UserData" are undone and the files they replaced put back when the
// write rolls back; deletions happen only once it has committed. So after a
// rollback every file is as it was, and no kept row points to a deleted file.
class AttachmentJournal {
public:
    AttachmentJournal() = default;
    // Whatever is neither committed nor rolled back is rolled back.
    ~AttachmentJournal();
    AttachmentJournal(const AttachmentJournal &) = delete;
    AttachmentJournal &operator=(const AttachmentJournal &) = delete;

    // Copies source over target; a target that exists is set aside first.
    bool Copy(const QString &source, const QString &target);
    // Deleted when the write commits.
    void RemoveOnCommit(const QString &path);

    void Commit();
    void Rollback();

private:
    struct Copied {
        QString Target;
        QString SetAside; // empty when the target did not exist
    };
    std::vector<Copied> Copies;
    QStringList Removals;
};
