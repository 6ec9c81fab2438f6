#pragma once

#include "platform/request_memory.h"

#include <QString>

struct sqlite3;

namespace platform::db::sqlite {

// SQLite's heap goes through the program's own allocator (installed before
// the engine starts), which knows the thread each block was taken for.
// While a HeapWatch lives on a thread, what SQLite allocates there is counted
// as the thread's request's memory (platform::RequestMemoryScope) for as long
// as the block lives or the watch does, and is refused (the statement fails
// "out of memory") past that memory, or once the request's time is up: a
// statement whose parts the engine evaluates with no look at an interrupt
// (its constant parts, computed once before its first row) can neither keep
// the write lock nor SQLite's heap past its time.
class HeapWatch {
public:
    HeapWatch();
    ~HeapWatch();
    HeapWatch(const HeapWatch &) = delete;
    HeapWatch &operator=(const HeapWatch &) = delete;

    // Why an allocation was refused for the request's memory; empty when none was.
    QString refusal() const;

private:
    QString refusal_;
};

// Whether the calling thread's watch refused its request's memory: its
// statement stops at its next look at an interrupt.
bool heapRefused();

// Whether the allocator is in place (it must be before SQLite first starts).
bool heapWatched();

// Whether the connection's sorts, DISTINCT and GROUP BY, and the tables its
// statements make on the way, are kept in SQLite's memory (`inMemory`, for a
// restricted statement: that memory counts in its request's share of the
// budget while a HeapWatch lives, where temporary files would grow on disk
// unbounded) or spill to temporary files as the engine does by default.
void keepTemporaryDataInMemory(sqlite3 *db, bool inMemory);

} // namespace platform::db::sqlite
