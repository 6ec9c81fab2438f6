/*
 * Keeps the attachment file changes of one write reversible until its transaction settles. Copy
 * sets an existing target aside under a fresh ".undo" name before copying over it. Commit deletes
 * the set-aside files and the queued removals. Rollback, also run by the destructor, deletes the
 * copies newest first, renames the set-aside files back and returns the claimed uploads. Both
 * clear all three lists, so a later Rollback does nothing.
 */
#include "data/attachment_journal.h"

#include "core/login_state.h"
#include "data/upload_claims.h"
#include "platform/whole_file.h"

#include <QFile>

#include <atomic>

namespace {

// A free name beside the file for the copy set aside.
QString asideName(const QString &path)
{
    // The counter is shared by all journals in the process and is atomic, so no two calls get the
    // same number; the loop also skips any name already on disk.
    static std::atomic<unsigned> counter{0};
    QString name;
    do
        name = QStringLiteral("%1.%2.undo").arg(path, QString::number(counter.fetch_add(1)));
    while (QFile::exists(name));
    return name;
}

} // namespace

AttachmentJournal::~AttachmentJournal()
{
    Rollback();
}

bool AttachmentJournal::Copy(const QString &source, const QString &target, QString *error)
{
    // A missing source fails without error text and without touching the target.
    if (!QFile::exists(source))
        return false;
    Copied entry{target, QString()};
    if (QFile::exists(target)) {
        entry.SetAside = asideName(target);
        if (!QFile::rename(target, entry.SetAside))
            return false;
    }
    if (!platform::copyWholeFile(source, target, error)) {
        // When the copy fails, the set-aside file is renamed back, so the target is left as it
        // was.
        if (!entry.SetAside.isEmpty())
            QFile::rename(entry.SetAside, target);
        return false;
    }
    Copies.push_back(entry);
    // A file a later row of the same write stores again stays.
    Removals.removeAll(target);
    return true;
}

void AttachmentJournal::RemoveOnCommit(const QString &path)
{
    Removals << path;
}

bool AttachmentJournal::Claim(const QString &storedName)
{
    const qint32 owner = CurrentLogin().Token;
    // Only a successful claim is remembered, so a rollback returns only what this journal took.
    if (!ClaimUpload(storedName, owner))
        return false;
    Claims.emplace_back(storedName, owner);
    return true;
}

void AttachmentJournal::Commit()
{
    for (const Copied &c : Copies) {
        if (!c.SetAside.isEmpty())
            QFile::remove(c.SetAside);
    }
    for (const QString &path : Removals)
        QFile::remove(path);
    Copies.clear();
    Removals.clear();
    Claims.clear();
}

void AttachmentJournal::Rollback()
{
    // Newest first, so that a file copied twice ends as it was at the start.
    for (auto it = Copies.rbegin(); it != Copies.rend(); ++it) {
        QFile::remove(it->Target);
        if (!it->SetAside.isEmpty())
            QFile::rename(it->SetAside, it->Target);
    }
    for (const auto &[name, owner] : Claims)
        ReturnUpload(name, owner);
    Copies.clear();
    Removals.clear();
    Claims.clear();
}
