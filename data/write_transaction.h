#pragma once

#include "data/attachment_journal.h"
#include "data/sms_outbox.h"

#include <QString>

#include <mutex>
#include <vector>

class CDataService;

// One write of the executor: the service mutex, taken waiting without limit,
// and a transaction on the main connection, together with what depends on its
// outcome: the attachment files it changes and the short messages its rules
// composed. Messages are queued only after the transaction has committed;
// those not queued are noted for the request's reply (StoredWriteNotes).
class WriteTransaction {
public:
    explicit WriteTransaction(CDataService &service);
    // Rolls back a transaction that was not finished.
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    // False when the transaction could not begin (the mutex is then released).
    bool Begun() const { return Open; }
    AttachmentJournal &Attachments() { return Journal; }
    std::vector<PendingSms> &Messages() { return Pending; }

    // Commits when `succeeded`, else rolls back; true only when the write
    // committed. Afterwards FailureText holds the database's words for a write
    // that did not commit.
    bool Finish(bool succeeded);
    QString FailureText() const { return Failure; }

private:
    CDataService &Service;
    std::unique_lock<std::mutex> Lock;
    bool Open = false;
    AttachmentJournal Journal;
    std::vector<PendingSms> Pending;
    QString Failure;
};
