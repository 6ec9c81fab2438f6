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
// C library would itself grow to under a steady load). Cheap to call again.
void KeepFreedHeapForReuse();

} // namespace platform
