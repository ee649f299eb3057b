// Spherical harmonics: known values of the normalised Legendre function and
// of Y_lm, and orthonormality over a Gauss-Legendre by uniform-longitude
// quadrature of the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "diagnostics/spherical_harmonics.hpp"

namespace orv {
namespace {

constexpr double pi = 3.141592653589793;

TEST(SphericalHarmonics, LegendreKnownValues) {
  for (double th : {0.0, 0.3, 1.2, 2.9}) {
    // The normalisation makes the integral of pbar^2 sin(theta) over 0..pi equal to 1, so degree 0
    // is 1/sqrt(2). Dividing by sqrt(2 pi) then gives the 1/sqrt(4 pi) of Y_00.
    EXPECT_DOUBLE_EQ(pbar(th, 0, 0), 0.7071067811865475);
    EXPECT_NEAR(pbar(th, 1, 0), std::sqrt(1.5) * std::cos(th), 1e-15);
    EXPECT_EQ(pbar(th, 2, 3), 0.0);
    // Degree 2, order 1 and 2 from their closed forms.
    EXPECT_NEAR(pbar(th, 2, 1), std::sqrt(15.0) / 2 * std::sin(th) * std::cos(th), 1e-14);
    EXPECT_NEAR(pbar(th, 2, 2), std::sqrt(15.0) / 4 * std::sin(th) * std::sin(th), 1e-14);
  }
  EXPECT_NEAR(pbar(pi / 2, 1, 1), std::sqrt(3.0) / 2, 1e-15);
  EXPECT_GT(pbar(0.7, 5, 5), 0.0);  // no (-1)^m factor
}

TEST(SphericalHarmonics, YlmKnownValues) {
  struct Point {
    double th, ph;
  };
  for (const Point p : {Point{0.4, 1.1}, Point{1.9, 4.0}, Point{pi / 2, 0.25}}) {
    const std::complex<double> y00 = ylm(p.th, p.ph, 0, 0);
    EXPECT_NEAR(y00.real(), 1 / std::sqrt(4 * pi), 1e-15);
    EXPECT_EQ(y00.imag(), 0.0);
    const std::complex<double> y10 = ylm(p.th, p.ph, 1, 0);
    EXPECT_NEAR(y10.real(), std::sqrt(3 / (4 * pi)) * std::cos(p.th), 1e-15);
    const std::complex<double> y22 = ylm(p.th, p.ph, 2, 2);
    const double a = 0.25 * std::sqrt(15 / (2 * pi)) * std::sin(p.th) * std::sin(p.th);
    EXPECT_NEAR(y22.real(), a * std::cos(2 * p.ph), 1e-15);
    // The positive sine fixes the longitude factor as exp(+i m phi); its conjugate would fail
    // here.
    EXPECT_NEAR(y22.imag(), a * std::sin(2 * p.ph), 1e-15);
  }
}

// Gauss-Legendre nodes and weights on -1..1 by Newton iteration.
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(n, 0.0);
  w.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // The start value lies close to root i, counted down from the largest. For n = 2 and i = 0 it
    // is cos(0.3 pi) = 0.588, against the root 0.577.
    double z = std::cos(pi * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      // The three-term recurrence leaves P_n in p1 and P_(n-1) in p0, which the derivative formula
      // below needs. Its divisor z^2 - 1 is nonzero because the roots lie strictly inside -1..1.
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      // If rounding keeps the step above this limit, the iteration cap ends the loop.
      if (std::abs(dz) < 1e-16) break;
    }
    x[i] = z;
    // For n = 2 the derivative is 3z = 1.732, so the weight is 2 / (2/3 * 3) = 1.
    w[i] = 2 / ((1 - z * z) * dp * dp);
  }
}

TEST(SphericalHarmonics, Orthonormal) {
  // For equal orders the product is a polynomial of degree at most 12 in cos(theta), and 24 nodes
  // are exact up to 47. For unequal orders the longitude sum cancels, as they differ by at most 6,
  // less than 32.
  constexpr int lmax = 6, nth = 24, nph = 32;
  std::vector<double> x, w;
  gauss_legendre(nth, x, w);
  double worst = 0;
  for (int l1 = 0; l1 <= lmax; ++l1)
    for (int m1 = 0; m1 <= l1; ++m1)
      for (int l2 = 0; l2 <= lmax; ++l2)
        for (int m2 = 0; m2 <= l2; ++m2) {
          std::complex<double> s = 0;
          for (int i = 0; i < nth; ++i)
            for (int j = 0; j < nph; ++j) {
              // The nodes are values of cos(theta), so the weights already contain sin(theta)
              // d(theta) and no sine factor is added.
              const double th = std::acos(x[i]), ph = 2 * pi * j / nph;
              s += ylm(th, ph, l1, m1) * std::conj(ylm(th, ph, l2, m2)) * w[i] * (2 * pi / nph);
            }
          const double want = (l1 == l2 && m1 == m2) ? 1.0 : 0.0;
          worst = std::max(worst, std::abs(s - want));
        }
  EXPECT_LT(worst, 1e-10);
}

}  // namespace
}  // namespace orv
