// Initial flow field: read from a frame (imode_vp "read"), or at rest with
// the reference pressure of the adiabat when the solver works with the total
// pressure.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// Fills the velocity-pressure field u of the finest grid: the "_vp" file of
// input_file and input_frame when imode_vp begins with "read"; otherwise
// zero velocity with pressure 0, or in total-pressure runs the reference
// pressure at each layer's centre level (ghost rows and columns included);
// then halos and wall values (by the wall rules with the wall values w). A
// frame's erupted total comes back in erupta (left alone otherwise). The
// viscosity field is not needed. Collective.
void init_vp(const FView<double, 5>& u, const WallValues& w, int nx, int ny, int nz, int nb, double& erupta);

}  // namespace orv
