/*
 * Describes how densely levels are packed over the height and turns that density into positions.
 * The density is a linear base plus a peak at each wall and refined zone; g_of_z holds its
 * integral in closed form, gnorm_of_z scales it to 0..1, and z_of_gnorm inverts it. Equal steps in
 * the scaled integral therefore give close levels where the density is high. Parameters are read
 * from the shared grid, phase-change and boundary settings at each evaluation, so those must be
 * set first. The last two functions complete a finished level array.
 */
#include "parallel/vertical_grid.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"

namespace orv {

namespace {

enum class Kernel { Tanh, Exp, Unknown };

Kernel spacing_kernel() {
  const std::string& m = grid.zspacing_mode;
  // The prefix "function_" has nine characters; the size test keeps substr from throwing on a
  // shorter mode name.
  const std::string rest = m.size() > 9 ? m.substr(9) : std::string();
  if (rest.starts_with("tanh")) return Kernel::Tanh;
  if (rest.starts_with("exp")) return Kernel::Exp;
  return Kernel::Unknown;
}

// One refined zone of the density: amplitude e (relative to the base
// density there), width w, and the normalised depth below the top.
struct Zone {
  double e = 0, w = 0, depth = 0;
  const char* dresl_key = "";
  const char* wresl_key = "";
  double dresl = 1;
};

// Base density a + b z and the refined zones at the phase transitions of
// the first phase system and at the base of the air layer.
struct Density {
  double a = 1, b = 0;
  double e_surf = 0, e_cmb = 0;
  Zone ppv, d660, d400, air;
  bool has_ppv = false, has_660 = false, has_400 = false, has_air = false;
};

Density density_params() {
  Density d;
  const double t = grid.dresl_topbot;
  // The base density has mean 1 over the height and a top-to-bottom ratio of t: t = 3 gives a =
  // 0.5 and b = 1, so 0.5 at the bottom and 1.5 at the top.
  d.a = 2.0 / (t + 1.0);
  d.b = (t - 1.0) * d.a;
  // Both kernels have slope 1 at their centre, so an amplitude of (factor - 1) times the base
  // density raises the density there to factor times the base, apart from the tails of other
  // zones. A factor of 1 adds nothing.
  d.e_surf = (grid.dresl_surf - 1.0) * (d.a + d.b);
  d.e_cmb = (grid.dresl_cmb - 1.0) * d.a;
  const double depth = grid.domain_depth;
  auto zone = [&](double delta, double f, double w, const char* fk, const char* wk) {
    Zone z;
    z.depth = delta;
    z.e = ((1.0 - delta) * d.b + d.a) * (f - 1.0);
    z.w = w;
    z.dresl = f;
    z.dresl_key = fk;
    z.wresl_key = wk;
    return z;
  };
  if (control.phase_changes) {
    const int n = phase_change.nphase(1);
    // With a fourth transition the first three are refined as in the
    // three-transition case; the fourth (shallowest) gets no zone.
    double dppv = 0, d660 = 0, d400 = 0;
    if (n >= 3) {
      dppv = phase_change.dp0(1, 1) / depth;
      d660 = phase_change.dp0(2, 1) / depth;
      d400 = phase_change.dp0(3, 1) / depth;
    } else if (n == 2) {
      // Without the deepest transition the other two move down one index; a single transition is
      // treated as the 660 one.
      d660 = phase_change.dp0(1, 1) / depth;
      d400 = phase_change.dp0(2, 1) / depth;
    } else if (n == 1) {
      d660 = phase_change.dp0(1, 1) / depth;
    }
    if (n >= 1) {
      d.d660 = zone(d660, grid.dresl_660, grid.wresl_660, "dresl_660", "wresl_660");
      d.has_660 = true;
    }
    if (n >= 2) {
      d.d400 = zone(d400, grid.dresl_400, grid.wresl_400, "dresl_400", "wresl_400");
      d.has_400 = true;
    }
    if (n >= 3) {
      d.ppv = zone(dppv, grid.dresl_ppv, grid.wresl_ppv, "dresl_ppv", "wresl_ppv");
      d.has_ppv = true;
    }
  }
  if (bcs.air_layer) {
    d.air = zone(bcs.air_thickness / depth, grid.dresl_air, grid.wresl_air, "dresl_air", "wresl_air");
    d.has_air = true;
  }
  return d;
}

}  // namespace

bool known_spacing_kernel() { return spacing_kernel() != Kernel::Unknown; }

std::vector<RefinedZone> refined_zones() {
  const Density d = density_params();
  std::vector<RefinedZone> zones;
  // Selection goes by the has_ flags and not by amplitude, so a zone with factor 1 is still listed
  // and its keys can be checked.
  for (const Zone* z : {d.has_ppv ? &d.ppv : nullptr, d.has_660 ? &d.d660 : nullptr,
                        d.has_400 ? &d.d400 : nullptr, d.has_air ? &d.air : nullptr})
    if (z) zones.push_back({z->dresl_key, z->dresl, z->wresl_key, z->w});
  return zones;
}

// Both branches equal 1 at x = 0, and the total rise is 2, as for tanh.
double expint(double x) { return x < 0 ? std::exp(x) : 2.0 - std::exp(-x); }

double g_of_z(double z) {
  const Kernel k = spacing_kernel();
  if (k == Kernel::Unknown) ORV_FAIL(collective, "ERROR: unrecognised zspacing_mode");
  auto f = [k](double x) { return k == Kernel::Tanh ? std::tanh(x) : expint(x); };
  const Density d = density_params();
  const double w = 1.0 - z;
  double g = d.b * z * z / 2 + d.a * z;
  // The wall terms are evaluated even at zero amplitude, so both wall widths must be non-zero.
  g += grid.wresl_surf * d.e_surf * f((z - 1.0) / grid.wresl_surf);
  g += grid.wresl_cmb * d.e_cmb * f(z / grid.wresl_cmb);
  // A zone without amplitude adds exactly nothing; skipping it keeps an
  // unused width out of the arithmetic.
  for (const Zone* zone : {&d.ppv, &d.d660, &d.d400, &d.air})
    if (zone->e != 0) g += zone->w * zone->e * f((zone->depth - w) / zone->w);
  return g;
}

double gnorm_of_z(double z) {
  const double g0 = g_of_z(0.0);
  return (g_of_z(z) - g0) / (g_of_z(1.0) - g0);
}

double z_of_gnorm(double g) {
  // The walls are returned exactly, since the bisection only matches g to a tolerance.
  if (g == 0.0) return 0.0;
  if (g == 1.0) return 1.0;
  constexpr int max_steps = 200;
  double lo = 0.0, hi = 1.0, z = 0.5;
  for (int step = 0;; ++step) {
    const double gz = gnorm_of_z(z);
    // The negated comparison lets a NaN in, which then leads to the failure below instead of 200
    // useless steps.
    if (!(std::abs(gz - g) > 1e-6)) {
      if (std::isnan(gz)) break;
      return z;
    }
    if (step >= max_steps) break;
    // Halving the bracket this way relies on gnorm_of_z increasing with z.
    if (gz < g)
      lo = z;
    else
      hi = z;
    z = 0.5 * (lo + hi);
  }
  ORV_FAIL(collective, "ERROR in z_of_gnorm: no convergence of the vertical grid spacing function");
}

// The loop reads the ghost levels at -1 and n, so zg_ghostpoints must run first. No wall exists
// above cell n, so both its halves take the one known distance.
void calc_dz(int n, const FView<double, 2>& z, const FView<double, 2>& dz) {
  for (int k = -1; k <= n - 1; ++k) {
    dz(0, k) = z(1, k) - z(0, k);
    dz(1, k) = z(0, k + 1) - z(1, k);
  }
  dz(0, n) = dz(1, n) = z(1, n) - z(0, n);
}

// With depth 1 and two equal cells the ghost centres land at -0.25 and 1.25. The interior levels
// must already be filled.
void zg_ghostpoints(const FView<double, 2>& z, int n) {
  z(0, -1) = -z(0, 1);
  z(1, -1) = -z(1, 0);
  z(0, n) = grid.domain_depth;
  z(1, n) = 2.0 * grid.domain_depth - z(1, n - 1);
}

}  // namespace orv
