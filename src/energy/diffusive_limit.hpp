// The diffusive limit of the time step, fixed at start-up from the
// reference diffusivity at the walls (energy/time_step.hpp combines it with
// the limits of the current fields in every step).
#pragma once

namespace orv {

// Normalises the implicit-conduction switches (diffusion_implicit,
// diffusion_beta of record timestep) and returns the diffusive limit from
// the reference diffusivity at the walls. In three dimensions the limit is
// held to the explicit stability bound of a three-dimensional grid (2/3 of
// the two-dimensional one). Stops the run when diffusion_beta is outside
// [0, 1] with implicit conduction.
double setup_dt_diff(double alpha_diff);

}  // namespace orv
