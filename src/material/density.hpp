// Density fields from temperature, composition and melt, and the few
// density-derived quantities other subsystems need.
#pragma once

#include <span>
#include <vector>

#include "base/farray.hpp"

namespace orv {

// Fills the scalar field dens (finest grid, ghosts included) by mode:
//  0: density0 everywhere (no halo exchange);
//  1: the reference density of each level's cell centres;
//  2: the actual density: reference density of the local material times
//     (1 - (T - Tref)*alpha*drho_thermal), plus the compositional contrasts,
//     minus the melt contrast;
//  3: as 2 with the buoyancy of the phase changes.
// Modes 1 to 3 end with a halo exchange and the zero-gradient scalar wall
// rule. Collective.
void calc_dens(const FView<double, 4>& dens, const FView<const double, 4>& t, const FView<const double, 5>& c,
               const FView<const double, 5>& f, int nx, int ny, int nz, int nb, int mode);

// Density of the solid part minus that of the melt part at one point (a
// local lookup at cell iz, position ipos).
double fdrho_sol_liq(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
                     std::span<const double> f);

// nrho = rho over the reference density of each cell's level. Collective.
void calc_normaliseddens(const FView<const double, 4>& rho, int nx, int ny, int nz, int nb, const FView<double, 4>& nrho);

// Volume-weighted mean reference density between heights z0 <= z1.
double frhomean(double z0, double z1);

// Integral of 1/(reference density) from the bottom wall to every
// half-level of the grid (2 nztot + 1 values), built by whoever places
// tracers by density and passed to the two routines below.
std::vector<double> orho_integral();

// The integral at height zold, interpolated in the table, at most
// domain_depth.
double z_orhotrans(double zold, std::span<const double> orho_int);

// zref * z_orhotrans(zold) / z_orhotrans(zref): the height at which a
// uniformly drawn height zold places a tracer in a compressible run.
double z_equal_tr_per_dens(double zold, double zref, std::span<const double> orho_int);

}  // namespace orv
