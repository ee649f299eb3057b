// Small services of the reference state to the run driver: the Rayleigh
// numbers the reference state implies, the 3-D gravity field of Cartesian
// boxes, and the enthalpy sum of a temperature-like field.
#pragma once

#include <functional>
#include <span>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// A viscosity law at one point: temperature t with tp and tm above and
// below, composition c, melt f, strain rate edot, stress, depth d, spacings
// dzp and dzm above and below, pressure p; returns the viscosity.
using ViscosityLaw = std::function<double(double t, double tp, double tm, std::span<const double> c,
                                          std::span<const double> f, double edot, double stress, double d,
                                          double dzp, double dzm, double p)>;

// Prints on process 0 "Top, bot, volume Rayleigh #s :" with the Rayleigh
// numbers at the top wall, at the bottom wall and averaged over the mantle,
// from the reference lookups and the viscosity law `eta` (the rheology's
// law, given the composition c0 of its reference state, no melt and the
// reference stress).
void calc_ra(const ViscosityLaw& eta, std::span<const double> c0);

// Gravity vector on the velocity points of a Cartesian box (components 1 to 3
// of grav, velocity-pressure layout): the position relative to the box
// centre over the centre-to-corner distance. Other geometries end the run.
void setup_3dgravity(const FView<double, 5>& grav, int nx, int ny, int nz, int nb);

// Sum over the owned interior cells of cell volume * dens * 1200 * t, over
// every process of g's mesh; cp is not read. Collective.
double total_enthalpy(const FView<const double, 4>& t, const FView<const double, 4>& dens, const FView<const double, 4>& cp, int nx,
                      int ny, int nz, int nb, const geominfo& g);

}  // namespace orv
