// Length of the time step: the advective and diffusive Courant limits of the
// current fields, and the rule that combines them with the diffusive limit
// of start-up (energy/diffusive_limit.hpp), the frame interval and the
// doubling cap.
//
// Fields are views of the finest grid (grid.gl): u velocity-pressure, vmelt
// melt and segregation velocity (two components, read only with melting and
// melt segregation), tcond face conductivities (components 1..3 read), rho
// and cp cell fields. Every routine that reduces is collective over the
// finest mesh.
#pragma once

#include "base/farray.hpp"

namespace orv {

// Time in which the fastest flow (and, with melt segregation, the fastest
// melt) crosses one cell; infinity when everything is at rest. Collective.
double courant_dt_advection(FView<const double, 5> u, FView<const double, 5> vm, int nx, int ny, int nz, int nb);

// A quarter of the smallest cell diffusion time h^2 rho cp / k. Collective.
double courant_dt_diffusion(FView<const double, 5> tcond, FView<const double, 4> rho, FView<const double, 4> cp,
                            int nx, int ny, int nz, int nb);

// Largest step for which donor-cell transport stays bounded: the inverse of
// the largest sum, over the directions, of a cell's outflow rates |v|/h.
// Infinity at rest. Collective.
double advective_sum_limit(FView<const double, 5> u, int nx, int ny, int nz, int nb);

// Largest stable step of explicit conduction with the current conductivity,
// density and heat capacity: the inverse of the largest diagonal of the
// conduction operator (its sum of neighbour weights times 1/(rho cp)).
// Infinity without conduction. Collective.
double explicit_conduction_limit(FView<const double, 5> tcond, FView<const double, 4> rho, FView<const double, 4> cp,
                                 int nx, int ny, int nz, int nb);

// The step of this pass. dt_old is the previous step; dt_diff is the
// diffusive limit (recomputed here only with magma-enhanced conductivity);
// dt_adv receives alpha_adv times the advective limit, held to the donor-cell
// bound of the summed Courant numbers. first_call is the caller's flag for
// the first call of the run: the doubling cap is skipped then and the flag
// is cleared. With explicit conduction the step is also held to the
// explicit stability limit of the current fields times alpha_diff.
double set_timestep(FView<const double, 5> u, FView<const double, 5> vmelt, FView<const double, 5> tcond,
                    FView<const double, 4> rho, FView<const double, 4> cp, int nx, int ny, int nz, int nb,
                    double dt_old, double& dt_diff, double& dt_adv, bool& first_call);

}  // namespace orv
