#pragma once

#include <QDateTime>

#include <functional>

// The time the automatic transactions run by: the computer's clock, unless another
// is put in its place (tests make a transaction come due when they need it).
using TransactionClock = std::function<QDateTime()>;

QDateTime TransactionNow();

// Replaces the clock; an empty one brings back the computer's. Returns the one before.
TransactionClock SetTransactionClock(TransactionClock clock);
