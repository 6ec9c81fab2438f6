#pragma once

#include <QString>
#include <QStringList>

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

// Adds one message for one number, the values bound; false when the insert
// fails (the database's words in LastDatabaseError). Call after OpenSmsOutbox.
bool AddOutboxMessage(CDataService &service, const QString &number, const QString &text);

// Queues the text once for each number of the list (separated by "," or the
// full-width "，"). False when the outbox cannot be reached; a failing insert
// of one number does not stop the others. A request's list is walked until
// its time is up: the numbers queued by then stay queued.
struct SmsQueueResult {
    int Queued = 0;
    QStringList Refused; // numbers whose insert failed
    bool TimeUp = false; // the request's time ran out before the list's end
};
bool QueueSms(CDataService &service, const QString &numbers, const QString &text, SmsQueueResult *result = nullptr);

// A message that a write's rules composed, queued once the write commits.
struct PendingSms {
    QString Numbers;
    QString Text;
};
