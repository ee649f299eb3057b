/*
 * Reduces the fields of a pass to global numbers and records them. The calculation runs on every
 * process because its means and extremes are collective; process 0 then adds the surface area to
 * the same struct, prints the report and appends the rows. Entrainment is reset to zero by the
 * calculation, so the caller has to fill it in between calculation and recording. The closing call
 * charges the elapsed time of the pass to the timing table.
 */
#include "driver/diagnostics.hpp"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "driver/corr_cont_core_files.hpp"
#include "driver/progress_report.hpp"
#include "driver/time_series.hpp"
#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

namespace {

constexpr double pi = std::numbers::pi;

// Mass-weighted mean with extremes of the cell-wise sum of the first n
// components of `f`.
double summed_massmean(FView<const double, 5> f, int n, FView<const double, 4> rho, const geominfo& g,
                       double& amin, double& amax) {
  // Summing comes before the reduction because extremes do not add: two fields with cell values
  // (0.2, 0.8) and (0.8, 0.2) sum to 1 everywhere, while their separate maxima would give 1.6.
  return gfield_massmean(component_sum(f, n), rho, g, amin, amax);
}

}  // namespace

void allocate_step_diagnostics(step_diagnostics& d) {
  // The extra entry holds the total melt, so three melt fields need four entries.
  const int n = control.melting ? meltstuff.nmeltfields + 1 : 1;
  d.fmin.allocate(Range{1, n});
  d.fmean.allocate(Range{1, n});
  d.fmax.allocate(Range{1, n});
}

void calc_step_diagnostics(step_diagnostics& d, double ftop, double fbot, const MeltBudget& melt,
                           FView<const double, 4> temp, FView<const double, 5> u, FView<const double, 5> eta,
                           FView<const double, 5> comp, FView<const double, 5> fmelt,
                           FView<const double, 4> rho4solver, FView<const double, 2> enprof, const geominfo& g) {
  check_layout(enprof, {Range{1, 6}, Range{0, grid.nztot}}, "calc_step_diagnostics");
  // Allocation on first use covers a caller that has not sized the arrays; the fills further down
  // need them.
  if (!d.fmin.allocated()) allocate_step_diagnostics(d);
  d.ftop = ftop;
  d.fbot = fbot;

  // Volume mean of the internal-heating term of the last energy step.
  double hsum = 0, vsum = 0;
  // Weighted by level volume: volumes 1 and 3 with heating 4 and 2 give 10 / 4 = 2.5. Row nztot of
  // enprof is left out, since the cells end at nztot - 1.
  for (int iz = 0; iz < grid.nztot; ++iz) {
    hsum += grid.dvolxg(iz) * enprof(6, iz);
    vsum += grid.dvolxg(iz);
  }
  d.rh_gsum = hsum / vsum;

  // Nusselt numbers and heat flows.
  const double fcond = refstat.fcond;
  // Without a conductive reference flux the plain flux stands in for the Nusselt number, which
  // avoids a division by zero.
  d.topnu = fcond != 0 ? ftop / fcond : ftop;
  d.botnu = fcond != 0 ? fbot / fcond : fbot;
  d.topflow = ftop;
  d.botflow = fbot;
  d.eruptflow = melt.erupt_heatflux;
  const bool bot_flux = bcs.bott_mode.starts_with("flux");
  const double rs = grid.r_surf, rc = grid.r_cmb, rm = grid.r_mean;
  if (control.spherical) {
    // Fluxes are rescaled from their own radius to the mean radius by the area ratio: with rs = 2
    // and rm = 1.6 the top value grows by 1.25 squared, about 1.56, or by 1.25 in a cylinder. A
    // prescribed bottom flux leaves both numbers unscaled.
    if (!bot_flux) {
      d.topnu *= (rs / rm) * (rs / rm);
      d.botnu *= (rc / rm) * (rc / rm);
    }
    d.topflow = 4 * pi * rs * rs * ftop;
    d.botflow = 4 * pi * rc * rc * fbot;
    d.eruptflow = 4 * pi * rs * rs * melt.erupt_heatflux;
  } else if (control.cylindrical) {
    if (!bot_flux) {
      d.topnu *= rs / rm;
      d.botnu *= rc / rm;
    }
    d.topflow = 2 * pi * rs * ftop;
    d.botflow = 2 * pi * rc * fbot;
    d.eruptflow = 2 * pi * rs * melt.erupt_heatflux;
  }

  d.tmean = gfield_massmean(temp, rho4solver, g, d.tmin, d.tmax);

  d.vrms = gvec_rmsminmax(u, g, d.vmin, d.vmax);
  // The test uses the reduced value, so one NaN on one process is enough to stop the run before
  // anything is recorded.
  if (std::isnan(d.vrms)) ORV_FAIL_EACH("ERROR: NaN in velocity field");

  // Entries of switched-off or unused fields then read 0 and not the values of an earlier pass.
  d.cmin.fill(0.0);
  d.cmean.fill(0.0);
  d.cmax.fill(0.0);
  d.fmin.fill(0.0);
  d.fmean.fill(0.0);
  d.fmax.fill(0.0);

  if (control.melting) {
    const int nm = meltstuff.nmeltfields;
    for (int i = 1; i <= nm; ++i)
      d.fmean(i) = gfield_massmean(component(fmelt, i), rho4solver, g, d.fmin(i), d.fmax(i));
    const int k = nm + 1;
    int nsum = 0;
    // Two or three melt fields are summed completely, and with oxide compositions the first four
    // are: six fields give the sum of 1 to 4, stored at entry 7. In the remaining cases field 1
    // alone counts as the total.
    if (nm == 2 || nm == 3)
      nsum = nm;
    else if (tracerstuff.oxides_compositions && nm >= 4)
      nsum = 4;
    if (nsum > 0) {
      d.fmean(k) = summed_massmean(fmelt, nsum, rho4solver, g, d.fmin(k), d.fmax(k));
    } else {
      d.fmin(k) = d.fmin(1);
      d.fmean(k) = d.fmean(1);
      d.fmax(k) = d.fmax(1);
    }
  }

  if (control.composition || control.tracers) {
    // Fields beyond max_compfields have no slot in the statistics and are left out.
    const int nc = std::min(comppars.ncompfields, max_compfields);
    for (int i = 1; i <= nc; ++i)
      d.cmean(i) = gfield_massmean(component(comp, i), rho4solver, g, d.cmin(i), d.cmax(i));
  }

  d.etamean = gfield_massmean(component(eta, 1), rho4solver, g, d.etamin, d.etamax);

  // Entrainment comes from the tracers; the time loop fills it in.
  d.ee = 0;
}

void record_step(step_diagnostics& d, int istep, int istep0, double total_time, bool first, double h_cool,
                 const time_row_state& x, const std::string& time_name, const std::string& cont_name,
                 const RaftState& rafts) {
  if (!control.me0) return;
  d.surf_area = grid.garea;
  // The grid area is scaled to the outer radius: r_surf = 2 doubles it in a cylinder and
  // quadruples it in a sphere.
  if (control.cylindrical) d.surf_area = grid.r_surf * grid.garea;
  if (control.spherical) d.surf_area = grid.r_surf * grid.r_surf * grid.garea;

  // The report is composed only where it is written.
  if (console::reports()) {
    console::text(progress_report(d, x.melt, first, h_cool, x.tracers, x.bott_val));
    console::flush();
  }

  // The first pass of a continued run repeats the step already recorded.
  if (init.continue_run && istep == istep0) return;
  // Only the rows are skipped on a repeated step, as the report is already out: a run continued at
  // step 500 reports that step again, and its first new row is the one for 501.
  append_time_row(time_name, time_series_row(istep, total_time, d, x));
  if (control.cont_rafts) append_cont_row(cont_name, total_time, rafts);
}

void close_step_diagnostics(double pass_start) {
  // Tracer ages would be refreshed before this (start-up refuses their
  // switches); the time loop runs the trace-element conservation check.
  timing_add(timing_t::step, pass_start);
}

}  // namespace orv
