/*
 * Maps anonymous blocks aligned to huge pages, advises their whole 2 MiB pages as huge pages, and
 * hands finished blocks to the kernel with MADV_FREE. LentHugePageBlocks keeps up to a limit of
 * such freed blocks in a mutex-guarded list, taking them back before mapping anew and unmapping
 * what it cannot keep.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void *MapHugePageBlock(std::size_t bytes)
{
    // Twice the size is mapped and the aligned middle kept.
    void *mapped = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next 2 MiB boundary: for 4 MiB with a start 1 MiB past a boundary, the 8
    // MiB mapping loses 1 MiB at its head and 3 MiB at its tail.
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(std::uintptr_t(kHugePageBytes) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + 2 * bytes;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void *>(aligned + bytes), end - (aligned + bytes));
    AdviseHugePages(reinterpret_cast<void *>(aligned), bytes);
    return reinterpret_cast<void *>(aligned);
}

void UnmapHugePageBlock(void *block, std::size_t bytes)
{
    if (block)
        munmap(block, bytes);
}

bool LendHugePageBlock(void *block, std::size_t bytes)
{
#ifdef MADV_FREE
    return block && madvise(block, bytes, MADV_FREE) == 0;
#else
    (void)block;
    (void)bytes;
    return false;
#endif
}

void AdviseHugePages(void *data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // First is rounded up and last down, so only whole huge pages inside the range are advised: 5
    // MiB from 1 MiB past a boundary gives two pages, 2 MiB from there gives none.
    const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(std::uintptr_t(kHugePageBytes) - 1);
    const std::uintptr_t last = (start + bytes) & ~(std::uintptr_t(kHugePageBytes) - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

LentHugePageBlocks::LentHugePageBlocks(std::size_t blockBytes, std::size_t limit)
    : blockBytes_(blockBytes), limit_(limit)
{
    lent_.reserve(limit);
}

LentHugePageBlocks::~LentHugePageBlocks()
{
    for (void *block : lent_)
        UnmapHugePageBlock(block, blockBytes_);
}

void *LentHugePageBlocks::take()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!lent_.empty()) {
            // Only the pop is under the lock; a fresh mapping happens outside it, and takenAgain_
            // counts reuses, not fresh maps.
            void *block = lent_.back();
            lent_.pop_back();
            ++takenAgain_;
            return block;
        }
    }
    return MapHugePageBlock(blockBytes_);
}

void LentHugePageBlocks::give(void *block)
{
    if (!block)
        return;
    // The list's room was reserved at the start, so keeping a block never
    // allocates. The block is still this caller's while the advice is asked.
    if (LendHugePageBlock(block, blockBytes_)) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lent_.size() < limit_) {
            lent_.push_back(block);
            return;
        }
    }
    UnmapHugePageBlock(block, blockBytes_);
}

void LentHugePageBlocks::unmapLent()
{
    std::vector<void *> blocks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is swapped out under the lock and reserved again, so later gives still never
        // allocate; the unmapping runs outside the lock.
        blocks.swap(lent_);
        lent_.reserve(limit_);
    }
    for (void *block : blocks)
        UnmapHugePageBlock(block, blockBytes_);
}

LentHugePageBlocks::Counts LentHugePageBlocks::counts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {lent_.size(), takenAgain_};
}

} // namespace platform
