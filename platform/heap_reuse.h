#pragma once

// A server makes and drops buffers of a few hundred kilobytes to a few megabytes
// for every reply (the rows, their document, its archive, the compressed frame).
// By default the C library maps such buffers afresh and gives freed memory back
// to the system almost at once, so each reply pays a page fault per 4 KiB page
// touched again, which on virtual machines costs more than the work on the
// bytes. Kept for reuse, the freed memory serves the next reply without faults.
namespace platform {

// For the whole process, from the first call on: buffers below 32 MiB come from
// the heap, and up to 64 MiB free at a heap's top stay with it (the ceilings the
// C library would itself grow to under a steady load); the threads share the
// one heap, so that what is kept stays within that and GiveBackFreedHeapAfter
// can give it all back. Call it before the threads that share it start. Cheap
// to call again.
void KeepFreedHeapForReuse();

// Gives the heap's free memory back to the system after a request that held
// `heldBytes` at most of a memory budget of `budgetBytes`: when that was an
// eighth of the budget or 32 MiB (the size of the largest buffers the heap
// keeps), so that a few large requests do not leave up to the heap's keep
// resident at rest. A small request's buffers stay for reuse. Takes a few
// milliseconds over a large heap.
void GiveBackFreedHeapAfter(long long heldBytes, long long budgetBytes);

} // namespace platform
