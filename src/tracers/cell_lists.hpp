// Per-cell tracer lists: for every interior cell of this process's
// sub-blocks, the record numbers of the tracers in it, grouped into solid
// basalt-harzburgite, molten basalt-harzburgite and all other tracers, with
// the group counts and the cell's tracer mass (TracerStore::celltra). On
// request also the pooled lists of the box two cells wide centred on each
// cell (TracerStore::supercelltra). Users rebuild the lists right before
// they need them; they go stale as soon as tracers move, appear or vanish.
#pragma once

#include "tracers/tracer_store.hpp"

namespace orv {

// Rebuilds celltra for every local block and, with supercells, supercelltra.
// Process 0 reports the range of the group counts (unless quiet).
// Collective (global minimum and maximum of the counts).
void link_tracers_to_cells(TracerStore& ts, bool supercells);

// Group of a type code: 0 solid basalt-harzburgite (0 to 1), 1 molten
// (2 to 3), 2 anything else (including a value that is not a number).
inline int tracer_group(double t) {
  if (t >= 0 && t <= 1) return 0;
  if (t >= 2 && t <= 3) return 1;
  return 2;
}

}  // namespace orv
