// The viscosity field on which the Stokes solver works: the law of every
// owned cell of the finest grid, the imposed weak and strong zones, the
// vertical-only or horizontal-only options, zero viscosity in the air above
// a free surface, then the ghost layer and every other slot; and its
// under-relaxed update inside the non-linear iteration.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// temp: temperature; comp, fmelt: composition and melt fractions (x, y, z,
// block, field); u: velocity-pressure field (pressure is component 4); rho:
// density (read by the staggered-point step in density mode); eta: all
// slots rewritten. g: the finest grid record. w: the wall values in force
// (the top wall temperature of the Arrhenius laws, the stiff rafts).
// ivisc_flag: the caller's viscosity-update counter (0..999), advanced by
// one (modulo 1000) so that what was built from the previous viscosity is
// known to be stale. Collective.
void calc_visc(FView<const double, 4> temp, FView<const double, 5> comp, FView<const double, 5> fmelt,
               FView<const double, 5> u, FView<const double, 4> rho, FView<double, 5> eta, const geominfo& g,
               const WallValues& w, int& ivisc_flag);

// Recomputes the field from the current velocities and relaxes the
// cell-centre viscosity geometrically towards it (exponent alpha_eta);
// returns in `change` the root-mean-square relative change over the cells
// whose new viscosity is not zero (zero-viscosity air has no relative
// change; 0 when no such cell exists). A change that is not a finite number
// ends the run. ivisc_flag advances as in calc_visc. Collective.
void calc_visc_change(FView<const double, 4> temp, FView<const double, 5> comp, FView<const double, 5> fmelt,
                      FView<const double, 5> v, FView<const double, 4> rho, FView<double, 5> eta, const geominfo& g,
                      const WallValues& w, double& change, int& ivisc_flag);

}  // namespace orv
