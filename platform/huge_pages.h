#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// Large buffers that are filled soon after they are made: memory touched for the
// first time costs a page fault per 4 KiB page, which on virtual machines can
// cost more than filling the page. Where the system keeps transparent huge pages
// for those who ask, a 2 MiB page comes in one fault instead; elsewhere the
// advice changes nothing.
namespace platform {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// `bytes` (a multiple of kHugePageBytes) of fresh memory aligned to a huge page,
// advised as huge pages; null when the system gives none. Given back with
// UnmapHugePageBlock.
void *MapHugePageBlock(std::size_t bytes);
void UnmapHugePageBlock(void *block, std::size_t bytes);
// Lets the system take the pages of a block back whenever it needs memory,
// without unmapping it: until it does, touching the block again costs no fault
// and no zeroing of fresh pages. Whatever the block held is lost either way (it
// reads as before or as zeros). False where the system has no such advice, and
// the block is then as before.
bool LendHugePageBlock(void *block, std::size_t bytes);

// Advises the whole huge pages inside [data, data + bytes) that nobody has
// touched yet. Only worth it for buffers of several megabytes.
void AdviseHugePages(void *data, std::size_t bytes);

// Blocks of one size, lent to the system when their user is done with them and
// taken again by the next user before a new one is mapped: the system clears
// fresh pages it maps, and for blocks filled again and again (a query's rows)
// that clearing costs as much as the filling. At most `limit` are kept lent;
// beyond that (or where the system refuses the advice) an emptied block is
// unmapped. Safe to share between threads.
class LentHugePageBlocks {
public:
    LentHugePageBlocks(std::size_t blockBytes, std::size_t limit);
    ~LentHugePageBlocks();
    LentHugePageBlocks(const LentHugePageBlocks &) = delete;
    LentHugePageBlocks &operator=(const LentHugePageBlocks &) = delete;

    // A block of blockBytes: one lent before where there is one, else a fresh
    // one (MapHugePageBlock); null when the system gives none. A block taken
    // again holds anything (what it held, or zeros): write before reading.
    void *take();
    // Done with `block` (from take()): lent and kept, or unmapped.
    void give(void *block);

    // Unmaps every block kept lent: the next take() maps fresh memory.
    void unmapLent();

    struct Counts {
        std::size_t lent = 0;       // kept lent now
        std::size_t takenAgain = 0; // lent blocks taken again, ever
    };
    Counts counts() const;

private:
    const std::size_t blockBytes_;
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::vector<void *> lent_;
    std::size_t takenAgain_ = 0;
};

} // namespace platform
