#pragma once

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

class CDataService;

// Short messages go to the SMS server program that runs beside the client: it
// sends the rows of table OutBox(Mbno, Msg, Report) of its outbox database, an
// SQLite file under "Assist\SMS" in the program folder.

QString SmsOutboxPath();
QString SmsServerPath();

// Makes sure the server program runs (started when it is present but not
// running) and the service's outbox connection is open. False when the program
// is neither running nor present, or its outbox cannot be opened (a missing
// outbox file included).
bool OpenSmsOutbox(CDataService &service);

// Why OpenSmsOutbox failed, in words for the user who asked for the message.
QString SmsOutboxProblem();

// The messages of one request, or of one write's rules, go into the outbox
// in one transaction: all of them, or none when the walk stops (at the
// request's time) or the commit fails. A message the outbox refuses undoes
// only itself: the others go in, and its number is named.
class SmsOutboxBatch {
public:
    // Call after OpenSmsOutbox. Holds the service's outbox until it ends.
    explicit SmsOutboxBatch(CDataService &service);
    // Rolls back what was not committed.
    ~SmsOutboxBatch();
    SmsOutboxBatch(const SmsOutboxBatch &) = delete;
    SmsOutboxBatch &operator=(const SmsOutboxBatch &) = delete;

    // False when the transaction could not begin (the database's words in
    // LastDatabaseError): nothing can be queued.
    bool Begun() const { return open_; }
    // Adds one message for one number, the values bound; false when the insert
    // fails (the database's words in LastDatabaseError).
    bool Add(const QString &number, const QString &text);
    // Stores what was added; false (nothing queued, the database's words in
    // LastDatabaseError) when the commit fails.
    bool Commit();

private:
    CDataService &service_;
    std::unique_lock<std::mutex> lock_;
    bool open_ = false;
};

// Queues the text once for each number of the list (separated by "," or the
// full-width "，"), in one SmsOutboxBatch. False when the outbox cannot be
// reached. A request's list is walked until its time is up: then nothing of
// it is queued.
struct SmsQueueResult {
    int Queued = 0;
    QStringList Refused; // numbers whose insert failed
    bool TimeUp = false; // the request's time ran out: nothing was queued
    QString Failure;     // why nothing was queued (the outbox's transaction failed)
};
bool QueueSms(CDataService &service, const QString &numbers, const QString &text, SmsQueueResult *result = nullptr);

// A message that a write's rules composed, queued once the write commits.
struct PendingSms {
    QString Numbers;
    QString Text;
};

// The messages of a write that committed: every one is queued, in one
// transaction, however long the request has run. What the write stored
// stands, so its messages are not left half queued at the request's time.
void QueueCommittedSms(CDataService &service, const std::vector<PendingSms> &messages);
