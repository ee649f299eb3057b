// Per-cell tracer lists: for every interior cell of this process's
// sub-blocks, the record numbers of the tracers in it, grouped into solid
// basalt-harzburgite, molten basalt-harzburgite and all other tracers, with
// the group counts and the cell's tracer mass (TracerStore::celltra). On
// request also the pooled lists of the box two cells wide centred on each
// cell (TracerStore::supercelltra). The cell mass is summed in the order of
// tracer_record_less, so it is the same on any layout. Users rebuild the
// lists right before they need them; they go stale as soon as tracers move,
// appear or vanish.
#pragma once

#include <cstdint>
#include <vector>

#include "tracers/tracer_store.hpp"

namespace orv {

// The order of tracers by their content, independent of where they are
// stored: position (x, y, z) first, by the total order of 64-bit reals (a
// value that is not a number included); tracers at one position by their
// mass, then the other slots in slot order, each rounded to single
// precision (so that values equal but for the last bits, which differ
// between layouts, do not decide); last the exact values of those slots. Whatever picks among a cell's tracers (merging, the
// top-up of eruption) takes them in this order, so that it picks the same
// ones on any process layout; the lists themselves stay in record order
// (melting relies on the copies it appends coming last in their group).
bool tracer_record_less(const double* a, const double* b);

// The record numbers at list positions first..first+n-1 of a cell (or
// supercell) list, in the order of tracer_record_less.
std::vector<int> content_order(const TracerStore& ts, const celltracerinfo& c, int first, int n, int ib);

// A 64-bit key made of every slot of a record, each rounded to single
// precision: random draws keyed by it (and the step and the cell) are the
// same for the same tracer on any layout, whichever process holds it and in
// whatever order, also when its slots differ in the last digits between
// layouts (as fields solved on different layouts do).
std::int64_t tracer_record_key(const double* r);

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
