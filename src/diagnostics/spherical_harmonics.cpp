#include "diagnostics/spherical_harmonics.hpp"

#include <cmath>

namespace orv {

double pbar(double the, int l, int m) {
  if (l < m) return 0.0;
  const double s = std::sin(the);
  const double c = std::cos(the);
  constexpr double p00 = 0.7071067811865475;  // 1/sqrt(2)
  double pmm = p00;
  if (m >= 1) {
    pmm = 1.224744871391589 * s * p00;  // sqrt(3/2) sin(theta) / sqrt(2)
    for (int k = 2; k <= m; ++k) pmm *= std::sqrt(static_cast<double>(2 * k + 1) / static_cast<double>(2 * k)) * s;
  }
  if (l == m) return pmm;
  // Upward in degree: p2 holds degree n-2, p1 degree n-1.
  double p2 = 0.0, p1 = pmm;
  for (int n = m + 1; n <= l; ++n) {
    const double a = std::sqrt(static_cast<double>(4 * n * n - 1) / static_cast<double>(n * n - m * m));
    double b = 0.0;
    if (n - m - 1 > 0)
      b = std::sqrt(static_cast<double>((2 * n + 1) * (n - m - 1) * (n + m - 1)) /
                    static_cast<double>((2 * n - 3) * (n - m) * (n + m)));
    const double p = a * c * p1 - b * p2;
    p2 = p1;
    p1 = p;
  }
  return p1;
}

std::complex<double> ylm(double theta, double phi, int l, int m) {
  constexpr double sqrt_2pi = 2.5066282746310002;
  const double p = pbar(theta, l, m) / sqrt_2pi;
  return {p * std::cos(m * phi), p * std::sin(m * phi)};
}

}  // namespace orv
