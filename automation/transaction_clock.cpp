/*
 * Keeps one replaceable clock in a function-local static that both functions share.
 */
#include "automation/transaction_clock.h"

namespace {

TransactionClock &installed()
{
    static TransactionClock clock;
    return clock;
}

} // namespace

QDateTime TransactionNow()
{
    const TransactionClock &clock = installed();
    return clock ? clock() : QDateTime::currentDateTime();
}

TransactionClock SetTransactionClock(TransactionClock clock)
{
    // Moved out before the replacement is stored, so the caller gets back exactly the clock that
    // was installed.
    TransactionClock previous = std::move(installed());
    installed() = std::move(clock);
    return previous;
}
