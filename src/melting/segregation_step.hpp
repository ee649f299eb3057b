// Cell pass of the melt-segregation step: the segregation velocities of
// every partially molten cell held to a Courant number of at most 1, and in
// compressible runs the heating of the cell by the dissipation of the melt's
// flow through the matrix and by the adiabatic compression of both phases.
#pragma once

#include "base/farray.hpp"

namespace orv {

// f (melt fields), c (composition fields), rho: read; t: heated in place
// (cell by cell upward, so a cell reads the cell below as already heated),
// then given fresh ghost values; vm, vs (melt and solid velocity, scalar
// layout, positive upward): divided by the Courant number max(|vm|, |vs|)
// dt / cell height where it exceeds 1, with a warning from the owning
// process, then their ghost values refreshed by the wall rule of the
// segregation velocities so that a move reads the reduced neighbours.
// Collective (halo updates).
void segregation_cell_pass(const FView<const double, 5>& f, const FView<double, 4>& t, const FView<const double, 5>& c,
                           const FView<const double, 4>& rho, const FView<double, 4>& vm, const FView<double, 4>& vs,
                           int nx, int ny, int nz, int nb, double dt);

}  // namespace orv
