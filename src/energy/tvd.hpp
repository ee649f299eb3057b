// TVD advection: a direction-split, flux-limited upwind finite-volume scheme
// that moves a cell-centred scalar with the mass fluxes through the cell
// faces. Each sweep changes a cell by the difference of its face fluxes less
// the field's value at the start of the step times the difference of its
// face mass fluxes, so a uniform field stays uniform even where the discrete
// mass fluxes do not balance.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Multiplies the face components 1..3 of f (velocity-pressure layout of
// level gl, ghosts included) by the metric factor of their face over
// divisor: spherical r sin(theta), r and r^2 sin(theta); cylindrical r on
// the radial faces only. Call in curved geometries only.
void scale_by_face_metric(const FView<double, 5>& f, const geominfo& gl, int nx, int ny, int nz, int nb,
                          double divisor);

// Mass flux through every face of the finest grid: face density times
// normal velocity (times the face area when xareas), in every geometry.
// u velocity-pressure, rho density with current ghosts; flux receives the
// velocity-pressure layout (component 4 unused), its wall values by the
// velocity rules with the wall values w. Collective.
void u_to_facemassflux(const FView<const double, 5>& u, const FView<const double, 4>& rho, const FView<double, 5>& flux,
                       const WallValues& w, int nx, int ny, int nz, int nb, bool xareas);

// Flux limiter phi(r) chosen by tvd_limiter: 0 upwind, 1..2 the Sweby family
// (1 minmod, 2 superbee), 3 monotonized central; another value stops the run.
double limiter_function(double r);

// One step dt of field a (scalar layout, ghosts current) with face mass
// fluxes mf and cell masses mass (interior values) on grid record g: an x,
// a y and a z sweep (a missing direction of a 2-D grid is skipped). A plus
// wall that lets material through (a permeable side, top) carries the
// upwind value across it: the interior value on outflow, the ghost (inflow)
// value on inflow. Ghost values are left for the caller. Collective.
void tvd_advection(const FView<double, 4>& a, const FView<const double, 5>& mf, const FView<const double, 4>& mass,
                   int nx, int ny, int nz, int nb, const geominfo& g, double dt);

}  // namespace orv
