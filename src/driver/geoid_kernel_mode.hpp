// Geoid-kernel mode of the main program: in place of the time loop, the
// density and viscosity of the initial state, the response kernels, and the
// end of message passing.
#pragma once

#include "conditions/wall_values.hpp"
#include "driver/fields.hpp"
#include "stokes/stokes_solver.hpp"

namespace orv {

// Computes the kernels of degree lmax from the initial fields and stops
// message passing; the run then ends without the end-of-run report. walls:
// the run's wall values. The field files it writes carry the erupted total
// `erupta` of the run's melt budget. Collective.
void geoid_kernel_mode(FieldArrays& f, StokesSolver& sd, const WallValues& walls, double erupta);

}  // namespace orv
