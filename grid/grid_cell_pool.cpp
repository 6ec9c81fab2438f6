#include "grid/grid_cell_pool.h"

#include "platform/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

namespace GridCellPool {
namespace {

// A block is one huge page: its first slot holds the block's own record, the rest
// hold cells. Blocks are aligned to their size, so a cell's block is its address
// with the low bits cleared.
constexpr std::size_t kBlockBytes = platform::kHugePageBytes;
constexpr std::uint32_t kSlotsPerBlock = std::uint32_t(kBlockBytes / SlotSize);

struct FreeSlot {
    FreeSlot *next;
};

struct Block {
    Block *prev = nullptr; // the blocks with a free slot, most recently freed into first
    Block *next = nullptr;
    FreeSlot *freeSlots = nullptr;
    std::uint32_t live = 0;
    std::uint32_t bumped = 1; // slots handed out at least once; slot 0 is this record
    bool open = false;        // in the list of blocks with a free slot
    bool reused = false;      // emptied and kept, none of its slots handed out since
};
static_assert(sizeof(Block) <= SlotSize);

Block *BlockOf(void *slot)
{
    return reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(slot) & ~(std::uintptr_t(kBlockBytes) - 1));
}

class Pool {
public:
    void *Take()
    {
        std::lock_guard lock(mutex_);
        void *slot = nullptr;
        TakeRunLocked(&slot, 1);
        return slot;
    }

    bool TakeMany(void **taken, std::size_t count)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < count;) {
            const std::size_t run = TakeRunLocked(taken + i, count - i);
            if (run == 0) {
                GiveMany(taken, i, lock);
                return false;
            }
            i += run;
        }
        return true;
    }

    void Give(void *slot)
    {
        std::lock_guard lock(mutex_);
        GiveRunLocked(&slot, 1);
    }

    // The last given is handed out first: given from the last to the first, slots
    // given in address order come back in address order.
    void GiveMany(void *const *given, std::size_t count)
    {
        std::lock_guard lock(mutex_);
        GiveMany(given, count, lock);
    }

    Usage Now()
    {
        std::lock_guard lock(mutex_);
        return Usage{blocks_, cells_};
    }

private:
    void GiveMany(void *const *given, std::size_t count, const std::lock_guard<std::mutex> &)
    {
        while (count > 0)
            count -= GiveRunLocked(given, count);
    }

    // Up to `count` slots of one block; how many, 0 when the system gives no
    // memory. The block's record is read and written once for the whole run.
    std::size_t TakeRunLocked(void **taken, std::size_t count)
    {
        Block *block = open_;
        if (!block) {
            block = BorrowBlock();
            if (!block)
                return 0;
            ++blocks_;
            Open(block);
        }
        if (block->reused) {
            block->reused = false;
            --emptyBlocks_; // a kept empty block in use again
        }
        std::size_t n = 0;
        FreeSlot *free = block->freeSlots;
        for (; n < count && free; ++n) {
            taken[n] = free;
            free = free->next;
        }
        block->freeSlots = free;
        std::uint32_t bumped = block->bumped;
        for (; n < count && bumped < kSlotsPerBlock; ++n)
            taken[n] = reinterpret_cast<char *>(block) + std::size_t(bumped++) * SlotSize;
        block->bumped = bumped;
        block->live += std::uint32_t(n);
        cells_ += n;
        if (!block->freeSlots && block->bumped == kSlotsPerBlock)
            Close(block);
        return n;
    }

    // The last slots of `given` that lie in one block, from the last to the first;
    // how many.
    std::size_t GiveRunLocked(void *const *given, std::size_t count)
    {
        Block *block = BlockOf(given[count - 1]);
        FreeSlot *free = block->freeSlots;
        std::size_t n = 0;
        for (; n < count && BlockOf(given[count - 1 - n]) == block; ++n)
            free = new (given[count - 1 - n]) FreeSlot{free};
        block->freeSlots = free;
        block->live -= std::uint32_t(n);
        cells_ -= n;
        if (!block->open)
            Open(block);
        if (block->live > 0)
            return n;
        if (emptyBlocks_ < KeptEmptyBlocks) {
            // Handed out from its start again, in address order.
            block->freeSlots = nullptr;
            block->bumped = 1;
            block->reused = true;
            ++emptyBlocks_;
            return n;
        }
        Close(block);
        --blocks_;
        lent_.give(block);
        return n;
    }

    // A block lent to the system comes back first: its record is written anew,
    // since the system may have cleared its pages meanwhile.
    Block *BorrowBlock()
    {
        void *block = lent_.take();
        return block ? new (block) Block : nullptr;
    }

    void Open(Block *block)
    {
        block->prev = nullptr;
        block->next = open_;
        if (open_)
            open_->prev = block;
        open_ = block;
        block->open = true;
    }

    void Close(Block *block)
    {
        if (block->prev)
            block->prev->next = block->next;
        else
            open_ = block->next;
        if (block->next)
            block->next->prev = block->prev;
        block->prev = block->next = nullptr;
        block->open = false;
    }

    std::mutex mutex_;
    Block *open_ = nullptr;
    std::size_t blocks_ = 0;
    std::size_t emptyBlocks_ = 0; // emptied and kept
    std::size_t cells_ = 0;
    // Emptied beyond the kept ones: lent to the system, up to 512 MiB of them
    // (a grid of a million rows of eight columns), unmapped beyond that.
    platform::LentHugePageBlocks lent_{kBlockBytes, 256};
};

// Never destroyed: cells of objects destroyed at exit still come back to it.
Pool &ThePool()
{
    static Pool *pool = new Pool;
    return *pool;
}

// The slots a thread inside a Batch holds: taken ahead from the pool, and given
// back but not yet returned to it.
constexpr std::size_t kBatchSlots = 256;
struct Stash {
    unsigned depth = 0;
    std::size_t next = 0; // ahead[next] to ahead[taken - 1] are still unused
    std::size_t taken = 0;
    std::size_t refill = 0; // how many the next refill takes: a small batch takes few
    std::size_t given = 0;
    void *ahead[kBatchSlots] = {};
    void *back[kBatchSlots] = {};
};
constinit thread_local Stash t_stash;

void *TakeFromStash(Stash &stash)
{
    if (stash.next == stash.taken) {
        stash.refill = std::min(kBatchSlots, std::max<std::size_t>(8, stash.refill * 2));
        stash.next = stash.taken = 0;
        if (!ThePool().TakeMany(stash.ahead, stash.refill))
            return ThePool().Take(); // short of memory: what one slot finds
        stash.taken = stash.refill;
    }
    return stash.ahead[stash.next++];
}

void GiveToStash(Stash &stash, void *slot)
{
    stash.back[stash.given++] = slot;
    if (stash.given == kBatchSlots) {
        ThePool().GiveMany(stash.back, stash.given);
        stash.given = 0;
    }
}

} // namespace

void *Allocate(std::size_t size)
{
    if (size > SlotSize)
        return nullptr;
    Stash &stash = t_stash;
    return stash.depth > 0 ? TakeFromStash(stash) : ThePool().Take();
}

void Release(void *slot)
{
    if (!slot)
        return;
    Stash &stash = t_stash;
    if (stash.depth > 0)
        GiveToStash(stash, slot);
    else
        ThePool().Give(slot);
}

Batch::Batch()
{
    ++t_stash.depth;
}

Batch::~Batch()
{
    Stash &stash = t_stash;
    if (--stash.depth > 0)
        return;
    ThePool().GiveMany(stash.ahead + stash.next, stash.taken - stash.next);
    ThePool().GiveMany(stash.back, stash.given);
    stash.next = stash.taken = stash.refill = stash.given = 0;
}

Usage CurrentUsage()
{
    return ThePool().Now();
}

} // namespace GridCellPool
