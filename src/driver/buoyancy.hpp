// Buoyancy of the Stokes equations: the right-hand side built from the
// density, the static (hydrostatic) pressure profile integrated from the
// mean buoyancy of every level, the pressure field preset from it, and the
// prescribed cellular flow of the tracer-advection benchmark.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// Right-hand side and static pressure from the density `rho4rhs` (scalar
// field of the finest grid) and, with 3-D gravity, the gravity vector `grav`
// (velocity-pressure layout). `rhs` is cleared first; its z component takes
// the buoyancy on every horizontal wall (the thickness-weighted mean density
// of the two half cells that meet there). `p_static` (-1:nztot) is the
// pressure integrated downwards from zero at the top wall over the mean
// buoyancy of every level. Then either, in total-pressure mode, the pressure
// component of `u` is preset from `p_static` on the first pass (`first`), or,
// without 3-D gravity, the mean buoyancy of every level is removed from the
// z component, so that the solver works with the dynamic pressure.
// Collective over the finest mesh. Fields of other bounds than those of the
// finest grid end the run (grav is read only with 3-D gravity).
void setup_rhs_pstatic(FView<double, 5> rhs, FView<const double, 4> rho4rhs, FView<const double, 5> grav,
                       FView<double, 1> p_static, FView<double, 5> u, bool first);

// The pressure component of `u` on every local level -1 .. nzpn of grid.gl (all x, y
// and blocks) set to `p_static` at the matching global level.
void set_pfield_static(FView<double, 5> u, FView<const double, 1> p_static);

// The analytic cellular flow of the tracer-advection benchmark on the whole
// grid (the benchmark runs on one process), with halo and wall values (the
// wall rules with the wall values w).
void wqnbm_vel(FView<double, 5> u, const WallValues& w);

}  // namespace orv
