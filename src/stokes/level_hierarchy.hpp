// Level hierarchy of the multigrid solvers: the number of levels, each
// level's global size, its process count and split over the directions, and
// the grid records of every level and of the intermediate layouts.
#pragma once

#include "parallel/field_sizes.hpp"
#include "parallel/level_records.hpp"

namespace orv {

// Rewrites the level table of multig (ngrid, nxm..nbm, nnxm..nnbm), builds
// the records gm(l,0) of every level and gm(l,1), gm(l+1,2) where two
// neighbouring levels have different process counts, and prints the table
// on process 0 unless quiet. With `horizontal` true z is never coarsened.
// Collective: every process calls it together.
void setup_multi(bool horizontal, geominfo_levels& gm);

// Releases every allocated record of levels 0..ngrid, columns 0..2.
void free_level_records(geominfo_levels& gm);

}  // namespace orv
