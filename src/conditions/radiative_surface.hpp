// The radiative top: the surface temperature of every column that balances
// the heat conducted up from the top cell (plus the adiabatic term of the
// magma-ocean conductivity) against the grey-body loss above the radiative
// equilibrium temperature, and the lower temperature imposed at the wall
// across the thin, unresolved boundary layer beneath that surface.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Stefan-Boltzmann constant (W m^-2 K^-4), 2 pi^5 k^4 / (15 h^3 c^2) with
// the 2014 CODATA Boltzmann and Planck constants.
inline constexpr double stefan_boltzmann = 5.670366816083269e-8;

// Surface temperature Ts of one column by 20 bisections between Teq and the
// top-cell temperature tc: the balance tc k/h + s Teq^4 + q = s Ts^4 + Tm k/h
// with Tm = Ts + b Ts^3 the wall temperature, s = sigma/f and b =
// magma_toptbl_const/f (f the atmosphere heat-loss factor); k the top face
// conductivity, h the distance of the top cell centre from the wall, q the
// adiabatic term. A column with tc = Teq gets Teq exactly.
double radiative_surface_temperature(double tc, double k, double h, double q);

// Dimensional runs only ("radiative surface requires DIMensional units"
// stops every other run). With a radiative top it solves the balance above
// on every column of this process's maps w.tsurf and w.tsurfm (ghost ring
// included; tsurfm = Ts + b Ts^3) from the temperature t, the conductivity
// tcond (component 3 at level nz: the top wall face) of grid record g and
// the adiabatic term w.km_dta_dr_surf, and process 0 reports area means and
// extremes over the columns each process owns (unless quiet); with any
// other top mode it resets both maps to w.topt_val and returns. Collective
// over g's mesh when the top is radiative.
void set_tsurf_radiative(const FView<const double, 4>& t, const FView<const double, 5>& tcond, int nx, int ny, int nz,
                         int nb, const geominfo& g, WallValues& w);

}  // namespace orv
