// Heap settings of the programs.
#pragma once

namespace orv {

// Freed heap blocks stay with the process, ready for the next allocation,
// instead of going back to the system. The time step allocates and frees
// its work arrays (megabytes each on fine grids) on every call; handed back,
// each would return as fresh pages whose first touch costs a page fault per
// 4 KiB, which took a quarter of a step on a 128 x 128 grid. Blocks up to
// 32 MiB (the most the C library allows) come from the heap; larger ones
// are still mapped and unmapped on their own. Does nothing outside the GNU
// C library.
void keep_freed_memory();

}  // namespace orv
