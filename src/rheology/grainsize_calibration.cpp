/*
 * Searches for the creep prefactors, activation-volume factors and viscosity jumps at 660 km with
 * which a one-dimensional column of evolving grain size carries no net mass flux and reaches a
 * wanted viscosity contrast. Stage 1 scans dislocation creep alone, stage 2 scans diffusion creep
 * with the stage 1 result held, and stage 3 runs both and adjusts only zeta. A column run nests
 * three loops: viscosity sweeps, then a prefactor or zeta step against the flux, then a bisection
 * of the jump. Runs overwrite the shared creep prefactors and the growth law of phase 1, so the
 * values of the last run stay in those records.
 */
#include "rheology/grainsize_calibration.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "rheology/grain_growth.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/settings_writer.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Reference state of the calibration.
constexpr double tiref = 1674.4;                     // K
constexpr double pressure_ref = 13494809688.581314;  // Pa
// With sri this fixes a reference viscosity of siref / (2 sri) = 3e21 Pa s. The starting
// prefactors are solved so that one mechanism alone creeps at sri under this stress.
constexpr double siref = 3947305.0564188315;         // Pa
constexpr double sri = 6.578841760698052e-16;        // 1/s
constexpr double refgs = 100.0;
constexpr double etalmforced = 1e23;  // viscosity forced at 2000 km depth, Pa s
constexpr double year_seconds = 31557600.0;

// Limits: the scan table, and the prefactor (or velocity-scale) iteration of
// one outer pass, which the column leaves otherwise unbounded.
constexpr int kMaxScanEntries = 1000;
constexpr int kMaxMiddleSteps = 2000;

// Iteration limits of one stage.
struct StageLimits {
  // Cap on viscosity sweeps per middle step. Reaching it is no error: the middle step goes on with
  // the last profile.
  int nloopintetavarmax;
  // Fewest outer passes before a matching viscosity at 2000 km may end the search. Stage 3 leaves
  // the outer loop before this is tested.
  int nloopeta2000min;
  // Largest magnitude of the mass flux that ends the middle loop.
  double velimax;
  // The sweeps stop once c.intetavar, zeroed before each of them, falls below this.
  double intetavar_tolerance;
};

StageLimits stage_limits(int stage) {
  switch (stage) {
    case 1:
      return {1000, 30, 0.00005, 0.02};
    case 2:
      return {100, 20, 0.00005, 0.02};
    default:
      // In stage 3 the tested value is not the flux but the marker newzeta puts in its place, 1e-4
      // or 1e-7. The limit 1e-6 must stay between the two, or the loop would stop at once or run
      // into its step cap.
      return {1000, 1, 0.000001, 0.01};
  }
}

// Prefactor table of a column run for every layer of every phase system
// (at least layer 1 of system 1, whose prefactors the column reads when the
// system has no phase changes). Ratio chi of dislocation- to diffusion-creep
// rate: chilm in layers 1 and 2, chium above.
void column_prefactors(const GsepRun& run) {
  viscostuff_t& v = writable(viscostuff);
  const grainsizeparameters_t& gp = grainsizeparameters;
  const double rt = gs_gas_constant * tiref;
  const int nsys = std::max(phase_change.nphase_systems, 1);
  for (int s = 1; s <= nsys; ++s)
    for (int j = 1; j <= std::clamp(refstat.nlyr(s), 1, 5); ++j) {
      const double chi = j <= 2 ? gp.chilm : gp.chium;
      if (run.stage == 3) {
        // The two weights sum to 1, and a larger chi shifts creep towards diffusion: chi = 3 gives
        // 0.75 of the diffusion prefactor and 0.25 of the dislocation one.
        v.rheopref(1, j, s) = chi / (1.0 + chi) * run.rheoprefdiff;
        v.rheopref(2, j, s) = 1.0 / (1.0 + chi) * run.rheoprefdisl;
      } else if (run.stage == 2) {
        // The diffusion law solved for its prefactor: at tiref, pressure_ref, siref and grain size
        // refgs this layer creeps at sri. A larger vdifrescale raises the prefactor to make up for
        // the larger activation volume, so the reference point stays put.
        v.rheopref(1, j, s) = std::exp((pressure_ref * v.v_eta(1, j, s) * run.vdifrescale + v.e_eta(1, j, s)) / rt) *
                              sri * std::pow(refgs, gp.grainsize_n_eta) / siref;
        v.rheopref(2, j, s) = run.rheoprefdisl / (1.0 + chi);
      } else {
        // Small enough to leave the deformation to dislocation creep, yet not zero.
        v.rheopref(1, j, s) = 1e-40;
        // The same inversion for the power law, without a grain size. Energy and volume are those
        // of layer j, but the stress exponent is that of layer 4 of system 1 for all layers.
        v.rheopref(2, j, s) = std::exp((pressure_ref * v.v_eta(2, j, s) * run.vdisrescale + v.e_eta(2, j, s)) / rt) *
                              sri * std::pow(siref, -v.n_eta(4, 1));
      }
    }
}

}  // namespace

// Fills the parts of the column that depend on depth alone, plus the starting grain sizes. gsep
// calls it once per run, before the loops, and it needs the transition depths and gs_initsize to
// be set.
void setup_calibration_column(CalibrationColumn& c) {
  const grainsizeparameters_t& gp = grainsizeparameters;
  for (int j = 1; j <= column::nz; ++j) {
    const double cd = column_depth_km(j), dm = 1000.0 * cd;
    // Density grows from 3100 at the surface to 4100 at 660 km, jumps to 4400 there and reaches
    // 5600 at 2890 km.
    c.rhoprof(j) = cd < 660.0 ? 1.5151515151515151 * cd + 3100.0 : (cd - 660.0) * 1200.0 / 2230.0 + 4400.0;
    int l;
    // Layer numbers fall with depth from 4 to 1. Transitions 2 and 3 share layer 3, which
    // therefore ends at the deeper of the two, whichever that is.
    if (dm <= gp.transition_depth_gs(1))
      l = 4;
    else if (dm <= gp.transition_depth_gs(2) || dm <= gp.transition_depth_gs(3))
      l = 3;
    else if (dm <= gp.transition_depth_gs(4))
      l = 2;
    else
      l = 1;
    // The top 50 km override the layer found above, and this is the one place where the two rows
    // differ (4 and 5).
    c.nprof(1, j) = dm <= 50000.0 ? 4 : l;
    c.nprof(2, j) = dm <= 50000.0 ? 5 : l;
    c.dpt(j) = distance_to_last_transition(j, cd < 660.0);
    // Travel times at the plate speed from the nearest transition below
    // (up) and above (down) the layer.
    const double c2 = cd < 660.0 ? 2.4437927663734114e-07 : 8.679299869810503e-08;
    // Zero remains where no transition lies on that side of the layer.
    c.ggtimeup(j) = c.ggtimedown(j) = 0.0;
    double best_up = 1e300, best_down = 1e300;
    for (int k = 1; k <= 4; ++k) {
      const double tdg = gp.transition_depth_gs(k), dist = std::abs(dm - tdg);
      // Integral of (1 + 2 c2 z) / v_plates between the transition and the layer, so material
      // sinks more slowly where it is denser. c2 is the density gradient of rhoprof per metre over
      // twice 3100: 1.51515e-3 / 6200 = 2.4438e-7. The gradient at the layer's own depth is used
      // for the whole path.
      const double time = (std::abs(dm * dm - tdg * tdg) * c2 + dist) / column::v_plates;
      if (dm < tdg && dist < best_up) {
        best_up = dist;
        c.ggtimeup(j) = time;
      }
      // A layer exactly at a transition counts as below it and gets a downward time of 0.
      if (dm >= tdg && dist < best_down) {
        best_down = dist;
        c.ggtimedown(j) = time;
      }
    }
    // gsep resets gsprof to 1 before each sweep but does not itself touch gsprof4eta again.
    c.gsprof(j) = c.gsprof4eta(j) = gp.gs_initsize(1);
    double t;
    if (cd < 100.0)
      t = cd / 100.0 * 1360.0 + 300.0;
    else if (cd < 2790.0)
      t = (cd - 100.0) / 2690.0 * 1000.0 + 1660.0;
    else
      t = (cd - 2790.0) / 100.0 * 1340.0 + 2660.0;
    const double x = (cd - 1000.0) / 1445.0;
    // The parabola adds 100 K at 1000 km, nothing at 2445 km, and takes away about 71 K at 2890
    // km. The surface thus starts near 352 K rather than 300 K, and the bottom near 3929 K rather
    // than 4000 K.
    c.t(j) = t + 100.0 * (1.0 - x * x);
  }
}

namespace {

// Damped secant step on the active prefactor a towards a zero mass flux v.
struct Secant {
  // Earlier prefactors and the last flux, from which the slope is formed. gsep seeds aold with the
  // starting prefactor.
  double aold = 0, aol2 = 0, viold = 0;
  // Middle steps done in this outer pass. The loop in gsep advances it, not the update itself.
  int na = 0;
};

void adi_bound_update2(double& a, double v, Secant& st, bool diffusion) {
  // The first two calls have no usable slope yet, so they nudge the prefactor by one percent, up
  // for a positive flux and down for a negative one, to obtain points for the secant.
  if (st.na <= 1) {
    st.aol2 = st.aold;
    st.aold = a;
    if (v > 0) a *= 1.01;
    if (v < 0) a /= 1.01;
    st.viold = v;
    return;
  }
  const double slope = (st.aold - st.aol2) / (v - st.viold);
  // Only a fraction r of the full secant step is taken: a fifth while the flux is large, less
  // close to zero, and a tenth of these fractions from step 1000 on, which calms an iteration that
  // keeps oscillating.
  const bool early = st.na < 1000, large = std::abs(v) > 0.001;
  double r;
  if (diffusion)
    r = early ? (large ? 0.2 : 0.05) : (large ? 0.020000000000000004 : 0.005000000000000001);
  else
    r = early ? (large ? 0.2 : 0.15) : (large ? 0.020000000000000004 : 0.015);
  a = st.aold - slope * r * v;
  // A prefactor must stay positive, so a step that overshoots below zero becomes a halving of the
  // previous value.
  if (a < 0) a = 0.5 * st.aold;
  st.aol2 = st.aold;
  st.aold = a;
  st.viold = v;
}

// Bisection state of the jump multiplier of the active mechanism.
struct JumpBounds {
  // top is the last jump that made the viscosity too high, bot the last that made it too low. Each
  // means something only once its flag is set.
  double top = 0, bot = 0;
  bool top_found = false, bot_found = false;
};

// The viscosity near 2000 km depth (by the column's own rule: the log
// difference of the two straddling layers divided by the distance of the
// deeper centre to 2000 km) and one bisection step of the jump multiplier j
// towards etalmforced there.
void new_eta_jump(const CalibrationColumn& c, double& jump, JumpBounds& b, double& eta2000) {
  for (int i = 1; i < column::nz; ++i) {
    const double ci = column_depth_km(i), cn = column_depth_km(i + 1);
    if ((cn - 2000.0) * (ci - 2000.0) < 0.0)
      eta2000 = std::exp(std::log(c.etaprof(i)) + (std::log(c.etaprof(i + 1)) - std::log(c.etaprof(i))) / (2000.0 - ci));
  }
  // Relies on viscosity rising with the jump. Until both sides are known the jump is halved or
  // doubled, afterwards the bracket is bisected: 0.1 and 0.2 too low, then 0.4 too high, gives
  // 0.3.
  if (eta2000 > etalmforced) {
    b.top_found = true;
    b.top = jump;
    jump = b.bot_found ? (jump + b.bot) / 2.0 : jump / 2.0;
  } else if (eta2000 < etalmforced) {
    b.bot_found = true;
    b.bot = jump;
    jump = b.top_found ? (jump + b.top) / 2.0 : 2.0 * jump;
  }
}

// dz-weighted geometric mean of x over the layers whose centre depth passes
// `in`.
double log_mean(const FArray<double, 1>& x, const std::function<bool(double)>& in) {
  double s = 0, w = 0;
  for (int j = 1; j <= column::nz; ++j) {
    const double cd = column_depth_km(j);
    if (!in(cd)) continue;
    s += std::log(x(j)) * column::dz;
    w += column::dz;
  }
  // All layers weigh the same dz, so this is the plain geometric mean. A range without layers
  // yields 0/0, which is not a number.
  return std::exp(s / w);
}

void write_profile(CalibrationStreams& st, int stream, const ColumnSwitches& sw,
                   const std::function<double(int)>& value, double shift = 0.0) {
  st.add(stream, free_line("# dif: ", sw.diffusion_creep, " , disl: ", sw.dislocation_creep));
  // Written as value and height above the bottom in km. shift moves the heights for quantities
  // that live on layer edges instead of centres.
  for (int j = column::nz; j >= 1; --j) st.add(stream, free_line(value(j), 2890.0 - column_depth_km(j) + shift));
  st.add(stream, "\n");
}

}  // namespace

void CalibrationStreams::flush() {
  for (auto& [stream, text] : pending_) {
    if (text.empty()) continue;
    // The first flush of a stream creates its file and later ones append, so one
    // CalibrationStreams object must serve all runs of a calibration for their blocks to collect
    // in the same files.
    const bool append = started_[stream];
    OutFile f(file_name(stream), append ? OutFile::Mode::append : OutFile::Mode::create);
    f.write(text);
    f.close();
    started_[stream] = true;
    text.clear();
  }
}

std::string CalibrationStreams::file_name(int stream) { return "gs_calibration_" + std::to_string(stream) + ".dat"; }

void add_visco_jump_in_prof(CalibrationColumn& c, double jump_dif, double jump_dis, int stage) {
  const grainsizeparameters_t& gp = grainsizeparameters;
  for (int j = 1; j <= column::nz; ++j) {
    // Both factors are set afresh on each call, so repeated calls in the outer loop do not
    // compound.
    c.em66dif(j) = c.em66dis(j) = 1.0;
    if (column_depth_km(j) > 660.0) {
      if (stage == 3) {
        // In stage 3 the prefactors already carry the chi weights, so the jump also converts the
        // weight for chium into that for chilm. With chium = 1 and chilm = 3 the extra factor is
        // 0.5 * 4 / 3 = 0.667 for diffusion creep and 4 / 2 = 2 for dislocation creep.
        c.em66dif(j) = jump_dif * gp.chium / (gp.chium + 1.0) * (gp.chilm + 1.0) / gp.chilm;
        c.em66dis(j) = jump_dis * (gp.chilm + 1.0) / (gp.chium + 1.0);
      } else {
        c.em66dif(j) = jump_dif;
        c.em66dis(j) = jump_dis;
      }
    }
  }
}

// One step of the zeta search: the sign of the flux tells which bound to move, and zeta then goes
// at most a tenth, or a quarter of the way, towards the other bound. Starting from 1 with no real
// upper bound, a positive flux gives 1.1; a negative flux there gives max(1.0, 1.075) = 1.075.
void newzeta(double& zeta, double& zetamin, double& zetamax, double& velintegral) {
  console::line(console::always, "zeta:", zeta, velintegral);
  if (velintegral > 0) {
    zetamin = zeta;
    zeta = std::min(1.1 * zeta, (3.0 * zeta + zetamax) / 4.0);
  } else if (velintegral < 0) {
    zetamax = zeta;
    zeta = std::max(zeta / 1.1, (3.0 * zeta + zetamin) / 4.0);
  }
  // Replaces the flux by a marker for the loop condition in gsep: 1e-4 continues, 1e-7 ends the
  // search once the bracket is relatively narrower than 1e-6.
  velintegral = (zetamax - zetamin) / zeta > 0.000001 ? 0.0001 : 0.0000001;
}

// Runs the column for one stage. Inputs and results share run: the stage decides which prefactors
// and jumps are searched and which are taken as given, and modelfailed reports an outer loop that
// did not converge.
void gsep(GsepRun& run, CalibrationStreams& streams) {
  grainsizeparameters_t& gp = writable(grainsizeparameters);
  const viscostuff_t& v = viscostuff;
  const ColumnSwitches& sw = run.sw;
  CalibrationColumn c;
  run.modelfailed = false;
  ColumnRheology rh;
  rh.zeta = 1.0;
  double zetamin = 0.0, zetamax = 1e30;
  c.logetavar.fill(0.0);
  run.effective_eta_jump = 1.0;
  c.vel(column::nz + 1) = column::v_plates;
  c.stressprof.fill(siref);

  // Must precede the reads of rheopref below. The search then changes only the copies in rh; the
  // table keeps its starting values.
  column_prefactors(run);
  // Without phase changes in system 1 the column takes its deepest layer.
  const int lcol = std::max(phase_change.nphase(1), 1);
  rh.adif = v.rheopref(1, lcol, 1);
  rh.adis = v.rheopref(2, lcol, 1);
  rh.vdifrescale = run.vdifrescale;
  rh.vdisrescale = run.vdisrescale;
  rh.ftop = run.ftop;
  rh.fbot = run.fbot;
  const StageLimits lim = stage_limits(run.stage);

  setup_calibration_column(c);
  // Overwrites the configured growth law of phase 1 in the shared record. grow_single_phase and
  // grow_two_phases read the same entries, so tracers grow by the law the column was calibrated
  // with.
  if (gp.fastgrowth) {
    gp.gg_k0(1) = 24981300.0;
    gp.gg_p(1) = 2.0;
    gp.gg_e(1) = 200000.0;
  } else {
    gp.gg_k0(1) = 3981100.0;
    gp.gg_p(1) = 4.5;
    gp.gg_e(1) = 414000.0;
  }

  // References into run: what the bisection does to a jump is what the caller gets back.
  double& jdif = run.viscosity_jump_660_dif;
  double& jdis = run.viscosity_jump_660_dis;
  if (run.stage == 1) {
    jdif = jdis = 0.1;
  } else if (run.stage == 2) {
    // Only the diffusion jump is searched here, from 0.1; the dislocation jump stays at the stage
    // 1 result.
    jdif = 0.1;
    jdis = run.etajumpdis;
  } else {
    jdif = run.etajumpdif;
    jdis = run.etajumpdis;
  }
  c.etaprofold.fill(1e22);
  JumpBounds bounds;
  double eta2000 = 0.0;  // no value before the second outer pass
  c.v0depthkm = 660.0;

  for (int nloop = 1;; ++nloop) {
    add_visco_jump_in_prof(c, jdif, jdis, run.stage);
    // With both mechanisms on, in stage 3, this names the diffusion prefactor, but that stage
    // adjusts zeta instead and leaves both prefactors alone.
    double& active = sw.diffusion_creep ? rh.adif : rh.adis;
    Secant sec;
    sec.aold = active;
    c.velintegral = 1.0;
    // The starting flux of 1 and the test on na force at least five steps per outer pass, so a
    // small flux met by chance before the secant has settled does not end it.
    for (; std::abs(c.velintegral) > lim.velimax || sec.na <= 4; ++sec.na) {
      ORV_CHECK(sec.na < kMaxMiddleSteps,
                "the column's mass flux did not vanish within " + std::to_string(kMaxMiddleSteps) + " steps (stage " +
                    std::to_string(run.stage) + ")");
      int nloopintetavar = 0;
      bool first = true;
      // The negated comparison treats a c.intetavar that is not a number as not converged, so the
      // sweeps then run to their cap.
      do {
        ++nloopintetavar;
        c.velintegral = 0.0;
        c.gsprof.fill(1.0);
        c.intetavar = 0.0;
        // The first sweep of a middle step keeps the older profile; in the very first one etaprof
        // has not been computed yet and there is nothing to copy.
        if (!first)
          for (int j = 1; j <= column::nz; ++j) c.etaprofold(j) = c.etaprof(j);
        first = false;
        compute_profile(c, sw, rh);
        // Taken after the sweep, so compute_profile finds the viscosity change of the sweep
        // before, and zeros on its first call.
        for (int j = 1; j <= column::nz; ++j) c.logetavar(j) = std::log(c.etaprof(j)) - std::log(c.etaprofold(j));
      } while (!(c.intetavar < lim.intetavar_tolerance) && nloopintetavar < lim.nloopintetavarmax);
      if (run.stage == 3)
        newzeta(rh.zeta, zetamin, zetamax, c.velintegral);
      else
        adi_bound_update2(active, c.velintegral, sec, sw.diffusion_creep);
    }
    // Jumps are inputs in stage 3, so a single outer pass is enough.
    if (run.stage == 3) break;
    if (nloop >= 2) new_eta_jump(c, sw.diffusion_creep ? jdif : jdis, bounds, eta2000);
    // Setting eta2000 to its goal makes the deviation 0, so the test below leaves the loop; scan
    // recognises the failure by modelfailed.
    if (nloop == 200) {
      console::line(console::always, "no convergence, stopping");
      run.modelfailed = true;
      eta2000 = etalmforced;
    }
    // A bracket closed to 0.1 percent counts as converged even if the viscosity still misses its
    // goal. With no bound found the quotient is 0/0 and with only one found it is 1 or infinite,
    // so the test cannot pass early.
    if (std::abs(bounds.top - bounds.bot) / bounds.bot < 0.001) eta2000 = etalmforced;
    const double deviation = std::abs(eta2000 - etalmforced) / etalmforced;
    streams.add(33, free_line(deviation));
    if (deviation <= 0.01 && nloop >= lim.nloopeta2000min) break;
  }

  // Means over depth ranges.
  auto in = [](double lo, double hi) { return [lo, hi](double cd) { return cd > lo && cd <= hi; }; };
  // Ranges exclude their upper depth limit and include the lower one, so a centre at exactly 660
  // km belongs to the upper mantle; 1e9 stands for no limit.
  const double gs_um = log_mean(c.gsprof, in(100, 660)), gs_lm = log_mean(c.gsprof, in(660, 1e9));
  const double eta_um = log_mean(c.etaprof, in(100, 660)), eta_lm = log_mean(c.etaprof, in(660, 1e9));
  const double eta_above = log_mean(c.etaprof, in(560, 660)), eta_below = log_mean(c.etaprof, in(660, 760));
  double rheo_all = 0;
  for (int j = 1; j <= column::nz; ++j) rheo_all += std::log(c.rheo(j)) * column::dz;
  const double rheo_means[] = {log_mean(c.rheo, [](double cd) { return cd < 100.0; }),
                               log_mean(c.rheo, in(100, 660)),
                               log_mean(c.rheo, in(660, 1e9)),
                               log_mean(c.rheo, in(100, 300)),
                               log_mean(c.rheo, in(560, 660)),
                               log_mean(c.rheo, in(660, 760)),
                               log_mean(c.rheo, in(2000, 2790)),
                               log_mean(c.rheo, in(2790, 2890)),
                               std::exp(rheo_all / 2890.0)};
  // Contrast across 660 km from the 100 km on either side. scan tabulates it and stops when it
  // drops below 1.
  if (run.stage != 3) run.effective_eta_jump = eta_below / eta_above;
  // A mechanism that was not searched keeps the caller's prefactor; in stages 1 and 2 its entry in
  // rh is a placeholder or carries a chi weight. Stage 3 returns both, with the weights of layer
  // lcol included.
  if (run.stage != 2) run.rheoprefdisl = rh.adis;
  if (run.stage != 1) run.rheoprefdiff = rh.adif;
  run.zeta = rh.zeta;

  const double my = 1e6 * year_seconds;
  write_profile(streams, 11, sw, [&](int j) { return c.t(j); });
  write_profile(streams, 112, sw, [&](int j) { return c.etaprof(j); });
  write_profile(streams, 113, sw, [&](int j) { return c.strainrateprof(j); });
  // Velocities sit on layer edges, hence the half-layer shift; m/s becomes cm per year.
  write_profile(streams, 114, sw, [&](int j) { return c.vel(j) * 100.0 * year_seconds; }, column::dz / 2.0);
  write_profile(streams, 15, sw, [&](int j) { return c.stressprof(j) / 1000000.0; });
  write_profile(streams, 16, sw, [&](int j) { return c.ggtimeprof(j) / my; });
  write_profile(streams, 18, sw, [&](int j) { return c.gsprof(j); });
  write_profile(streams, 21, sw, [&](int j) { return c.dpt(j); });
  write_profile(streams, 22, sw, [&](int j) { return c.ggtimeup(j) / my; });
  write_profile(streams, 23, sw, [&](int j) { return c.ggtimedown(j) / my; });
  write_profile(streams, 24, sw, [&](int j) { return c.rheo(j); });
  if (run.stage == 3)
    streams.add(17, free_line(rh.adif, jdif, rh.adis, jdis));
  else if (run.stage == 2)
    streams.add(17, free_line(rh.adif, jdif));
  else
    streams.add(17, free_line(rh.adis, jdis));
  // Viscosity at 1600 K without pressure, since 8.3144598 * 1600 = 13303.13568, for mechanism m
  // with prefactor a.
  auto eta_ref = [&](double a, int m) { return 1.0 / (2.0 * a * std::exp(-v.e_eta(m, 4, 1) / 13303.13568)); };
  if (sw.diffusion_creep && sw.dislocation_creep)
    streams.add(19, free_line(eta_ref(rh.adif, 1), eta_ref(rh.adis, 2)));
  else if (sw.diffusion_creep)
    streams.add(19, free_line(eta_ref(rh.adif, 1)));
  else
    streams.add(19, free_line(eta_ref(rh.adis, 2)));
  streams.add(20, free_line(gs_um, gs_lm, eta_um, eta_lm, eta_above, eta_below));
  FmtItems means;
  for (double x : rheo_means) means.add(x);
  streams.add(25, free_line(means));
  streams.add(26, free_line(rh.zeta));
  streams.flush();
}

ScanEntry interpolate_scan(const ScanEntry* e, int n, double target) {
  int found = -1;
  // Needs neighbours whose contrast falls or stays equal. The loop does not stop at a match, so
  // with several brackets the last one, at the largest rescale factors, is used.
  for (int i = 0; i + 1 < n; ++i)
    if (e[i].contrast >= target && target >= e[i + 1].contrast) found = i;
  if (found < 0)
    ORV_FAIL(local, free_text("ERROR: grain-size calibration: the lower-mantle viscosity jump deta_p(2,1) =", target,
               "lies outside the scanned viscosity contrasts, from", e[0].contrast, "to", e[n - 1].contrast));
  const ScanEntry& a = e[found];
  const ScanEntry& b = e[found + 1];
  const double span = std::log(a.contrast) - std::log(b.contrast);
  // Two equal contrasts (both the target) take the first entry.
  const double w = span != 0.0 ? (std::log(a.contrast) - std::log(target)) / span : 0.0;
  ScanEntry r;
  r.contrast = target;
  // Everything is interpolated over the logarithm of the contrast, the factor linearly, prefactor
  // and jump in their logarithms. For contrasts 100 and 10 and a target of 31.6, w is 0.5: factors
  // 0.10 and 0.15 give 0.125, prefactors 1e-10 and 1e-12 give 1e-11.
  r.rescale = (1.0 - w) * a.rescale + w * b.rescale;
  r.prefactor = std::exp((1.0 - w) * std::log(a.prefactor) + w * std::log(b.prefactor));
  r.jump = std::exp((1.0 - w) * std::log(a.jump) + w * std::log(b.jump));
  return r;
}

CalibrationResult find_v_eta0_compatible_with_gs_evolution() {
  const grainsizeparameters_t& gp = grainsizeparameters;
  const double target = viscostuff.deta_p(2, 1);
  CalibrationStreams streams;

  // One scan: column runs with a growing rescale factor of the active
  // mechanism until a run fails or its contrast drops below 1.
  auto scan = [&](GsepRun proto, bool diffusion, const char* label) {
    std::vector<ScanEntry> table;
    double rescale = 0.0;
    for (;;) {
      // A fresh copy per entry, so no run starts from the prefactor or jump found by the one
      // before.
      GsepRun run = proto;
      (diffusion ? run.vdifrescale : run.vdisrescale) = rescale;
      gsep(run, streams);
      // The run that ends the scan is not tabulated, so the target must lie within the contrasts
      // of the runs before it.
      if (run.modelfailed || run.effective_eta_jump < 1.0) break;
      console::line(label, run.effective_eta_jump);
      ORV_CHECK(static_cast<int>(table.size()) < kMaxScanEntries, "find_v_eta0_compatible_with_gs_evolution",
                "the scan of activation-volume factors exceeds " + std::to_string(kMaxScanEntries) + " entries");
      table.push_back({rescale, run.effective_eta_jump, diffusion ? run.rheoprefdiff : run.rheoprefdisl,
                       diffusion ? run.viscosity_jump_660_dif : run.viscosity_jump_660_dis});
      rescale += 0.05;
    }
    // Printed at the end of every scan, also when the contrast simply fell below 1.
    console::line(console::always, "model does not converge, stopping");
    // Interpolation needs a pair, so at least the runs with factors 0 and 0.05 must succeed.
    if (table.size() < 2) ORV_FAIL(local, free_text("scaling law for viscosity jump versus activation colume impossible."));
    return interpolate_scan(table.data(), static_cast<int>(table.size()), target);
  };

  // A column run of one stage with the record's damage fractions.
  auto stage_run = [&](const ColumnSwitches& sw, int stage) {
    GsepRun run;
    run.sw = sw;
    run.stage = stage;
    run.ftop = gp.ftopgs;
    run.fbot = gp.fbotgs;
    return run;
  };
  const ScanEntry s1 =
      scan(stage_run({false, true, false, false}, 1), false, "Dislocation creep, effective viscosity contrast:");

  GsepRun diff = stage_run({true, false, true, true}, 2);
  // Stage 2 depends on all three stage 1 results: the dislocation prefactor, weighted by chi,
  // enters the creep table, while its factor and jump stay fixed through the scan.
  diff.vdisrescale = s1.rescale;
  diff.rheoprefdisl = s1.prefactor;
  diff.etajumpdis = s1.jump;
  const ScanEntry s2 = scan(diff, true, "Diffusion creep, effective viscosity contrast:");

  GsepRun both = stage_run({true, true, true, true}, 3);
  both.vdifrescale = s2.rescale;
  both.vdisrescale = s1.rescale;
  both.rheoprefdiff = s2.prefactor;
  both.rheoprefdisl = s1.prefactor;
  both.etajumpdif = s2.jump;
  both.etajumpdis = s1.jump;
  // Updates both in place. The prefactors read from it below are therefore the weighted ones, not
  // the s1 and s2 values passed in, whereas the jumps come back unchanged.
  gsep(both, streams);

  CalibrationResult r;
  r.zeta = both.zeta;
  r.rheoloc[0] = both.rheoprefdiff;
  r.rheoloc[1] = both.rheoprefdisl;
  r.vdifrescale = s2.rescale;
  r.vdisrescale = s1.rescale;
  r.viscosity_jump_660_dif = both.viscosity_jump_660_dif;
  r.viscosity_jump_660_dis = both.viscosity_jump_660_dis;
  return r;
}

}  // namespace orv
