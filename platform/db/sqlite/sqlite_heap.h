#pragma once

#include "platform/request_memory.h"

#include <QString>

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

} // namespace platform::db::sqlite
