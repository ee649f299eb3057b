/*
 * Integrates reference profiles of one layer downwards and fits a lower layer to the one above it.
 * An integration starts at the rock surface half-level, steps to half-level 0 by either the
 * parametrised or the table route, and writes its column of the shared record refstat. The
 * matching routine repeats that integration for the lower layer, rescaling its surface values
 * between passes, so the upper layer's column must already be filled. The Birch-Murnaghan modulus
 * feeds the expansivity of the parametrised route, while the density-from-pressure solver stands
 * on its own.
 */
#include "material/layer_profile.hpp"

#include <cmath>
#include <vector>

#include "material/material_messages.hpp"
#include "material/property_tables.hpp"
#include "parallel/utilities.hpp"
#include "state/settings_writer.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

constexpr int kMaxJumpPasses = 1000;

// Material laws of one layer at density rho (parametrised or Birch-Murnaghan).
struct LayerLaw {
  // law_of fills these fields by position, so their order must match its initialiser list.
  double ts, rho0, alpha0, cp, kappa, gamma0, q, k0, kp, delta, ak, n;
  bool bm;
  double bm_scale = 1;  // non-dimensional Birch-Murnaghan: alpha equals alpha0 at rho0

  double gamma(double rho) const { return gamma0 * std::pow(rho0 / rho, q); }
  double alpha(double rho) const {
    const double x = rho0 / rho;
    // Expansivity follows from gamma, density, heat capacity and bulk modulus here; the other
    // branch gives alpha0 at rho = rho0 and needs a non-zero ak.
    if (bm) return gamma(rho) * rho * cp / k_birchmurn3(x, k0, kp) * bm_scale;
    return alpha0 * std::exp(-(delta / ak) * (1 - std::pow(x, ak)));
  }
  // Temperature rises with depth at the rate g * T, and density at the rate c * rho.
  double g(double rho) const { return refstat.di0 * refstat.grav0 * alpha(rho) / cp; }
  double c(double rho) const { return g(rho) / gamma(rho); }
  double cond(double rho) const { return cp * rho * kappa * std::pow(rho / rho0, n); }
};

LayerLaw law_of(int l, int s) {
  const refstat_t& r = writable(refstat);
  LayerLaw w{r.tref_s(l, s),    r.rho_s(l, s),  r.expan_s(l, s), r.cp_s(l, s),       r.tkappa_s(l, s),
             r.gr_s(l, s),      r.q_gamma(l, s), r.k0(l, s),     r.kp(l, s),         r.delt0_expan(l, s),
             r.ak_expan(l, s),  r.ex_tkappa(l, s), r.birch_murnaghan};
  // At rho0 the modulus equals k0, so the unscaled expansivity there is rho0 * gamma0 * cp / k0;
  // dividing alpha0 by it gives the factor.
  if (w.bm && !control.dimensional_units) w.bm_scale = w.alpha0 / (w.rho0 * w.gamma0 * w.cp / w.k0);
  return w;
}

void integrate_parametrised(int l, int s, int a) {
  refstat_t& r = writable(refstat);
  const LayerLaw w = law_of(l, s);
  r.tref(a, l, s) = w.ts;
  r.rhoref(a, l, s) = w.rho0;
  r.expanref(a, l, s) = w.alpha0;
  // th and rh are temperature and density half a step ahead of the stored half-levels. The first
  // pass moves them half a step from the surface values, later passes a full one, and the stored
  // profile then advances with the slope at th and rh.
  double th = 0, rh = 0;
  for (int k = a; k >= 0; --k) {
    const double rho = r.rhoref(k, l, s);
    r.cpref(k, l, s) = w.cp;
    r.expanref(k, l, s) = w.alpha(rho);
    r.co(k, l, s) = w.c(rho);
    r.tcondref(k, l, s) = w.cond(rho);
    // Half-level 0 still needs its properties stored, but nothing lies below it to step to.
    if (k == 0) break;
    const double dzk = grid.dzg2(k);
    if (k == a) {
      th = w.ts + w.g(rho) * r.tref(k, l, s) * dzk / 2;
      rh = w.rho0 + w.c(rho) * rho * dzk / 2;
    } else {
      th += w.g(rho) * r.tref(k, l, s) * dzk;
      rh += w.c(rho) * rho * dzk;
    }
    const double dz = grid.zg2(k) - grid.zg2(k - 1);
    r.tref(k - 1, l, s) = r.tref(k, l, s) + w.g(rh) * th * dz;
    r.rhoref(k - 1, l, s) = r.rhoref(k, l, s) + w.c(rh) * rh * dz;
  }
}

// Table model: the system stands for the end-member of the same index.
void integrate_tables(int l, int s, int a) {
  refstat_t& r = writable(refstat);
  // Sized to hold index s even when there are fewer bulk fields than that.
  std::vector<double> c(static_cast<std::size_t>(std::max(comppars.ncompfieldsbulk, s)), 0.0);
  c[s - 1] = 1.0;
  // With domain_depth 1, z = 0.9, d_dimensional 2e6 and d_dim_top 0, the depth is 0.1 * 2e6 / 1000
  // = 200 km.
  auto depth_km = [](double z) { return ((grid.domain_depth - z) * grid.d_dimensional + grid.d_dim_top) / 1000.0; };
  const double tscale = r.deltat_dimensional;
  auto expan = [&](double z, double t) { return thermochem_int("expan", c, depth_km(z), t * tscale) / r.expan_dimensional; };
  auto cp = [&](double z, double t) { return thermochem_int("Cp", c, depth_km(z), t * tscale) / r.cp_dimensional; };
  const double ts = r.tref_s(l, s);
  r.tref(a, l, s) = ts;
  double th = 0;
  for (int k = a; k >= 0; --k) {
    r.expanref(k, l, s) = expan(grid.zg2(k), r.tref(k, l, s));
    r.cpref(k, l, s) = cp(grid.zg2(k), r.tref(k, l, s));
    if (k == 0) break;
    const double g = r.di0 * r.grav0 * r.expanref(k, l, s) / r.cpref(k, l, s);
    th = (k == a ? ts + g * r.tref(k, l, s) * grid.dzg2(k) / 2 : th + g * r.tref(k, l, s) * grid.dzg2(k));
    const double zmid = (grid.zg2(k) + grid.zg2(k - 1)) / 2;
    // Expansivity and heat capacity are looked up again at the middle of the step, at temperature
    // th, to centre the slope.
    r.tref(k - 1, l, s) =
        r.tref(k, l, s) + r.di0 * r.grav0 * (expan(zmid, th) / cp(zmid, th)) * th * (grid.zg2(k) - grid.zg2(k - 1));
  }
  // Density does not enter the temperature steps above, so it can be looked up once the
  // temperature column is complete. Conductivity uses the layer's fixed cp_s, not the cpref from
  // the tables.
  for (int k = a; k >= 0; --k) {
    const double rho = thermochem_int("density", c, depth_km(grid.zg2(k)), r.tref(k, l, s) * tscale) / r.dens_dimensional;
    r.rhoref(k, l, s) = rho;
    r.tcondref(k, l, s) = rho * r.tkappa_s(l, s) * std::pow(rho / r.density0, r.ex_tkappa(l, s)) * r.cp_s(l, s);
  }
}

}  // namespace

int surface_half_level() {
  if (!bcs.air_layer) return 2 * grid.nztot;
  const int i = iclosest(grid.domain_depth - bcs.air_thickness, grid.nztot, &grid.zg(0, 0), 2);
  return 2 * i;
}

void integrate_down(int l, int isys) {
  // Refreshed on each call because both routes start at idsurf; half-levels above it are left
  // untouched.
  writable(refstat).idsurf = surface_half_level();
  if (refstat.perplex_properties)
    integrate_tables(l, isys, refstat.idsurf);
  else
    integrate_parametrised(l, isys, refstat.idsurf);
}

// Fixed-point iteration: compare layer ll with its targets at id, divide its surface values by the
// misfit ratios, integrate again. Column lu is read but not changed.
void get_correct_jumps(int lu, int ll, int id, double drho, double& rhop, double pbuoyi, int isys) {
  refstat_t& r = writable(refstat);
  integrate_down(ll, isys);
  for (int pass = 1;; ++pass) {
    const double rho_u = r.rhoref(id, lu, isys), rho_l = r.rhoref(id, ll, isys);
    const double t_u = r.tref(id, lu, isys), t_l = r.tref(id, ll, isys);
    const double cp_u = r.cpref(id, lu, isys), cp_l = r.cpref(id, ll, isys);
    rhop = (rho_u + rho_l) / 2;
    // The target uses t_l, cp_l and rho_l of the current pass, so it shifts as layer ll is
    // adjusted.
    const double t_target = t_u + r.di0 * pbuoyi * ((t_u + t_l) / 2) / (((cp_u + cp_l) / 2) * rhop * rhop);
    const double rho_target = rho_u + drho;
    const double r_rho = rho_l / rho_target, r_t = t_l / t_target;
    // A NaN ratio would fail the tolerance test and then be divided into the surface values.
    if (!std::isfinite(r_rho) || !std::isfinite(r_t))
      ORV_FAIL(collective, free_text("ERROR in get_correct_jumps: density or temperature ratio not finite at the transition of layer", ll,
               " of system", isys));
    // Returning before any further rescaling leaves column ll consistent with its surface values.
    if (std::fabs(r_rho - 1) <= 1e-5 && std::fabs(r_t - 1) <= 1e-5) return;
    if (pass >= kMaxJumpPasses)
      ORV_FAIL(collective, free_text("ERROR in get_correct_jumps: no match of layer", ll, " of system", isys, " after", kMaxJumpPasses,
               " passes"));
    // A density of 1.1 against a target of 1.0 gives r_rho = 1.1, so the surface density is
    // divided by 1.1.
    r.rho_s(ll, isys) /= r_rho;
    r.tref_s(ll, isys) /= r_t;
    integrate_down(ll, isys);
  }
}

double k_birchmurn3(double x, double k0_in, double kp_in) {
  // At x = 1 the result is k0, and with kp = 4 the correction terms vanish.
  const double y = std::pow(x, -2.0 / 3.0);
  return 1.5 * k0_in *
         ((1 + 0.75 * (kp_in - 4) * (y - 1)) * (7.0 / 3.0 * std::pow(x, -7.0 / 3.0) - 5.0 / 3.0 * std::pow(x, -5.0 / 3.0)) +
          0.5 * (kp_in - 4) * (std::pow(x, -3.0) - std::pow(x, -7.0 / 3.0)));
}

double rho_of_p_bm3(double p, double k0, double kp, double rho0) {
  auto pressure_at = [&](double x) {
    return 1.5 * k0 * (std::pow(x, -7.0 / 3.0) - std::pow(x, -5.0 / 3.0)) * (1 + 0.75 * (kp - 4) * (std::pow(x, -2.0 / 3.0) - 1));
  };
  // The search starts from the Murnaghan density and reaches 30% above it; at p = 0 the lower end
  // is rho0.
  double lo = rho0 * std::pow(1 + p * kp / k0, 1 / kp);
  double hi = 1.3 * lo;
  double rho = lo;
  // Pressure grows with density, so a midpoint with too little pressure becomes the lower end.
  // Twenty halvings leave an error of about 0.3 * lo / 2^20, or 3e-7 of the starting lo, if the
  // root lies in the bracket.
  for (int i = 0; i < 20; ++i) {
    rho = (lo + hi) / 2;
    if (pressure_at(rho0 / rho) < p)
      lo = rho;
    else
      hi = rho;
  }
  return rho;
}

}  // namespace orv
