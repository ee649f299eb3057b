// Grid records of the multigrid levels and of the intermediate process
// layouts: every record is filled by sampling and summing the global grid,
// so a coarse level's metric is exactly the union of the fine cells it covers.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Level records gm(0:20, 0:2): column 0 holds level l on its own layout,
// column 1 level l on the layout of level l+1, column 2 level l on the
// layout of level l-1 (the last two only where the process counts differ).
using geominfo_levels = FArray<geominfo, 2>;

// Level table of a hierarchy: the index of the coarsest level (levels
// 0..ngrid) and, per level, the cells per process in x, y, z and the blocks
// per process, and the processes along x, y, z and over the blocks.
struct LevelTable {
  int ngrid = 0;
  FArray<int, 1> nxm{Range{0, 20}}, nym{Range{0, 20}}, nzm{Range{0, 20}}, nbm{Range{0, 20}};
  FArray<int, 1> nnxm{Range{0, 20}}, nnym{Range{0, 20}}, nnzm{Range{0, 20}}, nnbm{Range{0, 20}};
};

// An empty set of level records with the bounds above.
geominfo_levels make_geominfo_levels();

// Fills record g for nxc*nyc*nzc cells and nbc blocks per process on
// nnx*nny*nnz*nnb processes; its communicators are split from those of
// gcomm (g and gcomm may be the same record). With idle_duplicates (a
// setting of the solver that builds the levels) the duplicates of a
// process beyond the first are idle. Collective over gcomm's mesh.
void coarse_geominfo(int nxc, int nyc, int nzc, int nbc, int nnx, int nny, int nnz, int nnb, geominfo& g,
                     const geominfo& gcomm, bool idle_duplicates);
// The same with idle_duplicates from the settings record (the finest grid at
// start-up).
void coarse_geominfo(int nxc, int nyc, int nzc, int nbc, int nnx, int nny, int nnz, int nnb, geominfo& g,
                     const geominfo& gcomm);

// Fills the level records from the level table t (idle_duplicates as
// above). Collective.
void geom_multi(const LevelTable& t, geominfo_levels& gm, bool idle_duplicates);

// Releases the finest record and the global grid arrays (end of run).
void deallocate_geom();

}  // namespace orv
