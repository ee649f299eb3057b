// Heat capacity and thermal expansivity including the latent heat and the
// density change of the phase changes moving through their temperature
// range (the effective heat capacity and expansivity of the energy
// equation), per point and as fields, and the phase-index field.
#pragma once

#include <span>

#include "base/farray.hpp"

namespace orv {

// Effective heat capacity and expansivity at local cell iz (the ordinary
// property at the cell centre; the phase-change term at half-level
// 2*(iz + iz0) + ipos), for temperature t with tp and tm above and below,
// composition c and melt f.
double eff_cp_energy(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
                     std::span<const double> f);
double eff_expan_energy(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
                        std::span<const double> f);

// The same at height z above the bottom (inside this process's block), for
// one temperature t; a height outside the local half-levels ends the run.
double eff_cp_energy_z(double z, double t, std::span<const double> c, std::span<const double> f);
double eff_expan_energy_z(double z, double t, std::span<const double> c, std::span<const double> f);

// Fills the effective heat-capacity and expansivity fields (finest grid) on
// every owned column, ghost levels included where they belong to a
// neighbouring process and the wall ghost levels from the nearest interior
// level. No halo exchange.
void calc_cp_expan_eff(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f, int nx,
                       int ny, int nz, int nb, const FView<double, 4>& cp, const FView<double, 4>& expan);

// Phase index per cell: how far down its sequence of transitions the local
// material is (the deepest phase of the first three systems gets the
// largest count). Ends with the halo exchange and the scalar wall rule.
void calc_phasefld(const FView<double, 4>& phasefld, const FView<const double, 4>& t, const FView<const double, 5>& c,
                   const FView<const double, 5>& f, int nx, int ny, int nz, int nb);

}  // namespace orv
