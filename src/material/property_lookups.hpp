// Material properties at one point, from the reference profiles.
//
// Each profile (tref, rhoref, expanref, cpref, tcondref of record refstat)
// holds one value per vertical half-level k = 2*iz + ipos (ipos 0 the wall
// below cell iz, 1 its centre; k = 0 the bottom wall, 2*nztot the top wall),
// per layer and per phase system. A lookup mixes the profiles at its level by
// the fraction of the point's material in each layer of each system, which
// follows from the local temperature (that moves the transitions), the
// composition c and the melt fractions f (c[i-1] is composition field i).
//
// An ordinary (local) lookup takes this process's local cell index iz; the
// level is 2*(iz + iz0) + ipos. A temperature t or tp of -99 makes it a
// reference lookup: the temperatures come from the reference adiabat, the
// composition from the reference mixture (the caller's composition is
// ignored, its melt fractions count), and iz is the global cell index.
// Levels outside 0..2*nztot are clamped. In table mode (perplex_properties)
// density, expansivity and heat capacity come from the property tables;
// conductivity and reference temperature always from the profiles.
#pragma once

#include <span>

#include "base/farray.hpp"

namespace orv {

// Profile x (0:2*nztot, 1:5, 1:8) mixed at the point.
double fx(const FArray<double, 3>& x, int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
          std::span<const double> f);

// Density, thermal expansivity, heat capacity, conductivity and reference
// temperature of the local material, in the run's units.
double frho(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f);
double fexpan(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f);
double fcp(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f);
double ftcond(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f);
double ftref(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f);

// The same for the reference material on the reference adiabat at global
// cell iz, position ipos.
double frho_ref(int iz, int ipos);
double fexpan_ref(int iz, int ipos);
double fcp_ref(int iz, int ipos);
double ftcond_ref(int iz, int ipos);
double ftref_ref(int iz, int ipos);

// Reference temperature at height z above the bottom, linear between
// half-levels, for the caller's melt fractions (its composition is not
// used). A height outside the half-levels ends the run.
double ftref_z(double z, std::span<const double> c, std::span<const double> f);

// Reference conductivity at the top and bottom walls (process 0 prints a
// warning that it is the reference state's).
double toptcond();
double bottcond();

// Reference thermal diffusivity at the top and bottom walls.
double topkappa();
double botkappa();

}  // namespace orv
