// Spherical harmonics: the fully normalised associated Legendre function,
// the complex orthonormal harmonic built on it, and the transforms between
// fields on the spherical grid and their coefficients.
//
// Conventions: theta is the colatitude (0 at the north pole), phi the
// longitude, both in radians, in the frame of the first Yin-Yang block (the
// second block's cell centres are carried into it). pbar(theta, l, m) is
// normalised over the half range (the integral of pbar^2 sin(theta) over
// 0..pi is 1) and carries no (-1)^m factor, so pbar(theta, m, m) > 0 inside
// 0 < theta < pi. ylm = pbar * exp(i m phi) / sqrt(2 pi), orthonormal on the
// unit sphere. Only orders 0 <= m <= l are stored; a real field is
//   f = sum_l [ Re(c_l0 Y_l0) + 2 sum_{m>=1} Re(c_lm Y_lm) ],
// and a coefficient is the quadrature c_lm = sum f conj(Y_lm) darea.
//
// Coefficient arrays are complex, index order (value, l, m[, layer]) with
// l and m from 0 to lmax; entries with m > l stay 0.
#pragma once

#include <complex>

#include "base/farray.hpp"

namespace orv {

using cplx = std::complex<double>;

// Normalised associated Legendre function of degree l and order m at
// colatitude `the`, by the upward recurrence in degree from the diagonal;
// 0 when m > l. Orders 0 <= m <= l.
double pbar(double the, int l, int m);

// Complex spherical harmonic Y_lm(theta, phi).
cplx ylm(double theta, double phi, int l, int m);

// [prod_{k=1..l} 2k/(2k-1)] / (2l+1): the factor the forward transform
// applies to the order m = l in a y-z slice (the product is empty for l <= 0).
double eqnorm(int l);

// Centre (colatitude, longitude) of local cell (ix, iy) of local block ib of
// the finest grid, in the first block's frame.
void cell_centre_angles(int ix, int iy, int ib, double& theta, double& phi);

// What the forward transform is given: one surface map (a single layer,
// the same on every process of a column, reduced over the processes of a
// layer), or the interior layers of a 3-D field (reduced over the mesh).
// The caller says which, so that a process holding one layer of a 3-D field
// is not taken for a map.
enum class SpecLayers { single_layer, all_layers };

// Forward transform, collective over the finest mesh. `a` is
// (1:nval, -1:nx, -1:ny, 0:nz-1, 1:nb) with nz the local layers (1 for a
// single layer); `c` is (1:nval, 0:lmax, 0:lmax, 0:nzall-1) with nzall 1
// for a single layer and nztot otherwise, filled on every process with the
// global coefficients. Each layer's area mean enters degree 0 only. Stops
// the run ("ERROR: calling shm_spec when not spherical") outside the
// spherical shapes.
void calc_shm_spec(FView<const double, 5> a, int lmax, FView<cplx, 4> c, SpecLayers layers);

// Back transform of one layer: c (1:nval, 0:lmax, 0:lmax) onto the interior
// points of a (1:nval, -1:nx, -1:ny, 1:nb); every ghost is 0. Local.
void spec_to_real2d(FView<const cplx, 3> c, int lmax, FView<double, 4> a);

// Back transform of every layer: c (0:lmax, 0:lmax, 0:nztot-1) onto the
// scalar field a, the horizontal ghost ring and the inner ghost layers
// included; the wall ghost layers stay 0. Local.
void spec_to_real3d(FView<const cplx, 3> c, int lmax, FView<double, 4> a);

// Layers 0..nz-1 of a scalar field of the finest grid, as the forward
// transform takes them (one value per point).
FArray<double, 5> interior_layers(FView<const double, 4> s);

// A surface array (1:nval, -1:nx, -1:ny, 1:nb) seen as a single layer of
// the forward transform's input (same storage).
FView<const double, 5> as_single_layer(FView<const double, 4> s);

// A coefficient array (1:nval, 0:lmax, 0:lmax, 0:nzall-1) set to zero.
FArray<cplx, 4> spec_array(int nval, int lmax, int nzall);

// Layer 0 of a coefficient array as (1:nval, 0:lmax, 0:lmax) (same storage).
FView<cplx, 3> single_layer_coefficients(FView<cplx, 4> c);

}  // namespace orv
