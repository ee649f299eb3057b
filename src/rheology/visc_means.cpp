#include "rheology/visc_means.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace visc_mean {

char law() {
  const std::string& s = viscostuff.visc_interp_law;
  const char c = s.empty() ? ' ' : s[0];
  if (c != 'a' && c != 'g' && c != 'h') ORV_FAIL(collective, "unknown viscosity interpolation law");
  return c;
}

double i2(char law, double a, double b) {
  if (law == 'a') return (a + b) * 0.5;
  if (law == 'g') return std::sqrt(a * b);
  return 2.0 / (1.0 / a + 1.0 / b);
}

double i3(char law, double a, double b, double c) {
  if (law == 'a') return (a + b + c) / 3.0;
  if (law == 'g') return std::pow(a * b * c, 0.333333333);
  return 3.0 / (1.0 / a + 1.0 / b + 1.0 / c);
}

double i4(char law, double a, double b, double c, double d) {
  if (law == 'a') return (a + b + c + d) * 0.25;
  if (law == 'g') return std::sqrt(std::sqrt(a * b) * std::sqrt(c * d));
  return 4.0 / (1.0 / a + 1.0 / b + 1.0 / c + 1.0 / d);
}

double i4_fs(char law, double a, double b, double c, double d) {
  const double v[4] = {a, b, c, d};
  double nz[4];
  int n = 0;
  for (double x : v)
    if (x != 0.0) nz[n++] = x;
  switch (n) {
    case 4:
      return i4(law, a, b, c, d);
    case 3:
      return 0.75 * i3(law, nz[0], nz[1], nz[2]);
    case 2: {
      const double vmax = std::max({a, b, c, d});
      const double vrest = a + b + c + d - vmax;
      return 0.5 * i2(law, vrest, vmax);
    }
    case 1:
      return 0.25 * std::max({a, b, c, d});
    default:
      return 0.0;
  }
}

}  // namespace visc_mean

double visc_i2(double a, double b) { return visc_mean::i2(visc_mean::law(), a, b); }
double visc_i3(double a, double b, double c) { return visc_mean::i3(visc_mean::law(), a, b, c); }
double visc_i4(double a, double b, double c, double d) { return visc_mean::i4(visc_mean::law(), a, b, c, d); }
double visc_i4_fs(double a, double b, double c, double d) { return visc_mean::i4_fs(visc_mean::law(), a, b, c, d); }

}  // namespace orv
