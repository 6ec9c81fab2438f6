// The cell pool hands out each slot to one holder at a time, keeps what a holder
// wrote there until it gives the slot back, and counts what it holds, across many
// blocks, after blocks were emptied and handed out again, and in batches.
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

// Slots taken and marked, each with a mark of its own in every word.
struct HeldSlots {
    struct Held {
        void *slot;
        std::uint64_t mark;
    };
    std::vector<Held> held;
    std::uint64_t nextMark = 1;

    void Take(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            void *slot = GridCellPool::Allocate(GridCellPool::SlotSize);
            ASSERT_NE(slot, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 16, 0u);
            const std::uint64_t mark = nextMark++;
            for (std::size_t word = 0; word < GridCellPool::SlotSize / 8; ++word)
                std::memcpy(static_cast<char *>(slot) + 8 * word, &mark, 8);
            held.push_back(Held{slot, mark});
        }
    }

    // Each slot is held once and keeps its mark.
    void Check() const
    {
        std::unordered_set<void *> handedOut;
        for (const Held &h : held) {
            EXPECT_TRUE(handedOut.insert(h.slot).second) << "a slot handed out twice";
            for (std::size_t word = 0; word < GridCellPool::SlotSize / 8; ++word) {
                std::uint64_t seen = 0;
                std::memcpy(&seen, static_cast<char *>(h.slot) + 8 * word, 8);
                ASSERT_EQ(seen, h.mark);
            }
        }
    }

    // Gives back every slot for which `give` says so.
    template <class Give>
    void Release(Give give)
    {
        std::vector<Held> kept;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (give(i))
                GridCellPool::Release(held[i].slot);
            else
                kept.push_back(held[i]);
        }
        held = kept;
    }
};

TEST(GridCellPoolTest, EverySlotHasOneHolderAndKeepsItsContents)
{
    const GridCellPool::Usage before = GridCellPool::CurrentUsage();
    HeldSlots taken;
    std::mt19937_64 random(29);
    const auto check = [&] {
        taken.Check();
        EXPECT_EQ(GridCellPool::CurrentUsage().cells - before.cells, taken.held.size());
    };

    // Four blocks and more; then every other slot back, new ones in their place;
    // then all back but a few, and the emptied blocks handed out again.
    taken.Take(140000);
    check();
    taken.Release([](std::size_t i) { return i % 2 == 1; });
    taken.Take(90000);
    check();
    std::shuffle(taken.held.begin(), taken.held.end(), random);
    taken.Release([](std::size_t i) { return i >= 100; });
    taken.Take(100000);
    check();
    taken.Release([](std::size_t) { return true; });
    EXPECT_EQ(GridCellPool::CurrentUsage().cells, before.cells);
}

// Inside a batch (and a batch inside it) holder come from the pool and go back
// to it many at a time, across blocks and in any order: none is handed out twice,
// none loses what its holder wrote, and once the outermost batch ends the pool
// holds exactly the holder still held.
TEST(GridCellPoolTest, SlotsTakenAndGivenBackInBatchesAreAsAnyOthers)
{
    const GridCellPool::Usage before = GridCellPool::CurrentUsage();
    HeldSlots taken;
    std::mt19937_64 random(31);
    {
        GridCellPool::Batch batch;
        taken.Take(3);
        taken.Take(70001);
        taken.Release([](std::size_t i) { return i % 3 == 0; });
        {
            GridCellPool::Batch inner;
            taken.Take(1000);
            taken.Release([](std::size_t i) { return i % 7 == 0; });
        }
        taken.Check();
        std::shuffle(taken.held.begin(), taken.held.end(), random);
        taken.Release([](std::size_t i) { return i >= 100; });
        taken.Take(40000);
        taken.Check();
    }
    EXPECT_EQ(GridCellPool::CurrentUsage().cells - before.cells, taken.held.size());
    taken.Take(5000);
    taken.Check();
    taken.Release([](std::size_t) { return true; });
    EXPECT_EQ(GridCellPool::CurrentUsage().cells, before.cells);
}

// More blocks emptied than the pool keeps: the rest are lent to the system, no
// longer counted, and taken again before any new block; holder handed out from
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
