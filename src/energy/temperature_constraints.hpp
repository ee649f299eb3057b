// Constraints that overwrite the temperature after it has changed: the
// sticky-air layer held at the surface temperature, and the top region
// relaxed towards the reference adiabat. Neither refreshes ghost values nor
// communicates; each process treats its own block.
#pragma once

#include "base/farray.hpp"

namespace orv {

// With an air layer: every interior cell whose air fraction exceeds
// air_threshold takes the top wall temperature topt. Every local layer is
// swept, so the result does not depend on the process layout.
void set_air_isothermal(const FView<double, 4>& t, const FView<const double, 5>& c, int nx, int ny, int nz, int nb,
                        double topt);

// With topregion_adiabatic: every layer whose centre lies above topregion_z
// (ghost rows and columns included) relaxes towards the reference adiabat
// (towards 0 in incompressible runs) with half-life topregion_thalf over the
// step dt.
void set_topregion_adiabatic(const FView<double, 4>& a, int nx, int ny, int nz, int nb, double dt);

}  // namespace orv
