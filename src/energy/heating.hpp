// Heating terms of the energy equation, each a temperature rate (already
// divided by density times heat capacity): viscous dissipation, adiabatic
// heating of vertical motion, and internal heating (radiogenic sources
// decaying with time, or trace-element heat production) with its spatial
// patterns and composition factors.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Tidal heating pattern of a synchronously rotating moon at horizontal
// position (x, y): (1 + cos(pi x/W1)) (1 + cos(pi y/W2)), the y factor
// left out in two-dimensional x-z runs.
double tidal_diss_io(double x, double y);

// Imposed radial heating pattern at height z, by hs_mode 1..4; another mode
// stops the run.
double hs_3d(double z);

// Adiabatic heating term of every owned cell before division by rho cp,
// -di0 grav0 expan rho T v_z, with v_z the vertical velocity brought to the
// cell centre; zero elsewhere. a temperature, u velocity-pressure.
void adiabatic_heating(const FView<const double, 4>& a, const FView<const double, 5>& u,
                       const FView<const double, 4>& rho, const FView<const double, 4>& expan,
                       const FView<double, 4>& ahwk, const geominfo& g);

// Internal heating rate of owned cell (ix, iy, iz, ib) at model time
// total_time; c and f composition and melt fractions, orhocp 1/(rho cp).
double internal_heating(const FView<const double, 5>& c, const FView<const double, 5>& f, double rho, double orhocp,
                        double total_time, int ix, int iy, int iz, int ib, const geominfo& g);

}  // namespace orv
