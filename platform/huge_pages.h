#pragma once

#include <cstddef>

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

} // namespace platform
