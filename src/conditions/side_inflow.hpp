// Prescribed normal velocity of x walls with the letter "s" or "l": a
// profile over height for both x walls, the net side inflow it carries and
// the vertical velocity through a permeable bottom that balances it.
//
// "l": grows linearly with height up to domain_depth - blthick, constant
// (v_spread) above. Any other letter of the minus wall: the flow of a shear
// layer driven by a uniform stress through the reference viscosity column
// (the integral of 1/eta from the bottom), scaled to v_spread at the top
// wall. The plus wall has a profile only with "l" (inflow, negative).
#pragma once

#include <functional>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// Rebuilds w.vx_bc (allocated on the first call; (1:2, -1:nztot) built
// over the global column, then shifted to this process's levels),
// w.sideflux and w.botvz. eta_at_wall(iz), iz = 0..nztot, is the
// viscosity at the wall below global cell iz (called only for the
// stress-driven profile). Prints a line on every process; no communication.
void side_inflow_profile(WallValues& w, const std::function<double(int iz)>& eta_at_wall);

// Writes "contvbcs2.dat" in the working directory (a diagnostic nothing in a
// run calls): for each block and ix = 0..nx-1 a free-format line of ix and
// vx at y index 0 in the top cell and in the ghost above it.
void write_vbcs(FView<const double, 4> vx, int nx, int ny, int nz, int nb);

}  // namespace orv
