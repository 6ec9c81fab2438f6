// The cell pool hands out each slot to one holder at a time, keeps what a holder
// wrote there until it gives the slot back, and counts what it holds, across many
// blocks and after blocks were emptied and handed out again.
#include "grid/grid_cell_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <random>
#include <unordered_set>
#include <vector>

namespace vesk::test {
namespace {

TEST(GridCellPoolTest, EverySlotHasOneHolderAndKeepsItsContents)
{
    const GridCellPool::Usage before = GridCellPool::CurrentUsage();
    struct Held {
        void *slot;
        std::uint64_t mark;
    };
    std::vector<Held> held;
    std::mt19937_64 random(29);
    std::uint64_t nextMark = 1;
    const auto take = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            void *slot = GridCellPool::Allocate(GridCellPool::SlotSize);
            ASSERT_NE(slot, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 16, 0u);
            const std::uint64_t mark = nextMark++;
            for (std::size_t word = 0; word < GridCellPool::SlotSize / 8; ++word)
                std::memcpy(static_cast<char *>(slot) + 8 * word, &mark, 8);
            held.push_back(Held{slot, mark});
        }
    };
    const auto check = [&] {
        std::unordered_set<void *> handedOut;
        for (const Held &h : held) {
            EXPECT_TRUE(handedOut.insert(h.slot).second) << "a slot handed out twice";
            for (std::size_t word = 0; word < GridCellPool::SlotSize / 8; ++word) {
                std::uint64_t seen = 0;
                std::memcpy(&seen, static_cast<char *>(h.slot) + 8 * word, 8);
                ASSERT_EQ(seen, h.mark);
            }
        }
        EXPECT_EQ(GridCellPool::CurrentUsage().cells - before.cells, held.size());
    };

    // Four blocks and more; then every other slot back, new ones in their place;
    // then all back but a few, and the emptied blocks handed out again.
    take(140000);
    check();
    std::vector<Held> kept;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (i % 2)
            GridCellPool::Release(held[i].slot);
        else
            kept.push_back(held[i]);
    }
    held = kept;
    take(90000);
    check();
    std::shuffle(held.begin(), held.end(), random);
    while (held.size() > 100) {
        GridCellPool::Release(held.back().slot);
        held.pop_back();
    }
    take(100000);
    check();
    for (const Held &h : held)
        GridCellPool::Release(h.slot);
    EXPECT_EQ(GridCellPool::CurrentUsage().cells, before.cells);
}

// More blocks emptied than the pool keeps: the rest are lent to the system, no
// longer counted, and taken again before any new block; slots handed out from
// them are whole and unshared as from any other block.
TEST(GridCellPoolTest, BlocksEmptiedBeyondTheKeptOnesServeAgain)
{
    const GridCellPool::Usage before = GridCellPool::CurrentUsage();
    const std::size_t perBlock = (std::size_t(2) << 20) / GridCellPool::SlotSize - 1;
    const std::size_t count = (GridCellPool::KeptEmptyBlocks + 4) * perBlock;
    std::vector<void *> taken;
    const auto takeAndMark = [&] {
        for (std::size_t i = 0; i < count; ++i) {
            void *slot = GridCellPool::Allocate(GridCellPool::SlotSize);
            ASSERT_NE(slot, nullptr);
            const std::uint64_t mark = i + 1;
            for (std::size_t word = 0; word < GridCellPool::SlotSize / 8; ++word)
                std::memcpy(static_cast<char *>(slot) + 8 * word, &mark, 8);
            taken.push_back(slot);
        }
    };
    takeAndMark();
    const std::size_t full = GridCellPool::CurrentUsage().blocks;
    EXPECT_GE(full, GridCellPool::KeptEmptyBlocks + 4);
    for (void *slot : taken)
        GridCellPool::Release(slot);
    taken.clear();
    EXPECT_LE(GridCellPool::CurrentUsage().blocks, before.blocks + GridCellPool::KeptEmptyBlocks);
    EXPECT_LT(GridCellPool::CurrentUsage().blocks, full);

    takeAndMark();
    EXPECT_EQ(GridCellPool::CurrentUsage().blocks, full);
    EXPECT_EQ(GridCellPool::CurrentUsage().cells - before.cells, count);
    EXPECT_EQ(std::unordered_set<void *>(taken.begin(), taken.end()).size(), count);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        for (std::size_t word = 0; word < GridCellPool::SlotSize / 8; ++word) {
            std::uint64_t seen = 0;
            std::memcpy(&seen, static_cast<char *>(taken[i]) + 8 * word, 8);
            ASSERT_EQ(seen, i + 1);
        }
    }
    for (void *slot : taken)
        GridCellPool::Release(slot);
    EXPECT_EQ(GridCellPool::CurrentUsage().cells, before.cells);
}

} // namespace
} // namespace vesk::test
