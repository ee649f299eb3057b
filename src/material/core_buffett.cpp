/*
 * Steps the core by explicit heat balance. While the centre is above the liquidus the whole core
 * cools along its adiabat; otherwise the inner-core radius becomes the integrated quantity and
 * both temperatures are derived from it. A bisection supplies the first radius, which the growth
 * law then advances in the same call.
 */
#include "material/core_buffett.hpp"

#include <cmath>
#include <numbers>

#include "material/core_rk4.hpp"
#include "state/refstat.hpp"

namespace orv {

using namespace buffett;

namespace {
constexpr double pi = std::numbers::pi;
constexpr int kBisectionSteps = 40;
}  // namespace

// r must stay below rc: the last term grows without bound as r approaches it.
double buffett_liquidus(double r) {
  const double r3 = r * r * r;
  return refstat.core_tmelt0 - a * 9e-9 * r * r - 1020 * r3 / (rc3 - r3);
}

// The outer term is the cooling of the liquid shell as the liquidus drops, from minus the
// derivative of buffett_liquidus. The sum is 0 at r = 0, so rkfd_ric needs a positive radius.
double buffett_growth_heat(double r) {
  const double r3 = r * r * r;
  const double shell = rc3 - r3;
  const double outer = shell * rho_cp_4pi3 * (3 * r * r * rc3 * 1020 / (shell * shell) + 2 * a * 9e-9 * r);
  const double x = r / rc;
  return outer + 4 * pi * r * r * (buffett_liquidus(r) * rho * ds + grav_energy * (0.3 - 0.5 * x * x));
}

double rkfd_ric(double ric, double f_cmb, double dt) { return f_cmb * dt / buffett_growth_heat(ric); }

void rk4_ric(double& r_ic, double dt, double f_cmb) {
  r_ic = rk4_advance(r_ic, [&](double r) { return rkfd_ric(r, f_cmb, dt); });
}

double rkfd_icb(double f_cmb, double dt) { return -f_cmb * dt / heat_capacity; }

void rk4_icb(double& t_icb, double dt, double f_cmb) {
  t_icb = rk4_advance(t_icb, [&](double) { return rkfd_icb(f_cmb, dt); });
}

void buffett_core_heat_rev(double& t_cmb, double dt, double f_c, double& r_ic, double /*time*/, double& phi_m,
                           double& tc_core) {
  double& tc = tc_core;
  const double q = cmb_area * f_c;
  // Heat conducted down the adiabat, whose slope at the CMB is 2 ap t_cmb / rc.
  const double qad = 80945708598665.42 * refstat.core_tcond * t_cmb / 3486000;
  if (r_ic <= 0) {
    tc = centre_over_cmb * t_cmb;
    if (refstat.core_tmelt0 <= tc) {
      // No inner core: the whole core cools along its adiabat.
      tc -= q * dt / heat_capacity;
      t_cmb = cmb_over_centre * tc;
      phi_m = (q - qad) * efs;
      return;
    }
    // The inner core nucleates where the adiabat through t_cmb meets the
    // liquidus.
    double lo = 0, hi = rc, m = 0;
    // Forty halvings of rc narrow the bracket to about 3e-6 m. A CMB temperature below t_cmb means
    // that m is too far out.
    for (int i = 0; i < kBisectionSteps; ++i) {
      m = (lo + hi) / 2;
      const double e = std::exp(-ap * (rc2 - m * m) / rc2);
      if (e * buffett_liquidus(m) < t_cmb)
        hi = m;
      else
        lo = m;
    }
    r_ic = m;
    tc = buffett_liquidus(r_ic);
  }
  rk4_ric(r_ic, dt, q);
  tc = buffett_liquidus(r_ic);
  t_cmb = std::exp(-(rc2 - r_ic * r_ic) * ap / rc2) * tc;

  const double x = r_ic / rc;
  const double b = refstat.core_tmelt0 * heat_capacity * ap * eb * 0.5238095238095237;
  const double la = tc * rho * ds * 1.7744785650605503e20 / b;
  const double gb = 580 * (2.821767401749476e31 / b) / rho;
  phi_m = q * 3 * x * (0.14396761543137393 * la + gb) / (3 * x * (la + gb) + 2) + (q - qad) * efs;
}

}  // namespace orv
