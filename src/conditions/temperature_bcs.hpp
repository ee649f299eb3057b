// Temperature at the physical walls: the ghost values that impose the
// configured top, bottom and side conditions, and the prescribed wall
// temperatures of the time-dependent benchmark experiment.
//
// The wall lies halfway between a ghost cell and its inner neighbour: a wall
// temperature Tw is imposed by ghost = 2 Tw - inner, zero flux by
// ghost = inner, an inflow temperature by ghost = the value.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Fills the wall ghosts of the temperature field t (scalar_layout of g:
// -1:nx, -1:ny, -1:nz, 1:nb; other bounds end the run) of the level g, in the order x walls, y walls, top
// (with continental rafts), bottom; interior cells are not changed. Periodic
// and Yin-Yang sides are left to the halo exchange, which must have run
// before. Collective over g's mesh when the bottom mode is "iso0flux" (the
// mean of the lowest cell level is a global sum); local otherwise.
void enforce_tbcs(FView<double, 4> t, const geominfo& g, const WallValues& walls);

// Temperature outside an inflow wall for the cooled-lithosphere code:
// erf((domain_depth - z) / blthick); x and y are not used.
double a_outside(double x, double y, double z);

// Top and bottom wall temperatures of the time-dependent benchmark at model
// time `time`: polynomials in time up to 0.14, held at their values at 0.14
// afterwards (and for a time that is not a number).
void clb_topbot(double time, double& top, double& bot);

}  // namespace orv
