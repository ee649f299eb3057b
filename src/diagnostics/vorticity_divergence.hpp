// Vorticity and horizontal divergence of the flow, level by level over the
// whole domain: per level the area-weighted root mean square, the minimum
// and the maximum of the magnitude of the horizontal vorticity, of the
// vertical vorticity and of the horizontal divergence, and the same three
// for the whole domain. The formulas are the Cartesian ones; spherical and
// cylindrical grids get them applied to their angular spacings, with a
// warning that the profiles are not correct there.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// u: velocity-pressure field of the finest grid g (other bounds end the
// run). Outputs, every process receiving the same values:
//  - vor (1:3, 0:nztot, 1:2): (rms, min, max) per level of the horizontal
//    vorticity magnitude (1; level iz is the wall below cell iz, nztot the
//    top wall) and of the vertical vorticity (2; level iz is cell iz, level
//    nztot the ghost layer above the top cells);
//  - div (1:3, 0:nztot): the same for the horizontal divergence;
//  - vorg (1:3, 1:2), divg (1:3): the same for the whole domain. Its rms
//    integrates the levels' mean squares over height without dividing by
//    the domain depth (a volume rms when the depth is 1); the top-wall row
//    of the vertical vorticity and the divergence is left out of it but
//    counts for the extremes.
// Collective over the mesh of g; a grid other than the finest ends the run.
void vorticity_divergence(FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g,
                          FView<double, 3> vor, FView<double, 2> div, FView<double, 2> vorg, FView<double, 1> divg);

}  // namespace orv
