#pragma once

namespace platform::db {

// Whether the calling thread's statements are ones whose failure its caller
// answers by rolling the transaction back (to the level it began): a write
// that stops at its first failed statement. Inside a transaction such a
// statement needs no savepoint of its own on PostgreSQL, and once one has
// failed every later statement of the transaction fails with it until the
// rollback. Elsewhere nothing changes. Scopes nest.
bool failureEndsTransaction();

class FailureEndsTransaction {
public:
    FailureEndsTransaction();
    ~FailureEndsTransaction();
    FailureEndsTransaction(const FailureEndsTransaction &) = delete;
    FailureEndsTransaction &operator=(const FailureEndsTransaction &) = delete;

private:
    bool previous_;
};

} // namespace platform::db
