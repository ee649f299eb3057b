// Coarsest-level right-hand side of a multigrid cycle: the parts the
// discrete Stokes problem cannot balance are taken out before the
// coarsest-level sweeps.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Removes from the residual r (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4) of level g
// the volume mean of its continuity component (ghosts included) and, on the
// Yin-Yang shell, the net rigid rotation of its momentum components (after
// a halo update of r, which the rotation reads at the faces it shares).
// Collective over g's mesh.
void remove_mean_res(FView<double, 5> r, int nx, int ny, int nz, int nb, const geominfo& g);

}  // namespace orv
