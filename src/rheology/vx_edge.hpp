// The side-inflow profiles of the x walls from the viscosity law: the
// stress-driven profile needs the viscosity along the reference column,
// which the rheology knows and the boundary conditions do not.
#pragma once

#include "conditions/wall_values.hpp"

namespace orv {

// The profiles from the viscosity law at the reference temperature,
// composition and stress of the rheology, with no melt, along the reference
// pressure, into the wall values w. Called after the viscosity field
// whenever an x wall has "s" or "l".
void calc_vx_edge(WallValues& w);

}  // namespace orv
