#include "melting/oxide_split.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

constexpr double kd = 0.25;  // (FeO/MgO of the solid) / (FeO/MgO of the melt)
enum { si = 0, mg = 1, fe = 2, xo = 3 };

oxides normalised(const oxides& a) {
  const double s = a[0] + a[1] + a[2] + a[3];
  return {a[0] / s, a[1] / s, a[2] / s, a[3] / s};
}

oxides end_member(const FArray<double, 1>& a) { return normalised({a(1), a(2), a(3), a(4)}); }

}  // namespace

double truncate01(double x) {
  if (std::abs(1 - x) < 1e-7) return 1.0;
  if (std::abs(x) < 1e-7) return 0.0;
  return x;
}

void oxides_melt_solid_new(const oxides& oxides_bulk, double fmelt, oxides& oxides_melt, oxides& oxides_sol) {
  if (!tracerstuff.oxides_compositions) return;
  const oxides bas = end_member(tracerstuff.oxides_basalt), hz = end_member(tracerstuff.oxides_harz);
  const oxides n = normalised(oxides_bulk);
  const double phi = fmelt;
  if (phi >= 1 || phi == 0) {
    oxides_melt = phi >= 1 ? n : oxides{};
    oxides_sol = phi >= 1 ? oxides{} : n;
    return;
  }

  double b = (n[si] - hz[si]) / (bas[si] - hz[si]);
  if (b > 1 && b < 1.000001) b = 1;
  if (b > -1e-5 && b < 0) b = 0;
  if (!(b >= 0 && b <= 1))
    fatal_abort(free_text("ERROR in oxide_melt_solid_compositions: bulk basalt fraction out of range", b));

  // Ideal melt and solid from the end members, basalt melting first.
  const double mb = std::min(phi, b), mh = phi - mb, sb = b - mb, sh = 1 - b - mh;
  oxides m, s;
  for (int k = 0; k < 4; ++k) {
    m[k] = mb * bas[k] + mh * hz[k];
    s[k] = sb * bas[k] + sh * hz[k];
  }
  m = normalised(m);
  s = normalised(s);

  // XO: the ideal ratio of the XO shares of the non-SiO2 parts, bulk XO kept.
  const double d = (m[xo] / (m[mg] + m[fe] + m[xo])) / (s[xo] / (s[mg] + s[fe] + s[xo]));
  const double x_m = n[xo] * d * (1 - m[si]) / (d * (1 - m[si]) * phi + (1 - phi) * (1 - s[si]));
  const double x_s = (n[xo] - phi * x_m) / (1 - phi);
  // FeO held by the melt (as a fraction of the bulk): the smaller root of
  // (1 - kd) r^2 + beta r + N_FeO A_m = 0.
  const double a_m = phi * (1 - m[si] - x_m), a_s = (1 - phi) * (1 - s[si] - x_s);
  const double beta = -(1 - kd) * n[fe] - a_m - kd * a_s;
  const double r = (-beta - std::sqrt(beta * beta - 4 * (1 - kd) * n[fe] * a_m)) / (2 * (1 - kd));
  const double fe_m = r / phi, fe_s = (n[fe] - r) / (1 - phi);
  oxides_melt = {m[si], 1 - m[si] - x_m - fe_m, fe_m, x_m};
  oxides_sol = {s[si], 1 - s[si] - x_s - fe_s, fe_s, x_s};

  const oxides& om = oxides_melt;
  const oxides& os = oxides_sol;
  double e[6];
  e[0] = std::abs((x_m / x_s) * (os[mg] + os[fe] + os[xo]) / (om[mg] + om[fe] + om[xo]) - d);
  for (int k = 0; k < 4; ++k) e[k + 1] = std::abs(phi * om[k] + (1 - phi) * os[k] - n[k]);
  e[5] = std::abs((os[fe] / os[mg]) / (om[fe] / om[mg]) - kd);
  // A residual that is not a number fails too.
  if (!std::all_of(e, e + 6, [](double v) { return v <= 1e-5; })) {
    std::cout << free_line("ERROR in oxides_melt_solid_new: equations not satisfied:", e[0], e[1], e[2], e[3], e[4],
                           e[5])
              << free_line("    fmelt  :", phi) << free_line("oxides_sol :", os) << free_line("oxides_melt:", om)
              << std::flush;
    abort_run(1);
  }
}

}  // namespace orv
