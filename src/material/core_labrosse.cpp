/*
 * Advances the core by one step from the heat it loses through the core-mantle boundary, and works
 * out the dissipation. While the core is fully liquid, the CMB temperature carries the state and
 * falls linearly with the heat lost. Once there is an inner core, its radius carries the state: it
 * grows by a Runge-Kutta step, and the CMB temperature is then read back from the liquidus at the
 * new radius.
 */
#include "material/core_labrosse.hpp"

#include <cmath>

#include "material/core_rk4.hpp"
#include "state/refstat.hpp"

namespace orv {

using namespace labrosse;

namespace {
constexpr int kBisectionSteps = 40;

// 1 - x^2 - A x^4 at x = r/L.
double shape(double x) { return 1 - x * x - 0.484 * x * x * x * x; }
}  // namespace

double labrosse_liquidus(double r) {
  const double x = r / L;
  return refstat.core_tmelt0 - k0_term * x * x - comp_term * x * x * x;
}

double labrosse_liquidus_slope(double r) {
  // Derivative of labrosse_liquidus; the factors are 2 k0_term and 3 comp_term written out, so
  // they must change with those constants.
  return -23154.712002054646 * r / (L * L) - 37715.095596989006 * r * r / (L * L * L);
}

double labrosse_latent(double ri) { return pl_coeff * ri * ri * labrosse_liquidus(ri) * shape(ri / L); }

double labrosse_gravitational(double ri) {
  const double x = ri / L;
  return (1 - 1.6666666666666667 * x * x / b2 - 0.19131439208984377) * ri * ri * pg_coeff;
}

double labrosse_secular(double ri, int sign) {
  const double x = ri / L;
  const double s = shape(x);
  const double w = std::pow(s, -1.4);
  const double adiabat = 2.8 * labrosse_liquidus(ri) * ri / (L * L) * (1 + 0.968 * x * x) / s;
  return (labrosse_liquidus_slope(ri) + sign * adiabat) * w * pc_coeff * fc_roc_gamma;
}

double rkfd_ric_sl(double ric, double dt, double f_cmb) {
  // All three powers vanish at ric = 0, so the radius must be positive before the first growth
  // step.
  return dt * f_cmb / (labrosse_secular(ric, +1) + labrosse_latent(ric) + labrosse_gravitational(ric));
}

void rk4_ric_sl(double& ric, double dt, double f_cmb) {
  ric = rk4_advance(ric, [&](double r) { return rkfd_ric_sl(r, dt, f_cmb); });
}

double rkfd_icb_sl(double f_cmb, double dt) { return -f_cmb * dt / core_heat_capacity; }

void rk4_icb_sl(double& t_icb, double dt, double f_cmb) {
  t_icb = rk4_advance(t_icb, [&](double) { return rkfd_icb_sl(f_cmb, dt); });
}

void evolve_core_labrosse(double& tcmb, double dt, double fc, double& ric, double /*time*/, double& phi_m) {
  const double tmelt0 = refstat.core_tmelt0;
  const double kc = refstat.core_tcond;
  const double q = cmb_area * fc;
  if (ric <= 0) {
    double tcen = tcmb / cmb_over_centre;
    if (tmelt0 <= tcen) {
      // No inner core: the core cools along its adiabat, and the inner core
      // nucleates once the centre has fallen below the liquidus.
      tcen -= q * dt / core_heat_capacity;
      tcmb = cmb_over_centre * tcen;
      const double t1 = tcen * fc_roc_0 / fc_roc_gamma2;
      const double t2 = tcen * fc_roc_gamma / fc_roc_0;
      phi_m = q * t1 * (t2 - tcmb) / (tcmb * t2) - kc * conduction * L * 0.006469924897558415 * t1;
      // The first radius uses the quadratic liquidus term alone: a centre 1 K below the melting
      // point gives 7.68e6 sqrt(1/11577) = 71 km.
      if (tmelt0 > tcen) ric = L * std::sqrt((tmelt0 - tcen) / k0_term);
      return;
    }
    // The liquidus falls with radius, so a value below tcmb means m is too large. Forty halvings
    // of 3486 km leave an interval of about 3e-6 m.
    double lo = 0, hi = rc, m = 0;
    for (int i = 0; i < kBisectionSteps; ++i) {
      m = (lo + hi) / 2;
      if (cmb_over_centre * labrosse_liquidus(m) < tcmb)
        hi = m;
      else
        lo = m;
    }
    ric = m;
  }
  rk4_ric_sl(ric, dt, q);
  const double tl = labrosse_liquidus(ric);
  tcmb = cmb_over_centre * tl;

  // Dissipation at the new radius.
  const double x = ric / L, x2 = x * x, x3 = x2 * x, x4 = x2 * x2;
  const double w = std::pow(shape(x), -1.4);
  const double pc = labrosse_secular(ric, -1), pl = labrosse_latent(ric), pg = labrosse_gravitational(ric);
  const double growth = q / (pc + pl + pg);
  const double fa = fc_roc_0 - (1 - 0.6 * x2 - 0.2074285714285714 * x4) * x3;
  const double td = w * fa * tl / (fc_roc_gamma2 - (1 + 0.24 * x2 + 0.2029714285714285 * x4) * x3);
  const double ts = w * tl * (fc_roc_gamma - (1 - 1.44 * x2 + 0.22217142857142852 * x4) * x3) / fa;
  const double x5 = x4 * x;
  // Secular and latent heat count with the temperature drop to the CMB, gravitational energy in
  // full; conduction covers only the shell outside ric.
  phi_m = pc * growth * td * (ts - tcmb) / (ts * tcmb) + pl * growth * td * (tl - tcmb) / (tl * tcmb) +
          pg * growth * td / tcmb -
          td * kc * conduction * L *
              (0.006469924897558415 -
               0.2 * x5 * (1 + 2.492142857142857 * x2 + 0.5555555555555556 * 7.017631999999999 * x4));
}

}  // namespace orv
