// Advection driver: carries one cell-centred scalar field (temperature, or
// the first composition field) with the flow for one time step by the scheme
// that advection_scheme names (donor cell, semi-Lagrangian, TVD or MPDATA),
// with potential temperature in compressible runs with phase changes,
// density and metric weighting of the MPDATA velocities, the advective row
// of the heat budget, the Lenardic filter of composition and the ghost
// refresh by the field's boundary rules.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// a: the field (finest grid scalar layout, ghosts current), advanced in
// place; u velocity-pressure; rho density (ghosts current); c, f composition
// and melt fractions; w: the wall values in force (the wall rules of the
// temperature and the velocities); tfield: a is temperature; outside_val:
// inflow value of a field that is not temperature; iordin: MPDATA passes or
// semi-Lagrangian order; enprof row 1 receives the advective temperature
// rate (temperature only); lenardic: Lenardic filter (composition only).
// Collective.
void advection_field(const FView<double, 4>& a, const FView<const double, 5>& u, const FView<const double, 4>& rho,
                     const FView<const double, 5>& c, const FView<const double, 5>& f, const WallValues& w,
                     bool tfield, int nx, int ny, int nz, int nb, double outside_val, double dt, int iordin,
                     const FView<double, 2>& enprof, bool lenardic);

// The Lenardic filter of a composition field a on the owned cells: clamps
// it to [0, 1]; where the advection over- or undershot [0, 1], values within
// the overshoot of the bound are snapped to it, and the lost amount is spread
// over the cells strictly between 0 and 1. Collective.
void lenardic_filter(const FView<double, 4>& a, int nx, int ny, int nz, int nb);

}  // namespace orv
