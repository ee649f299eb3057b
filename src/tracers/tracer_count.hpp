// Two grid operations on tracer counts: the raw number of tracers in every
// cell (the "_tpc" field of frames and images), and the folding of values
// that a linear deposit left in the ghost layer back into the interior
// cells they belong to.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// n := the number of tracers in each cell, whatever their mass or type;
// process 0 reports its own range over its owned cells unless quiet; ghost
// values from the halo update. Collective.
void tracers_per_cell(const TracerStore& ts, FView<double, 4> n, int nx, int ny, int nz, int nb);

// Adds the ghost values of `a` into the interior cells next to them (x,
// then y, then z, so a corner ghost reaches the corner cell); a periodic
// direction on one process wraps to the far side. Only with linear tracer
// weights (ctr_lininterp); local, no messages.
void add_ghost_points(FView<double, 4> a, int nx, int ny, int nz, int nb);

}  // namespace orv
