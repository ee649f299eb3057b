// Geoid-kernel mode: the surface geoid and the surface dynamic topography
// produced by a unit density anomaly of one spherical-harmonic shape
// (degree lmax, order lmax/2) placed in each radial level in turn, with the
// self-gravitation of the deflected boundaries and of the anomaly fed back
// into the buoyancy over ten Stokes solves per level. The viscosity,
// density, temperature, composition and melt of the initial state are held
// fixed.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "stokes/stokes_solver.hpp"

namespace orv {

// t, c, f: temperature, composition and melt (passed on to the Stokes
// solver), eta: viscosity with its slots, rho_in: the background density,
// all on the finest grid; lmax >= 1 is the degree (start-up refuses less).
// Writes name_stem + "_kernelGeoid.dat" and name_stem + "_kernelTopo.dat"
// from process 0, one record per global level: the height of its centre,
// then the kernels of degrees 2..lmax (only lmax is computed; the others
// are 0). The field files of the middle level's potential and buoyancy
// carry the run's erupted total `erupta` and the bottom wall temperature
// of `walls`, the run's wall values. Returns at once outside the spherical
// shapes. Collective.
void calc_geoid_kernels(FView<const double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                        FView<double, 5> eta, FView<const double, 4> rho_in, int lmax, const std::string& name_stem,
                        double erupta, const WallValues& walls, StokesSolver& sd);

}  // namespace orv
