#pragma once

#include <cstddef>
#include <new>

// Where the grids' cells live. A loaded grid holds one cell object per row and
// column, hundreds of thousands of them, all of one size, and per row a list of
// its cells and a block with the row's key: they come out of large blocks instead
// of one heap allocation each, which saves the allocator's work and its
// per-allocation overhead, and a block's memory is asked for in one piece (in huge
// pages where the system offers them). Emptied blocks are kept for the next load,
// up to a limit; beyond it an emptied block is lent back to the system, which
// takes its pages when it runs short of memory: until then a later load uses the
// block again without the system clearing fresh pages for it.
namespace GridCellPool {

// The size of the slots; larger objects are not taken.
constexpr std::size_t SlotSize = 64;
// The empty blocks kept (2 MiB each): enough for a grid of 100,000 rows of eight
// columns to load again without asking the system for memory.
constexpr std::size_t KeptEmptyBlocks = 32;

// Memory for one object of `size` bytes; null when the system gives no memory.
void *Allocate(std::size_t size);
// Gives back what Allocate handed out.
void Release(void *slot);
// While one lives on a thread, that thread's slots come from the pool and go back
// to it a few hundred at a time: a grid that loads or ends many rows takes the
// pool's lock once per few hundred slots instead of once per cell. Slots taken
// ahead and not used, and slots given back, return to the pool when the
// outermost one ends.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

// For containers: what fits a slot comes from the pool, anything larger from the heap.
template <class T>
struct Allocator {
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count)
    {
        if (count * sizeof(T) > SlotSize)
            return static_cast<T *>(::operator new(count * sizeof(T)));
        if (void *slot = Allocate(count * sizeof(T)))
            return static_cast<T *>(slot);
        throw std::bad_alloc();
    }

    void deallocate(T *memory, std::size_t count) noexcept
    {
        if (count * sizeof(T) > SlotSize)
            ::operator delete(memory);
        else
            Release(memory);
    }

    template <class U>
    bool operator==(const Allocator<U> &) const noexcept
    {
        return true;
    }
};

// What the pool holds now: blocks, and cells handed out. Blocks lent back to
// the system are not counted.
struct Usage {
    std::size_t blocks = 0;
    std::size_t cells = 0;
};
Usage CurrentUsage();

} // namespace GridCellPool
