// Restriction of the four-component Stokes residual (x, y, z momentum on the
// faces, continuity at the cell centres) from a level to the next coarser
// one, where it becomes the right-hand side of the coarse correction.
//
// Residual fields have the velocity-pressure layout
//   (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Overwrites rc with the restriction of rf. gf0 is the fine level on its own
// processes, gf1 the fine level on the coarse level's processes (read only
// when the two levels differ in process count), gc the coarse level.
// Collective over the fine level's processes when the counts differ.
void res_to_coarse(FView<const double, 5> rf, const geominfo& gf0, const geominfo& gf1, int nxf, int nyf,
                   int nzf, int nbf, FView<double, 5> rc, const geominfo& gc, int nxc, int nyc, int nzc,
                   int nbc);

// Fixed factor-2 stencils, continuity weighted by the cell volumes of gf and
// gc; both fields on the same processes.
void res_to_coarse_ncpusamev(FView<const double, 5> rf, int nxf, int nyf, int nzf, int nb, FView<double, 5> rc,
                             int nxc, int nyc, int nzc, const geominfo& gf, const geominfo& gc);

// General kernel: weights built for the actual factors (1 or 2 per
// direction); both fields on the same processes (gf the fine level in the
// coarse level's layout). The continuity residual is weighted by the cell
// volumes of gf and gc at the interior coarse cells, as in the fixed-stencil
// kernel, so that the coarse right-hand side does not depend on which kernel
// the process layout selects (the cell volumes vary in spherical geometry).
void res_to_coarse_ncpusame(FView<const double, 5> rf, int nxf, int nyf, int nzf, int nb, FView<double, 5> rc,
                            int nxc, int nyc, int nzc, const geominfo& gf, const geominfo& gc);

// Weight table r(-1:1, -1:1, -1:1, 1:4) of the general kernel for the
// factors xr, yr, zr.
void fill_r(FView<double, 4> r, int xr, int yr, int zr);

}  // namespace orv
