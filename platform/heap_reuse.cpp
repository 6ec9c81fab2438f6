#include "platform/heap_reuse.h"

#include <algorithm>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void KeepFreedHeapForReuse()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Setting either fixes both (the library stops adjusting them itself),
        // so both are set.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        // Each heap keeps up to that much at its top, and only the main one
        // can be made to give it back (malloc_trim): the threads share it
        // rather than take a heap each, which would keep that much per thread
        // (their small blocks come from each thread's own cache all the same).
        mallopt(M_ARENA_MAX, 1);
    });
#endif
}

void GiveBackFreedHeapAfter(long long heldBytes, long long budgetBytes)
{
#if defined(__GLIBC__)
    if (heldBytes >= std::min(32LL << 20, budgetBytes / 8))
        malloc_trim(0);
#else
    (void)heldBytes;
    (void)budgetBytes;
#endif
}

} // namespace platform
