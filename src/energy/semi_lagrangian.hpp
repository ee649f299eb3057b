// Semi-Lagrangian advection: every cell centre takes the value found at the
// point from which the flow carried it during the step, traced back with a
// fourth-order Runge-Kutta step through the interpolated velocity, and
// interpolated in the old field by a bounded rule of order 1, 2 or 3.
#pragma once

#include "base/farray.hpp"

namespace orv {

// Advances the interior of a (finest grid scalar layout, ghosts current;
// the ghosts are left as they were) by one step dt of the velocity u, with
// interpolation order iord (1..3; another order stops the run). Prints the
// change of the volume mean per unit time that the scheme introduced.
// Collective (one global sum).
void advect_field(const FView<double, 4>& a, const FView<const double, 5>& u, int nx, int ny, int nz, int nb,
                  double dt, int iord);

// Value of one block `a` (-1:nx, -1:ny, -1:nz) at the point (x, y, z):
// trilinear (a_i1), bounded quadratic on the 3x3x3 cells around the nearest
// centre (a_i2), bounded cubic on a 4x4x4 stencil (a_i3).
double a_i1(double x, double y, double z, const FView<const double, 3>& a, int nx, int ny, int nz);
double a_i2(double x, double y, double z, const FView<const double, 3>& a, int nx, int ny, int nz);
double a_i3(double x, double y, double z, const FView<const double, 3>& a, int nx, int ny, int nz);

// Tensor-product parts: v holds the 3x3x3 (4x4x4) values (1-based), ny3 the
// y extent of the array they come from (3 in a run with ny = 1: the middle
// (first) row is taken instead of interpolating in y).
double bnded_2order_interp(const FView<const double, 3>& v, int ny3, double xi, double eta, double zeta, double dzm,
                           double dzp);
double bnded_3order_interp(const FView<const double, 3>& v, int ny3, double xi, double eta, double zeta);

// One-dimensional bounded interpolates: the parabola through values at
// -1, 0, 1 limited to their range; the cubic through values at -1.5, -0.5,
// 0.5, 1.5 limited to the range of the two central ones.
double a1d2oint(double s, double am, double a0, double ap);
double a1d3oint(double s, double a1, double a2, double a3, double a4);

}  // namespace orv
