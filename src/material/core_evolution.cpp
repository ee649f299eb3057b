/*
 * Couples the mantle's bottom temperature to the selected core model. initialize_core prepares the
 * state and makes a trial step for the flux sensitivity; evolve_core_qmr then converts the model's
 * flux and time to SI, advances the core, converts the temperature back and refreshes the
 * sensitivity. bott_previous links successive steps: it holds the temperature the core last
 * produced and overrides a differing input. The simple model works in model units and converts
 * just for the report.
 */
#include "material/core_evolution.hpp"

#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/core_buffett.hpp"
#include "material/core_entropy.hpp"
#include "material/core_labrosse.hpp"
#include "material/core_stratified.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"

namespace orv {
namespace {

constexpr double kSecondsPerMyr = 3.15e13;

// These kinds update the CMB temperature themselves and report a power in W; the others yield a
// rate, and nimmo an entropy in W/K.
bool stratified_model(core_kind k) { return k == core_kind::buffett || k == core_kind::labrosse; }

// The sensitivity -dtcmdt/fbot of one step. At a flux of exactly zero the
// ratio is undefined: the value of the last step (or of the start-up trial
// step) is kept, so that the implicit conduction never receives a NaN.
void store_dtdot_df(CoreState& core, double dtcmdt, double fbot) {
  // Dividing before the test does no harm: a zero flux gives an infinity or NaN, which the
  // condition discards.
  const double v = -dtcmdt / fbot;
  if (fbot != 0 && std::isfinite(v)) core.dtdot_df_core = v;
}

}  // namespace

// Matches only the beginning of the string, so trailing text is accepted. Capitalised forms work
// for the first three names but not for simple.
core_kind core_model_kind(const std::string& m) {
  auto is = [&](const char* word) { return m.rfind(word, 0) == 0; };
  if (is("nimmo") || is("Nimmo")) return core_kind::nimmo;
  if (is("buffett") || is("Buffett")) return core_kind::buffett;
  if (is("labrosse") || is("Labrosse")) return core_kind::labrosse;
  if (is("simple")) return core_kind::simple;
  ORV_FAIL(collective, "ERROR: unrecognised core_model");
}

core_units core_unit_factors() {
  const refstat_t& r = refstat;
  core_units u{};
  // Conductivity times temperature scale over depth gives W/m^2 per model unit of flux; depth
  // squared over diffusivity gives seconds per model unit of time.
  u.flux_to_dimensional = r.tcond_dimensional * r.deltat_dimensional / grid.d_dimensional;
  u.time_to_dimensional = grid.d_dimensional * grid.d_dimensional / r.tkappa_dimensional;
  u.time_to_myrs = u.time_to_dimensional / kSecondsPerMyr;
  return u;
}

// Multiplying a rate in K/s by this gives model temperature per model time.
double core_rate_to_model() { return core_unit_factors().time_to_dimensional / refstat.deltat_dimensional; }

std::string core_evo_line(core_kind kind, double time, double fc, double tcmb, double dtcmdt, double r_ic,
                          double entprod) {
  // A rate of -2e-15 K/s prints as -63 K/Gyr.
  const double rate = dtcmdt * kSecondsPerMyr * 1000;  // K/Gyr
  if (!stratified_model(kind))
    return fformat("(a,f7.1,a,f7.3,a,f7.1,a,f7.1,a,f7.1,a,f7.1,a)", "     Core evo:", time, " Ma,", fc, " W/m2,", tcmb,
                   " K,", rate, " K/Gyr,", r_ic / 1000, " km,", entprod / 1e6, " MW/K");
  // Large values switch to the exponent format to fit their fields. A NaN flux, temperature or
  // rate fails these comparisons and takes that format as well.
  const bool narrow = fc < 10000 && tcmb > -1e5 && tcmb < 1e6 && std::abs(rate) < 10000;
  const char* fmt =
      narrow ? "(a,f7.1,a,f7.3,a,f7.1,a,f7.1,a,f7.1,a,f7.1,a)" : "(a,f7.1,a,es9.1,a,f9.1,a,es9.1,a,es9.1,a,es9.1,a)";
  return fformat(fmt, "     Core evo:", time, " Ma,", fc, " W/m2,", tcmb, " K,", rate, " K/Gyr,", r_ic / 1000, " km,",
                 entprod / 1e12, " TW");
}

void calc_dtdot_df_core(CoreState& core, double bott_val) {
  const core_kind kind = core_model_kind(refstat.core_model);
  const core_units u = core_unit_factors();
  const double tdim = refstat.deltat_dimensional;
  console::form("(a,$)", "   Core cooling - calculating dTdot_df:");
  // Chosen so that the trial flux fc is 1 W/m^2.
  const double fbot = 1 / u.flux_to_dimensional;
  const double fc = fbot * u.flux_to_dimensional;
  double tcmb = bott_val * tdim;
  // A local copy, as is tcmb, so the trial leaves the stored radius and the caller's temperature
  // alone. The nimmo coefficients and tc_core do change.
  double r_ic = core.r_ic;
  double dtcmdt = 0, entprod = 0;
  switch (kind) {
    case core_kind::nimmo:
      evolve_core(core.coremodel, fc, tcmb, 0.0, dtcmdt, r_ic, entprod);
      break;
    case core_kind::buffett:
    case core_kind::labrosse: {
      // One million years; the plain model also stands for the stratified one.
      const double dt_dim = (kSecondsPerMyr / u.time_to_dimensional) * u.time_to_dimensional;
      const double start = tcmb;
      if (kind == core_kind::buffett)
        buffett_core_heat_rev(tcmb, dt_dim, fc, r_ic, 0.0, entprod, core.tc_core);
      else
        evolve_core_labrosse(tcmb, dt_dim, fc, r_ic, 0.0, entprod);
      dtcmdt = (tcmb - start) / dt_dim;
      break;
    }
    case core_kind::simple:
      dtcmdt = -(fbot / refstat.core_heatcap) * tdim / u.time_to_dimensional;
      break;
  }
  store_dtdot_df(core, dtcmdt, fbot);
  console::line(console::always, core.dtdot_df_core);
}

void initialize_core(CoreState& core, double bott_val, bool continue_run) {
  const refstat_t& r = refstat;
  // Without core cooling none of the core state is touched, and the model name is not even
  // checked.
  if (!r.core_cooling) return;
  const core_kind kind = core_model_kind(r.core_model);
  // The simple model divides by the heat capacity; a stratified layer needs
  // two points of its profile and at least one sub-step.
  if (kind == core_kind::simple && !(r.core_heatcap > 0 && std::isfinite(r.core_heatcap)))
    ORV_FAIL(collective, "ERROR: core_heatcap must be positive for the simple core model");
  core.r_ic = 0;
  if (kind == core_kind::nimmo) initialize_core_nimmo(core.coremodel, r.core_kppm);
  calc_dtdot_df_core(core, bott_val);
  // Without this the first evolve_core_qmr call would replace the starting temperature with an
  // older value.
  core.bott_previous = bott_val;
  if (!r.core_stratified) return;
  if (!stratified_model(kind))
    ORV_FAIL(collective, "ERROR: core_stratified is only compatible with Buffett and Labrosse core models");
  if (timestep.diffusion_implicit) ORV_FAIL(collective, "ERROR: core_stratified and diffusion_implicit not yet compatible");
  if (r.core_nsmax < 2) ORV_FAIL(collective, "ERROR: core_nsmax must be at least 2 for a stratified core");
  if (r.core_nsub_time < 1) ORV_FAIL(collective, "ERROR: core_nsub_time must be at least 1 for a stratified core");
  // The profile is allocated for a continued run too, but only a new run fills it with a starting
  // stratification.
  core.c_core.allocate(Range{1, r.core_nsmax});
  core.c_core.fill(0.0);
  if (!continue_run) {
    initialize_core_stratification(core, bott_val);
    core.s_core = 3000;
  }
}

void evolve_core_qmr(CoreState& core, double& bott_val, double fbot, double total_time, double dt) {
  const core_kind kind = core_model_kind(refstat.core_model);
  const core_units u = core_unit_factors();
  const double tdim = refstat.deltat_dimensional;

  // The CMB temperature belongs to the core model: a value changed by
  // another routine since the last core step is replaced.
  console::line("  Core cooling:");
  // The comparison is exact, so even a rounding difference counts as a change.
  if (bott_val != core.bott_previous || std::isnan(bott_val) || std::isnan(core.bott_previous)) {
    console::line("    Using previous botT_val", core.bott_previous, " instead of", bott_val);
    bott_val = core.bott_previous;
  }
  // References, so the radius and the entropy or power are written straight into the core state
  // and the next step starts from them.
  double& r_ic = core.r_ic;
  double& entprod = core.entprod;

  double tcmb = bott_val * tdim;
  const double fc = fbot * u.flux_to_dimensional;
  const double time = total_time * u.time_to_myrs;
  const double tcmb_before = tcmb;
  double dtcmdt = 0;
  switch (kind) {
    case core_kind::nimmo:
      evolve_core(core.coremodel, fc, tcmb, time, dtcmdt, r_ic, entprod);
      // dt becomes seconds, the product kelvins, and the division by tdim returns model units.
      bott_val += dt * (u.time_to_dimensional / tdim) * dtcmdt;
      break;
    case core_kind::buffett:
    case core_kind::labrosse: {
      const double dt_dim = dt * u.time_to_dimensional;
      const double time_dim = total_time * u.time_to_dimensional;
      const bool strat = refstat.core_stratified;
      if (kind == core_kind::buffett) {
        if (strat)
          buffett_core_stratified(core, tcmb, dt_dim, fc, r_ic, time_dim, entprod);
        else
          buffett_core_heat_rev(tcmb, dt_dim, fc, r_ic, time_dim, entprod, core.tc_core);
      } else {
        if (strat)
          evolve_core_labrosse_stratified(core, tcmb, dt_dim, fc, r_ic, time_dim, entprod);
        else
          evolve_core_labrosse(tcmb, dt_dim, fc, r_ic, time_dim, entprod);
      }
      bott_val = tcmb / tdim;
      // Mean rate over the step, from the temperature before and after; dt must not be zero.
      dtcmdt = (tcmb - tcmb_before) / dt_dim;
      break;
    }
    case core_kind::simple: {
      r_ic = 0;
      entprod = 0;
      // In model units throughout: fbot = 2, core_heatcap = 100 and dt = 0.5 lower bott_val by
      // 0.01.
      const double rate = -fbot / refstat.core_heatcap;
      bott_val += dt * rate;
      dtcmdt = rate * tdim / u.time_to_dimensional;
      break;
    }
  }
  // Checked before the value is kept as bott_previous, which the next step would start from.
  ORV_CHECK(std::isfinite(bott_val),
            "the core model gave a CMB temperature that is not a number");
  core.bott_previous = bott_val;
  store_dtdot_df(core, dtcmdt, fbot);

  // Nimmo and simple leave tcmb unchanged, so their line shows the temperature at the start of the
  // step; the other two show the one at its end.
  const double shown = stratified_model(kind) ? tcmb : tcmb_before;
  console::text(core_evo_line(kind, time, fc, shown, dtcmdt, r_ic, entprod));
}

}  // namespace orv
