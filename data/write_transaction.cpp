/*
 * Ties the service mutex, a transaction on the main connection and the attachment journal into one
 * scope. The constructor locks and begins, Finish commits or rolls back at most once and settles
 * the journal the same way, and the destructor rolls back what was left open; messages are queued
 * only after a commit, once the mutex is released.
 */
#include "data/write_transaction.h"

#include "data/data_service.h"
#include "data/last_database_error.h"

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
    // Cleared first, so a second Finish or the destructor returns at once.
    Open = false;
    bool committed = false;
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
    if (committed)
        QueueCommittedSms(Service, Pending);
    Pending.clear();
    return committed;
}
