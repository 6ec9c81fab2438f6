#include "platform/db/sqlite/sqlite_heap.h"

#include "platform/request_deadline.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace platform::db::sqlite {

namespace {

// What the watches of one thread hold now. Never deleted: SQLite frees blocks
// on other threads and after the thread has ended.
struct HeapShare {
    std::atomic<int64_t> held{0};
    // A new one for each watch: blocks of a watch that ended count no more.
    std::atomic<uint64_t> serial{1};
};

// Before each block: its size and the watch it counts in, if any. 24 bytes
// keep SQLite's 8-byte alignment.
struct BlockHead {
    int64_t size;
    HeapShare *share;
    uint64_t serial;
};
static_assert(sizeof(BlockHead) == 24);

struct HeapThreadWatch {
    HeapShare *share = nullptr;
    int depth = 0;
    int64_t taken = 0; // what the request's memory took for the watch so far
    platform::ResultMeasure *measure = nullptr;
    QString *refusal = nullptr; // the outermost watch's
};
// Trivially destroyed: SQLite may allocate on a thread that is ending.
static_assert(std::is_trivially_destructible_v<HeapThreadWatch>);
thread_local HeapThreadWatch t_heapWatch;

// The request's memory is asked for in steps, not for every block.
constexpr int64_t kHeapStep = int64_t(1) << 20;

sqlite3_mem_methods g_heapEngine{}; // SQLite's own allocator, under ours
bool g_heapInstalled = false;

bool heapCounts(const BlockHead *head)
{
    return head->share && head->share->serial.load(std::memory_order_relaxed) == head->serial;
}

// Whether the watched thread may take `more` bytes.
bool heapAdmit(int64_t more)
{
    HeapThreadWatch &w = t_heapWatch;
    if (w.depth == 0 || more <= 0)
        return true;
    // Once the request's time is up its statement gets nothing more: what
    // it computes without a look at an interrupt ends at its next block.
    if (platform::requestTimeIsUp())
        return false;
    const int64_t after = w.share->held.load(std::memory_order_relaxed) + more;
    if (after <= w.taken)
        return true;
    const int64_t want = (after + kHeapStep - 1) / kHeapStep * kHeapStep;
    QString refusal;
    if (!w.measure->holdEngineBytes(want, &refusal)) {
        if (w.refusal->isEmpty())
            *w.refusal = refusal;
        return false;
    }
    w.taken = want;
    return true;
}

void *heapStamp(void *raw, int64_t size)
{
    auto *head = static_cast<BlockHead *>(raw);
    head->size = size;
    head->share = nullptr;
    head->serial = 0;
    const HeapThreadWatch &w = t_heapWatch;
    if (w.depth > 0) {
        head->share = w.share;
        head->serial = w.share->serial.load(std::memory_order_relaxed);
        w.share->held.fetch_add(size, std::memory_order_relaxed);
    }
    return head + 1;
}

void heapUnstamp(const BlockHead &head)
{
    if (heapCounts(&head))
        head.share->held.fetch_sub(head.size, std::memory_order_relaxed);
}

BlockHead *heapHeadOf(void *p)
{
    return static_cast<BlockHead *>(p) - 1;
}

void *watchedMalloc(int n)
{
    if (!heapAdmit(n))
        return nullptr;
    void *raw = g_heapEngine.xMalloc(n + int(sizeof(BlockHead)));
    return raw ? heapStamp(raw, n) : nullptr;
}

void watchedFree(void *p)
{
    if (!p)
        return;
    BlockHead *head = heapHeadOf(p);
    heapUnstamp(*head);
    g_heapEngine.xFree(head);
}

void *watchedRealloc(void *p, int n)
{
    BlockHead *head = heapHeadOf(p);
    const BlockHead before = *head;
    // Growing a block of the watch takes only the growth.
    const HeapThreadWatch &w = t_heapWatch;
    const int64_t credit = w.depth > 0 && before.share == w.share && heapCounts(&before) ? before.size : 0;
    if (!heapAdmit(n - credit))
        return nullptr;
    void *raw = g_heapEngine.xRealloc(head, n + int(sizeof(BlockHead)));
    if (!raw)
        return nullptr;
    heapUnstamp(before);
    return heapStamp(raw, n);
}

int watchedSize(void *p)
{
    return p ? int(heapHeadOf(p)->size) : 0;
}

int watchedRoundup(int n)
{
    return g_heapEngine.xRoundup(n);
}

int watchedInit(void *)
{
    return g_heapEngine.xInit(g_heapEngine.pAppData);
}

void watchedShutdown(void *)
{
    g_heapEngine.xShutdown(g_heapEngine.pAppData);
}

// Before SQLite first starts (at the program's start): later it refuses.
bool installHeapWatch()
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_heapEngine) != SQLITE_OK || !g_heapEngine.xMalloc)
        return false;
    static sqlite3_mem_methods watched{watchedMalloc, watchedFree,  watchedRealloc,  watchedSize,
                                       watchedRoundup, watchedInit, watchedShutdown, nullptr};
    g_heapInstalled = sqlite3_config(SQLITE_CONFIG_MALLOC, &watched) == SQLITE_OK;
    return g_heapInstalled;
}

const bool g_heapInstalledAtStart = installHeapWatch();

} // namespace

HeapWatch::HeapWatch()
{
    HeapThreadWatch &w = t_heapWatch;
    if (!g_heapInstalled || w.depth++ > 0)
        return;
    if (!w.share)
        w.share = new HeapShare;
    w.share->held.store(0);
    w.taken = 0;
    w.refusal = &refusal_;
    w.measure = new platform::ResultMeasure;
}

HeapWatch::~HeapWatch()
{
    HeapThreadWatch &w = t_heapWatch;
    if (!g_heapInstalled || --w.depth > 0)
        return;
    // Blocks still alive (statements kept for later, the page cache) count
    // no more: the request's memory takes back what it gave the watch.
    w.share->serial.fetch_add(1);
    w.share->held.store(0);
    delete w.measure;
    w.measure = nullptr;
    w.refusal = nullptr;
}

QString HeapWatch::refusal() const
{
    const HeapThreadWatch &w = t_heapWatch;
    return w.refusal ? *w.refusal : refusal_;
}

bool heapRefused()
{
    return t_heapWatch.depth > 0 && t_heapWatch.refusal && !t_heapWatch.refusal->isEmpty();
}

bool heapWatched()
{
    return g_heapInstalled && g_heapInstalledAtStart;
}

void keepTemporaryDataInMemory(sqlite3 *db, bool inMemory)
{
    sqlite3_exec(db, inMemory ? "PRAGMA temp_store=MEMORY" : "PRAGMA temp_store=DEFAULT", nullptr, nullptr, nullptr);
}

} // namespace platform::db::sqlite
