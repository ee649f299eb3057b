// Moving a cell-based scalar field between neighbouring levels of a
// multigrid hierarchy: restriction of a fine field (a residual) to the next
// coarser level and prolongation of a coarse field (a correction) to the
// next finer one. Used by the scalar Poisson multigrid and by implicit
// conduction.
//
// Fields are scalar fields of their level, (-1:nx, -1:ny, -1:nz, 1:nb).
// zlevel 1 (any non-zero value) places the values at the cell centres; 0 on
// the wall below each cell, so that layer nz is the top wall. Between two
// levels every direction is halved or kept (one cell, or the vertical of a
// horizontal hierarchy).
//
// Level records as the level table builds them: gf0 = gm(ig,0) is the fine
// level on its own processes, gf1 = gm(ig,1) the fine level on the coarse
// level's processes (read only when the two process counts differ), gc =
// gm(ig+1,0) the coarse level. Every process of both levels calls the
// wrappers together (the halo updates and layout moves are collective).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Fills c, interior and ghosts, with the restriction of f: the mean of the
// fine children (cell-centred), or of the fine wall points that coincide
// with the coarse wall (wall-located).
void scalar_to_coarse(FView<const double, 4> f, int nxf, int nyf, int nzf, int nbf, const geominfo& gf0,
                      const geominfo& gf1, FView<double, 4> c, int nxc, int nyc, int nzc, int nbc,
                      const geominfo& gc, int zlevel);

// The restriction kernel: both fields on the same processes, nb blocks.
void scalar_to_coarse_ncpusame(FView<const double, 4> f, int nx, int ny, int nz, int nb, FView<double, 4> c,
                               int nxc, int nyc, int nzc, const geominfo& gc, int zlevel);

// Overwrites f, interior and ghosts, with the prolongation of c: piecewise
// constant (cell-centred), or injection on the coinciding walls and linear
// between them (wall-located). A caller that adds a correction prolongs into
// a work field.
void scalar_to_fine(FView<double, 4> c, int nxc, int nyc, int nzc, int nbc, const geominfo& gc,
                    FView<double, 4> f, int nxf, int nyf, int nzf, int nbf, const geominfo& gf0,
                    const geominfo& gf1, int zlevel);

// The prolongation kernel: both fields on the same processes, nb blocks.
void scalar_to_fine_ncpusame(FView<const double, 4> c, int nxc, int nyc, int nzc, int nb, FView<double, 4> f,
                             int nx, int ny, int nz, const geominfo& gf, int zlevel);

}  // namespace orv
