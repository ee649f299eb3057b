// Spherical harmonics: the fully normalised associated Legendre function and
// the complex orthonormal harmonic built on it.
//
// Conventions: theta is the colatitude (0 at the north pole), phi the
// longitude, both in radians. pbar(theta, l, m) is normalised over the half
// range (the integral of pbar^2 sin(theta) over 0..pi is 1) and carries no
// (-1)^m factor, so pbar(theta, m, m) > 0 inside 0 < theta < pi.
// ylm = pbar * exp(i m phi) / sqrt(2 pi), orthonormal on the unit sphere.
#pragma once

#include <complex>

namespace orv {

// Normalised associated Legendre function of degree l and order m at
// colatitude `the`, by the upward recurrence in degree from the diagonal;
// 0 when m > l. Orders 0 <= m <= l.
double pbar(double the, int l, int m);

// Complex spherical harmonic Y_lm(theta, phi).
std::complex<double> ylm(double theta, double phi, int l, int m);

}  // namespace orv
