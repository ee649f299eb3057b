/*
 * Advances a core with a stratified layer at its top in short sub-steps. Each sub-step first finds
 * the adiabatic flux at the layer base, then cools the core below it or grows its inner core, then
 * moves oxygen through the layer and changes the thickness, and last rebuilds the CMB temperature
 * for the new thickness. Thickness, oxygen profile and the two core temperatures persist in the
 * core state between calls, so this order matters: the composition step needs the inner-core
 * radius and growth rate that the thermal step has just set. A layer of 3 km or less is treated
 * thermally as absent, and the CMB temperature then lies on the core adiabat.
 */
#include "material/core_stratified.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "material/core_labrosse.hpp"
#include "material/material_messages.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double rc = 3486000.0;
constexpr double L = labrosse::L;
constexpr double thin_layer = 3000.0;  // a layer this thin counts as absent for the heat budget
constexpr double grid_depth = 1e6;     // the oxygen profile spans 1000 km below the CMB
// Three times the gas constant 8.3144598 that core_oxygen_partition uses.
constexpr double gas_3r = 24.943379399999998;
constexpr int kInitialSweeps = 1000000;

// (rc/L)^4 times the x^4 coefficient 5/9 x 7.017632 of the conduction
// integral, as it stands in the plain Labrosse-type dissipation.
constexpr double conduction_x4_rc = 0.5555555555555556 * 7.017631999999999 * 0.04244872507490218;

// Point 1 is the CMB and point core_nsmax lies 1000 km below it, so 101 points are 10 km apart; at
// least two points are needed.
double grid_dz() { return grid_depth / (refstat.core_nsmax - 1); }

// Work arrays of one core step.
struct layer_work {
  std::vector<double> fd, fb, dcdt;  // index k - 1 for point k
  explicit layer_work(int n) : fd(n), fb(n), dcdt(n) {}
};

// How the two variants differ in the composition equations.
struct layer_constants {
  double rho_d;    // density times the chemical diffusivity 1.2e-8
  double rho_div;  // density in every division of the composition rates
  double f_sign;   // sign of the flux term of the mixed core
};

// Steps of one sub-step that act on the oxygen profile and the thickness:
// the CMB value, diffusive and barodiffusive fluxes, rates inside the layer,
// the interface rule, the mixed core below, the thickness and the update.
void composition_substep(CoreState& core, layer_work& w, const layer_constants& k, double tcmb, double rs, double& ric,
                         double dricdt, int i_onset, double dcdz, double rate_flux, double dt_sub) {
  const refstat_t& r = refstat;
  const int n = r.core_nsmax;
  const double dz = grid_dz();
  auto c = [&](int i) -> double& { return core.c_core(i); };
  auto z = [&](int i) { return (i - 1) * dz; };
  auto fd = [&](int i) -> double& { return w.fd[static_cast<std::size_t>(i - 1)]; };
  auto fb = [&](int i) -> double& { return w.fb[static_cast<std::size_t>(i - 1)]; };
  auto dc = [&](int i) -> double& { return w.dcdt[static_cast<std::size_t>(i - 1)]; };

  // Set before the fluxes so that the first one already sees the new equilibrium value.
  c(1) = core_oxygen_partition(tcmb);
  // z points downward from the CMB. fd(i) lies midway between points i and i + 1, while fb(i) lies
  // on point i. The barodiffusive flux is negative, towards the CMB, as long as c is below 1/3.
  for (int i = 1; i <= n - 1; ++i) {
    fd(i) = -k.rho_d * (c(i + 1) - c(i)) / dz;
    fb(i) = -9.8 * k.rho_d * 0.0546 * c(i) * (1 - 3 * c(i)) / (gas_3r * tcmb);
  }
  fb(n) = 0;
  fd(n) = fd(n - 1);

  // The CMB point keeps the rate 0, because nothing below writes dc(1); the equilibrium value
  // therefore survives the update.
  std::fill(w.dcdt.begin(), w.dcdt.end(), 0.0);
  int m = 0;  // last interior point whose next point lies inside the layer
  // With dz = 1000 m and s_core = 3500 m the loop ends with m = 3: points 3 and 4 (2000 and 3000
  // m) lie inside the layer and point 5 is the first mixed one. The barodiffusive flux is averaged
  // to the midpoints, where the diffusive flux already lies.
  for (int i = 2; i <= n - 1 && z(i + 1) < core.s_core; ++i) {
    dc(i) = -(((fb(i + 1) + fb(i)) / 2 + fd(i)) - ((fb(i) + fb(i - 1)) / 2 + fd(i - 1))) / (dz * k.rho_div);
    m = i;
  }
  // A layer as deep as the profile leaves no point below its base.
  if (m > 0 && m + 2 > n)
    ORV_FAIL(collective, "ERROR: the stratified core layer reached the bottom of its composition profile (" +
                             std::to_string(core.s_core) + " m)");
  if (m > 0) {
    // Balance of the last piece of the layer, between the midpoint of points m - 1 and m and the
    // moving base, where the flux follows from the imposed gradient dcdz. In the example above its
    // length is 3500 - 1500 = 2000 m. The result replaces the rate that the loop gave point m.
    const double g = (dcdz * k.rho_d - fd(m - 1)) / ((core.s_core - (z(m) + z(m - 1)) / 2) * k.rho_div);
    dc(m) = -g;
    dc(m + 1) = -g;
  }
  // Below the layer the core is well mixed. A layer thinner than two grid
  // spacings has no interior point: every point below the CMB then belongs
  // to the mixed core and the layer grows only thermally.
  const double fprime = 3 * rs * rs * dcdz * k.rho_d;
  const double rs3 = rs * rs * rs;
  const int first_mixed = m > 0 ? m + 2 : 2;
  if (i_onset == 1) {
    // The first term concentrates the oxygen left behind by the growing inner core in the
    // shrinking liquid shell; it is zero in the sub-step of nucleation, when dricdt is still 0.
    const double shell = rs3 - ric * ric * ric;
    for (int i = first_mixed; i <= n; ++i)
      dc(i) = 3 * ric * ric * dricdt * c(i) / shell + k.f_sign * fprime / (k.rho_div * shell);
  } else {
    for (int i = first_mixed; i <= n; ++i) dc(i) = k.f_sign * fprime / (k.rho_div * rs3);
    // Exactly 0 marks a core without an inner core; the next sub-step tests ric to choose its
    // branch.
    ric = 0;
  }
  // The base moves to where the layer and mixed-core compositions meet: if point m + 1 gains 1e-18
  // per second more than the core and dcdz is 1e-8 per metre, the layer thickens by 1e-10 m/s.
  // dcdz must not be zero.
  const double chemical = m > 0 ? (dc(m + 2) - dc(m + 1)) / dcdz : 0.0;
  core.s_core += dt_sub * (rate_flux - chemical);
  // A NaN thickness would fail every comparison with it and so pass for a thin layer in the next
  // sub-step.
  ORV_CHECK(std::isfinite(core.s_core), "core_stratified", "the thickness of the stratified layer is not a number");
  // Explicit update: dt_sub must stay below about dz^2 / (2 x 1.2e-8) for the diffusion to be
  // stable, some 4.2e13 s at 1 km spacing.
  for (int i = 1; i <= n; ++i) c(i) += dt_sub * dc(i);
}

// Labrosse-type density at the layer base, 12491 (1 - y^2 - 0.484 y^4).
double labrosse_shape(double y) { return 1 - y * y - 0.484 * y * y * y * y; }

}  // namespace

void initialize_core_stratification(CoreState& core, double bott_val) {
  const refstat_t& r = refstat;
  // bott_val is in model units; the fixed ratio assumes one adiabat from the centre to the CMB.
  core.tc_core = bott_val * r.deltat_dimensional / labrosse::cmb_over_centre;
  say0("Temperature at the center of the Earth=", core.tc_core);
  const int n = r.core_nsmax;
  const double dz = grid_dz();
  const double coef = 5.4e-14 / (dz * dz);
  core.c_core.fill(0.05);
  // Gauss-Seidel sweeps of the diffusion equation with a pseudo time step;
  // they shape the profile only when the grid is very fine.
  for (int sweep = 0; sweep < kInitialSweeps; ++sweep) {
    core.c_core(1) = 0.15;
    core.c_core(n) = 0.05;
    // At 1 km spacing coef is 5.4e-20, and the change of point 2 per sweep is too small to alter
    // 0.05 in double precision, so the profile stays a step at the CMB.
    for (int k = 2; k <= n - 1; ++k)
      core.c_core(k) += coef * (core.c_core(k + 1) - 2 * core.c_core(k) + core.c_core(k - 1));
  }
}

double core_oxygen_partition(double t) {
  const double dt = t - 298;
  const double k1 = 1.5e6 - 264 * dt + 0.01906 * dt * dt;
  const double k2 = 802655 - 100 * dt;
  // The exponents here and in p2 are 3.305/4.305 and 3.397/4.397; they must change together with
  // the pressure derivatives 4.305 and 4.397.
  const double p1 = std::pow(1 + 1350000 * 4.305 / k1, 0.7677119628339141);
  const double p2 = std::pow(1 + 1350000 * 4.397 / k2, 0.7725722083238572);
  const double w = 1.484e-9 * (t * t - 88804);
  const double u = -0.0014437 * (std::log(t) - 5.697093486505405);
  const double g0 = 252.848 * t - 279318 - 46.12826 * t * std::log(t) - 0.0057402984 * t * t;
  const double v1 =
      1.225 * (k1 / 3.305) * (p1 - 1) * (3.4813e-5 * dt + w + 0.0806 * (1 / t - 0.0034602076124567475) + u);
  const double v2 =
      1.3244 * (k2 / 3.397) * (p2 - 1) * (4.923e-5 * dt + w + 0.0806 * (1 / t - 0.003355704697986577) + u);
  const double rgas = 8.3144598;
  // g0 stands in both brackets and cancels, so only the volume terms and the remaining constants
  // set kd.
  const double kd = std::exp(
      ((v1 + g0) - (v2 + g0 + 34008 - 20.969 * t) - 1.8971199848858813 * rgas * t + 18676.624999999996) / (rgas * t));
  const double q = 0.15 * kd / 0.150001;
  // Positive root of x^2 = q (1 - x), which lies between 0 and 1 for positive q. For q = 0.5 it is
  // (1.5 - 0.5) / 2 = 0.5, and the next line turns this mole fraction into the mass fraction 8 /
  // 36 = 0.22.
  const double x = (std::sqrt(4 * 0.15 * kd / 0.150001 + q * q) - q) / 2;
  return 16 * x / (56 * (1 - x) + 16 * x);
}

void thermal_evolution_labrosse(CoreState& core, double qcmb, double qad_s, double& ric, double& dricdt, double& dtcdt,
                                int& i_onset, double dt, double& phi_m) {
  using labrosse::cmb_area, labrosse::conduction, labrosse::k0_term, labrosse::pc_coeff, labrosse::pl_coeff;
  const refstat_t& r = refstat;
  double& tc = core.tc_core;
  double& ts = core.ts_core;
  const double rs = rc - core.s_core;
  const double y = rs / L, y2 = y * y, y3 = y2 * y, y5 = y3 * y2;
  // The constant last term in each of these factors, and in e, is the fourth-power term taken at
  // rc; only the other terms follow the layer base.
  const double fcs = (1 - 1.44 * y2 + 0.009430893890926837) * y3;
  const double fds = (1 + 0.24 * y2 + 0.008615878369488714) * y3;
  const double fas = (1 - 0.6 * y2 - 0.008805078401251137) * y3;
  const double e = std::pow(1 - y2 - 0.020545182936252654, 1.4);
  // Under a real layer the convecting core loses just the adiabatic flux at the layer base;
  // otherwise it loses the full CMB flux.
  const double q = core.s_core > thin_layer ? 4 * pi * rs * rs * qad_s : cmb_area * qcmb;
  const double layer_conduction = (1 + 2.492142857142857 * y2 + conduction_x4_rc) * 0.2 * y5;

  if (ric == 0 || (ric < 0 && i_onset == 0)) {
    if (ric == 0) i_onset = 0;
    // pc_coeff is negative, so heat leaving the core lowers tc. Without a layer, 0.1 W/m^2 is
    // 1.5e13 W over 1.18e27 J/K, or about 0.4 K per Myr.
    dtcdt = q / (fcs * pc_coeff);
    tc += dt * dtcdt;
    ts = e * tc;
    const double td = fas * tc / fds, tsm = fcs * tc / fas;
    phi_m =
        td * (tsm - ts) / (ts * tsm) * fcs * pc_coeff * dtcdt - r.core_tcond * conduction * L * layer_conduction * td;
    // The first radius ignores the light-element term: 4 K below the melting point gives about 143
    // km. Growth by heat balance starts with the next sub-step.
    if (tc <= r.core_tmelt0) {
      i_onset = 1;
      ric = L * std::sqrt((r.core_tmelt0 - tc) / k0_term);
    }
    return;
  }
  if (ric < 0 && i_onset != 1) {
    ts = e * tc;
    return;
  }
  i_onset = 1;
  const double x = ric / L, x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x;
  const double s = 1 - x2 - 0.484 * x4;
  const double w = std::pow(s, -1.4);
  const double f = 0.2 * (1 + x2);
  // Slope of the liquidus used for tc below, 3060 being 3 x 1020; both must change together. A
  // thicker layer shrinks fas and steepens the light-element part.
  const double dtldr = -(3060 / fas) * ric * ric / (L * L * L) - 23154.712002054646 * ric / (L * L);
  const double pc = (dtldr - 2.8 * tc * ric / (L * L) * (1 + 0.968 * x2) / s) * w * pc_coeff * fcs;
  const double pl = s * ric * ric * pl_coeff * tc;
  const double pg =
      ((y2 * f - x2 / 3 - 0.007883334656767549) * y3 - (f * x2 - x2 / 3 - 0.18571428571428572 * x4) * x3) * ric * ric *
      2251794647375.578 / fas;
  dricdt = q / (pc + pl + pg);
  dtcdt = dtldr * dricdt;
  const double td = w * (fas - (1 - 0.6 * x2 - 0.2074285714285714 * x4) * x3) * tc /
                    (fds - (1 + 0.24 * x2 + 0.2029714285714285 * x4) * x3);
  const double tsm = w * tc * fcs / fas;
  // Uses the ts that the caller set for the current thickness, since this branch renews ts only at
  // its end.
  phi_m =
      pg * (td / ts) * dricdt + pc * td * (tsm - ts) / (tsm * ts) * dricdt + pl * td * (tc - ts) / (tc * ts) * dricdt -
      td * r.core_tcond * conduction * L *
          (layer_conduction - 0.2 * x5 * (1 + 2.492142857142857 * x2 + 0.5555555555555556 * 7.017631999999999 * x4));
  ric += dt * dricdt;
  const double xr = ric / L;
  // From here on tc is the liquidus temperature at the inner-core boundary. Taking it from the new
  // radius, not from dtcdt, keeps the two from drifting apart.
  tc = r.core_tmelt0 - k0_term * xr * xr - (1020 / fas) * xr * xr * xr;
  ts = e * tc;
}

void evolve_core_labrosse_stratified(CoreState& core, double& tcmb, double dt, double qcmb, double& ric,
                                     double /*time*/, double& phi_m) {
  const refstat_t& r = refstat;
  const int nsub = r.core_nsub_time;
  const double dt_sub = dt / nsub;
  layer_work work(r.core_nsmax);
  for (int step = 0; step < nsub; ++step) {
    double rs = rc - core.s_core;
    double y = rs / L;
    double s = labrosse_shape(y);
    const double kc = r.core_tcond * (1 - 0.447 * y * y);
    const double rho_s = 12491 * s;
    double tm;
    // tm is the mean layer temperature, which the heat balance advances; without a real layer tcmb
    // is put back on the adiabat.
    if (core.s_core > thin_layer) {
      core.ts_core = core.tc_core * std::pow(s, 1.4);
      tm = (tcmb + core.ts_core) / 2;
    } else {
      core.ts_core = labrosse::cmb_over_centre * core.tc_core;
      tcmb = core.ts_core;
      tm = core.ts_core;
    }
    // Conductivity times the slope of tc s^1.4 at the layer base; tc = 6000 K and rs = rc give
    // about 1.07 K/km.
    const double qad_s = kc * 2.8 * core.tc_core * rs / (L * L) * (1 + 0.968 * y * y) * std::pow(s, 0.4);

    int i_onset = ric != 0 ? 1 : 0;
    double dricdt = 0, dtcdt = 0;
    thermal_evolution_labrosse(core, qcmb, qad_s, ric, dricdt, dtcdt, i_onset, dt_sub, phi_m);

    // The larger flux keeps the gradient positive even if the CMB flux reverses; both dtdz and
    // dcdz serve as divisors in the thickness rate.
    const double dtdz = std::max(qcmb, qad_s) / kc;
    const double dcdz = 1e-5 * dtdz;
    // Heat entering at the base minus heat leaving at the CMB, over the heat capacity of the
    // shell; the shell must have some thickness for this rate to be usable.
    const double dtcdt_s = (4 * pi * rs * rs * qad_s - labrosse::cmb_area * qcmb) /
                           ((rc * rc * rc - rs * rs * rs) * (4 * pi / 3) * rho_s * 750);
    // The layer grows where the core cools faster than the layer: a difference of 1e-14 K/s at
    // 1e-3 K/m gives 1e-11 m/s, or 315 m per Myr.
    const double rate_flux = qcmb <= qad_s ? -(dtcdt - dtcdt_s) / dtdz : 0.0;
    composition_substep(core, work, {1.2e-8 * rho_s, rho_s, -1.0}, tcmb, rs, ric, dricdt, i_onset, dcdz, rate_flux,
                        dt_sub);

    rs = rc - core.s_core;
    y = rs / L;
    s = labrosse_shape(y);
    if (core.s_core > thin_layer) {
      core.ts_core = core.tc_core * std::pow(s, 1.4);
      // Inverts the mean taken above: a mean of 4000 K that fell by 2 K, with 4100 K at the base,
      // gives 2 x 3998 - 4100 = 3896 K.
      tcmb = 2 * (tm + dtcdt_s * dt_sub) - core.ts_core;
    } else {
      core.ts_core = labrosse::cmb_over_centre * core.tc_core;
      tcmb = core.ts_core;
    }
  }
}

void thermal_evolution_buffett(CoreState& core, double qcmb, double qad_s, double& ric, double& dricdt, double& dtcdt,
                               double a, double ap, int& i_onset, double cm, double dt, double& phi_m) {
  const refstat_t& r = refstat;
  double& tc = core.tc_core;
  // Density 12491 times heat capacity 750 times 4 pi / 3, so multiplying by a radius cubed gives
  // J/K.
  constexpr double rho_cp_4pi3 = 39241633.83599011;
  const double rs = rc - core.s_core, rs3 = rs * rs * rs;
  const double q = 4 * pi * rs * rs * (core.s_core > thin_layer ? qad_s : qcmb);
  const double eb = 1 - 0.6 * ap + 0.21428571428571427 * ap * ap;
  double latent_share = 0, grav_share = 0;
  if (i_onset == 0) {
    dtcdt = -q / (rs3 * rho_cp_4pi3);
    tc += dt * dtcdt;
    if (tc < r.core_tmelt0) {
      i_onset = 1;
      ric = std::sqrt((r.core_tmelt0 - tc) / (a * 9e-9));
    }
  } else {
    const double shell0 = rs3 - ric * ric * ric;
    // Liquidus at the radius from the start of the sub-step, lowered by pressure and by the oxygen
    // that the inner core has left in the shell.
    tc = r.core_tmelt0 - a * 9e-9 * ric * ric - 20400 * cm * ric * ric * ric / shell0;
    const double lat = tc * 12491 * 118;
    const double grav = 5684 * rs * (0.3 - 0.5 * (ric / rs) * (ric / rs));
    // Heat needed per metre of growth: cooling the shell along the liquidus slope, whose second
    // term is the derivative of ric^3 / (rs^3 - ric^3), plus latent and gravitational energy
    // released over the inner-core surface.
    dricdt = q / ((2 * a * 9e-9 * ric + 20400 * cm * 3 * ric * ric * rs3 / (shell0 * shell0)) * shell0 * rho_cp_4pi3 +
                  4 * pi * ric * ric * (lat + grav));
    ric += dt * dricdt;
    const double b = r.core_tmelt0 * 1.66237588171285e27 * ap * eb * 0.5238095238095237;
    const double big_a = (4 * pi / 3) * rs3 * lat / b;
    const double big_b = 580 * (0.8 * pi * a * rs3 * rs * rs / b) / 12491;
    const double x = ric / rs;
    latent_share = 3 * x * big_a * (1 - eb) / (3 * x * (big_a + big_b) + 2);
    grav_share = 3 * x * big_b / (3 * x * (big_a + big_b) + 2);
    // The heat not covered by latent and gravitational energy cools the liquid shell, taken here
    // at the new radius.
    dtcdt = -(q - dricdt * 4 * pi * ric * ric * (lat + 5684 * rs * (0.3 - 0.5 * x * x))) /
            ((rs3 - ric * ric * ric) * rho_cp_4pi3);
  }
  // With the flat adiabat of the caller the middle share is about 0.4 ap = 1e-10, so almost all
  // dissipation comes from inner-core growth.
  phi_m = q * (latent_share + (std::exp(ap) * eb - 1) + grav_share);
}

void buffett_core_stratified(CoreState& core, double& tcmb, double dt, double qcmb, double& ric, double /*time*/,
                             double& phi_m) {
  const refstat_t& r = refstat;
  // a times 9e-9 times L^2 equals k0_term, so both core models share the same pressure term in the
  // liquidus.
  constexpr double a = 0.021809436187795614;
  constexpr double ap = 2.650325432035851e-10;  // the layer model's own, nearly flat adiabat
  const double rc2 = rc * rc;
  const int nsub = r.core_nsub_time;
  const double dt_sub = dt / nsub;
  layer_work work(r.core_nsmax);
  for (int step = 0; step < nsub; ++step) {
    double rs = rc - core.s_core;
    core.ts_core = core.tc_core * std::exp(-(rs * rs - ric * ric) * ap / rc2);
    const double tm = core.s_core > thin_layer ? (core.ts_core + tcmb) / 2 : tcmb;
    const double qad_s = r.core_tcond * 2 * ap * rs * core.ts_core / rc2;
    // The deepest point always belongs to the mixed core, since composition_substep stops the run
    // before the layer gets that deep.
    const double cm = core.c_core(r.core_nsmax);
    int i_onset = ric > 0 ? 1 : 0;
    double dricdt = 0, dtcdt = 0;
    thermal_evolution_buffett(core, qcmb, qad_s, ric, dricdt, dtcdt, a, ap, i_onset, cm, dt_sub, phi_m);

    const double dtdz = std::max(qcmb, qad_s) / r.core_tcond;
    const double dcdz = 1e-5 * dtdz;
    // Left at zero for a thin layer, which avoids dividing by a vanishing shell volume.
    const double dtcdt_s = core.s_core > thin_layer ? (4 * pi * rs * rs * qad_s - 4 * pi * rc2 * qcmb) /
                                                          ((rc * rc2 - rs * rs * rs) * (4 * pi / 3) * 12491 * 750)
                                                    : 0.0;
    // 0.00012 is 1.2e-8 times the density 10000 used here, so the diffusivity equals that of the
    // other variant. The zero rate_flux means that this layer changes thickness only chemically.
    composition_substep(core, work, {0.00012, 10000.0, +1.0}, tcmb, rs, ric, dricdt, i_onset, dcdz, 0.0, dt_sub);

    rs = rc - core.s_core;
    core.ts_core = core.tc_core * std::exp(-(rs * rs - ric * ric) * ap / rc2);
    if (core.s_core > thin_layer)
      tcmb = 2 * (tm + dtcdt_s * dt_sub) - core.ts_core;
    else
      tcmb = core.tc_core * std::exp(-(rc2 - ric * ric) * ap / rc2);
  }
}

}  // namespace orv
