// One time step of grain-size evolution on every tracer of the process: the
// damage work and stress of the flow are prepared on the grid, then each
// tracer's grain size (with two phases: both sizes and the interface
// curvature) grows and is damaged at its own temperature, or is reset when
// the tracer crossed a transition depth during the step.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// dt: the time step (s). u: velocity-pressure field of the finest grid (its
// ghost layers are refreshed here, by the wall rules with the wall values
// walls); eta: the viscosity field with its slots.
// On return stresswk holds the stress second invariant and diss the damage
// work (the viscous dissipation times the dislocation-and-plastic share),
// both with refreshed ghost layers, their y ghosts at the domain's y walls
// extrapolated geometrically from the interior. Reads each tracer's temperature slot,
// which must exist. Collective (halo updates, the dissipation and stress
// routines).
void gsevolution(TracerStore& ts, double dt, FView<double, 5> u, FView<const double, 5> eta,
                 FView<double, 4> stresswk, FView<double, 4> diss, const geominfo& g,
                 const WallValues& walls);

// Share of the deformation done by dislocation creep and plasticity at
// point (ix, iy, iz, ib): the eta slot where the rheology keeps one;
// otherwise 1 without diffusion creep and 0 with diffusion creep alone.
double damage_share(FView<const double, 5> eta, int ix, int iy, int iz, int ib);

// Replaces the y ghosts of every interior (x, z) position of a, the lower
// one when minus_wall and the upper one when plus_wall, by a geometric
// extrapolation from the two nearest values inward; where either of those
// is not positive, by the nearest value (a zero-gradient copy). Ghosts that
// are not replaced keep their values.
void extrapolate_y_ghosts(FView<double, 4> a, int nx, int ny, int nz, int nb, bool minus_wall, bool plus_wall);

}  // namespace orv
