// Gravitational potential of the density anomalies and the deflected
// boundaries of the spherical shell, divided by 4 pi G in the run's density
// and length units: at both boundaries, in every layer, and the body force
// -rho grad(phi) it exerts. Multiply by gcoeff() to get physical values.
//
// Two-valued arrays hold the core-mantle boundary (1) and the surface (2).
#pragma once

#include <string>

#include "base/farray.hpp"
#include "diagnostics/spherical_harmonics.hpp"

namespace orv {

// 4 pi G times the depth, density and gravity scales of the run
// (d_dimensional dens_dimensional / g_dimensional; 4 pi G in SI units in a
// dimensional run, whose scales are 1).
double gcoeff();

// x to the integer power n by repeated multiplication (n < 0 divides).
double ipow(double x, int n);

// One line of the degree table the geoid and the potential print: l, m,
// then the real and imaginary parts of the core-mantle boundary topography,
// the surface topography and the surface geoid.
std::string degree_table_line(int l, int m, cplx cmb, cplx surface, cplx geoid);

// Radius of the centre of global layer ir and its thickness.
double layer_radius(int ir);
double layer_thickness(int ir);

// The two forward transforms shared by the geoid and the potential:
// cs_lm (1:2, 0:lmax, 0:lmax) of the boundary topography cs
// (1:2, -1:nx, -1:ny, 1:nb), and drho_lm (0:lmax, 0:lmax, 0:nztot-1) of the
// density rho with each layer's global mean removed. Collective.
void boundary_and_anomaly_spectra(FView<const double, 4> rho, FView<const double, 4> cs, int lmax,
                                  FArray<cplx, 3>& cs_lm, FArray<cplx, 3>& drho_lm);

// The potential of the anomalies of rho and of the boundary mass sheets of
// the topography cs (density contrasts drho_cmb, drho_surf): geoid_lm
// (1:2, 0:lmax, 0:lmax) at the boundaries and geoidr on the grid, cs_lm the
// coefficients of cs, gphi (scalar field) at every cell centre, the inner
// ghost layers and the horizontal ghost ring included. Degree 0 is 0.
// Returns at once, changing nothing, outside the spherical shapes.
// Collective.
void calc_gravpotl3d(FView<const double, 4> rho, FView<const double, 4> cs, int lmax, FView<cplx, 3> geoid_lm,
                     FView<double, 4> geoidr, FView<cplx, 3> cs_lm, FView<double, 4> gphi);

// Components 1-3 of rhogradphi (velocity-pressure layout) on the faces
// 0..n of each direction: -(mean density of the two cells) times the
// gradient of phi across the face. Component 4 is not written. Stops the
// run in a cylindrical domain. Local.
void dens_grad_phi(FView<const double, 4> rho, FView<const double, 4> phi, FView<double, 5> rhogradphi);

}  // namespace orv
