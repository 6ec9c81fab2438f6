#include "data/write_transaction.h"

#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/stored_write_notes.h"
#include "platform/request_memory.h"

WriteTransaction::WriteTransaction(CDataService &service)
    : Service(service)
    , Lock(service.m_Mutex)
    , Journal(service.m_MainConnection.GetConnection())
{
    Open = Service.m_MainConnection.BeginTrans();
    if (!Open) {
        Failure = LastDatabaseError();
        Lock.unlock();
    }
}

WriteTransaction::~WriteTransaction()
{
    if (Open)
        Finish(false);
}

bool WriteTransaction::Finish(bool succeeded)
{
    if (!Open)
        return false;
    Open = false;
    bool committed = false;
    // A request refused memory on its way (a rule's message it could not
    // make, a value it could not read) stores nothing: its reply says it
    // stopped, and what it would have done after the commit is not done.
    const QString refusal = platform::requestMemoryRefusal();
    if (succeeded && !refusal.isEmpty()) {
        SetLastDatabaseError(refusal);
        succeeded = false;
    }
    if (succeeded) {
        committed = Service.m_MainConnection.CommitTrans();
        if (!committed) {
            Failure = LastDatabaseError();
            Service.m_MainConnection.RollbackTrans();
        }
    } else {
        // The failure's own words, before the rollback can report anything.
        Failure = LastDatabaseError();
        Service.m_MainConnection.RollbackTrans();
    }
    if (committed)
        Journal.Commit();
    else
        Journal.Rollback();
    Lock.unlock();
    // What the write stored stands: messages not queued are said in its reply.
    if (committed)
        NoteAfterCommit(QueueCommittedSms(Service, Pending));
    Pending.clear();
    return committed;
}
