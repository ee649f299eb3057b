/*
 * Finds, cell by cell, how much rock must melt or freeze for the temperature after latent heat to
 * meet the melting temperature of the changed composition, as far as the cell's solid and melt
 * allow. melting_df copies each cell into point vectors and calls df_hzbs, which brackets the
 * total change, tries estimates through distribute and tmelting, and leaves the accepted split in
 * dv. melting_df then extends the split to the oxides when they are on, drops it in cells that
 * lack tracers of the phase to be changed, and writes df and dt.
 */
#include "melting/melt_change.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "melting/melting_temperature.hpp"
#include "melting/oxide_split.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"
#include "state/comppars.hpp"
#include "state/meltstuff.hpp"

namespace orv {
namespace {

constexpr double tolerance = 1e-5;   // converged when a pass changes the estimate by less
constexpr int divergence_pass = 40;  // from the pass after this one a growing change stops the run
constexpr int pass_limit = 200;      // the bisection halves the bracket each pass: never reached
constexpr double snap = 1e-7;        // smaller total changes are stored as none
constexpr double fraction_bound = 1.000001;

// x clamped to [lo, hi]: first to at most hi (not a number becomes hi), then
// to at least lo.
double clamp_estimate(double x, double lo, double hi) {
  if (!(x <= hi)) x = hi;
  return std::max(x, lo);
}

// The estimate df over the melt fields: basalt melts first, harzburgite melt
// freezes first. Fills dv (zero elsewhere) and the solid after it, c1.
void distribute(double df, std::span<const double> c0, std::span<const double> f0, std::span<double> dv,
                std::vector<double>& c1) {
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  std::fill(dv.begin(), dv.end(), 0.0);
  double& dbs = dv[m.m_basalt - 1];
  if (df > 0) {
    // With 0.05 of solid basalt, an estimate of 0.08 melts all 0.05 and leaves 0.03 for
    // harzburgite; if harzburgite does not melt, the excess is dropped.
    dbs = std::min(df, c0[cp.c_basalt - 1]);
    if (m.harzburgite_melts && df - dbs > 0) dv[m.m_harz - 1] = std::min(df - dbs, c0[cp.c_harz - 1]);
  } else if (df < 0) {
    if (m.harzburgite_melts) {
      double& dhz = dv[m.m_harz - 1];
      // Freezing amounts are negative, so max picks the smaller amount: df = -0.05 with 0.02 of
      // molten harzburgite gives dhz = -0.02 and leaves -0.03 for basalt.
      dhz = std::max(df, -f0[m.m_harz - 1]);
      dbs = std::max(df - dhz, -f0[m.m_basalt - 1]);
    } else {
      dbs = std::max(df, -f0[m.m_basalt - 1]);
    }
  }
  c1.assign(c0.begin(), c0.end());
  c1[cp.c_basalt - 1] = c0[cp.c_basalt - 1] - dbs;
  if (m.harzburgite_melts) c1[cp.c_harz - 1] = c0[cp.c_harz - 1] - dv[m.m_harz - 1];
}

// The report of a search whose changes grow: the state and, around the last
// trial melt, the melting temperatures of both solids. Stops the run.
[[noreturn]] void non_converging(int iter, double change, double d, double p0, std::span<const double> c0,
                                 std::span<const double> c1, std::span<const double> f0, std::span<const double> f1) {
  std::string out = free_line("melting_df: non-converging iterations", iter, change);
  out += free_line(" C0 = ", c0) + free_line(" C1 = ", c1) + free_line(" f0 = ", f0) + free_line(" f1 = ", f1);
  std::vector<double> trial(f1.size());
  // Trial melts run from 0.2 below to 0.2 above f1 in steps of 0.01, with the same shift on each
  // field.
  for (int k = -20; k <= 20; ++k) {
    for (std::size_t i = 0; i < f1.size(); ++i) {
      const double v = f1[i] + 0.01 * k;
      trial[i] = v > 0 ? v : 0.0;  // not a number becomes 0
    }
    double sm, sf, sm0, sf0;
    const double t1 = tmelting(d, c1, trial, sm, sf, p0);
    const double t0 = tmelting(d, c0, trial, sm0, sf0, p0);
    out += free_line(trial, t1, sm, sf, t0);
  }
  console::text(console::each_always, out);
  console::flush(console::each_always);
  ORV_FAIL_PRINTED(local);
}

// Stops the run when a fraction after the change leaves [0, 1.000001].
void check_plausible(double v, const char* what) {
  if (v < 0) ORV_FAIL(local, std::string("ERROR in df_hzbs: ") + what + "<0");
  if (v > fraction_bound) ORV_FAIL(local, std::string("ERROR in df_hzbs: ") + what + ">1");
}

}  // namespace

// Searches for the total change at which t0 - total * latent equals the melting temperature. The
// first two estimates are linear steps, later ones halve the bracket [df_min, df_max]. dv must
// have nmeltfields entries, is overwritten, and holds zeros when nothing changes.
void df_hzbs(double t0, double d, double p0, std::span<const double> c0, std::span<const double> f0,
             std::span<double> dv) {
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  ORV_ASSERT(static_cast<int>(dv.size()) == m.nmeltfields && static_cast<int>(f0.size()) == m.nmeltfields &&
                 static_cast<int>(c0.size()) == cp.ncompfields, "point vectors do not match the registries");
  const double latent = m.latent_dtmelt;
  const bool hz = m.harzburgite_melts;
  auto finite_or_stop = [&](double t_sol, double t) {
    if (!std::isfinite(t_sol) || !std::isfinite(t))
      ORV_FAIL(local, free_text("ERROR in df_hzbs: temperature not a number: T =", t, " melting T =", t_sol));
  };

  std::fill(dv.begin(), dv.end(), 0.0);
  double sm, sf;
  double t_sol = tmelting(d, c0, f0, sm, sf, p0);
  finite_or_stop(t_sol, t0);
  const double max_melting = c0[cp.c_basalt - 1] + (hz ? c0[cp.c_harz - 1] : 0.0);
  const double max_freezing = f0[m.m_basalt - 1] + (hz ? f0[m.m_harz - 1] : 0.0);
  double df_ideal, df_min, df_max;
  if (t0 > t_sol) {
    // The gap closes from both sides: each unit of melt cools the cell by latent and is taken to
    // raise the melting temperature by sm. With a gap of 60, latent 500 and sm 100, the estimate
    // is 0.1.
    df_ideal = (t0 - t_sol) / (latent + sm);
    df_min = 0;
    df_max = max_melting;
  } else {
    df_ideal = (t0 - t_sol) / (latent + sf);
    df_min = -max_freezing;
    df_max = 0;
  }
  df_ideal = clamp_estimate(df_ideal, df_min, df_max);
  // Zero also comes from the clamp, as when a cell is hot but has no solid left to melt, or cold
  // but has no melt to freeze; dv is already zero.
  if (df_ideal == 0) return;

  std::vector<double> c1, f1(f0.size());
  double previous = 0;
  for (int iter = 0;; ) {
    distribute(df_ideal, c0, f0, dv, c1);
    double total = 0;
    for (std::size_t i = 0; i < f0.size(); ++i) {
      f1[i] = f0[i] + dv[i];
      total += dv[i];
    }
    const double t1 = t0 - total * latent;
    t_sol = tmelting(d, c1, f1, sm, sf, p0);
    finite_or_stop(t_sol, t1);
    double correction;
    if (t_sol < t1) {
      correction = (t1 - t_sol) / (latent + sm);
      // A cell still hotter than its melting temperature has melted too little, so this estimate
      // becomes the lower bound; the other case makes it the upper one. If all the solid has
      // melted and the cell is still too hot, both bounds meet, the change is 0 and the search
      // ends.
      df_min = df_ideal;
    } else {
      correction = (t1 - t_sol) / (latent + sf);
      df_max = df_ideal;
    }
    const double change = clamp_estimate(df_ideal + correction, df_min, df_max) - df_ideal;
    if (std::abs(change) < tolerance) break;  // dv of this pass is the result
    if (iter == 0) {
      iter = 1;
      df_ideal += change;
    } else {
      ++iter;
      // From the second pass on, the correction serves only the convergence and divergence tests,
      // and the next trial is the middle of the bracket: [0.1, 0.2] gives 0.15.
      df_ideal = (df_min + df_max) / 2;
      if (iter > divergence_pass && std::abs(change) > std::abs(previous))
        non_converging(iter, change, d, p0, c0, c1, f0, f1);
      ORV_CHECK(iter <= pass_limit, "no convergence after " + std::to_string(pass_limit) + " passes");
    }
    previous = change;
  }

  // With non-negative fractions, distribute gives both parts the same sign, so a tiny sum means
  // that both are tiny and not that two large changes cancel.
  const double stored = dv[m.m_basalt - 1] + (hz ? dv[m.m_harz - 1] : 0.0);
  if (std::abs(stored) < snap) std::fill(dv.begin(), dv.end(), 0.0);

  const double fb = f0[m.m_basalt - 1] + dv[m.m_basalt - 1];
  check_plausible(c0[cp.c_basalt - 1] - dv[m.m_basalt - 1], "solid basalt");
  if (fb < 0) ORV_FAIL(local, "ERROR in df_hzbs: molten basalt<0");
  if (fb > fraction_bound) {
    console::line(console::each_always, "ERROR in df_hzbs: molten basalt>1", f0[m.m_basalt - 1], dv[m.m_basalt - 1],
                  fb);
    console::flush(console::each_always);
    ORV_FAIL_PRINTED(local);
  }
  if (hz) {
    check_plausible(c0[cp.c_harz - 1] - dv[m.m_harz - 1], "solid harz");
    check_plausible(f0[m.m_harz - 1] + dv[m.m_harz - 1], "molten harz");
  }
}

void melting_df(FView<const double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                FView<const double, 5> u, const geominfo& g, TracerStore& tracers, FView<double, 5> df,
                FView<double, 4> dt) {
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  check_layout(t, scalar_layout(g), "melting_df");
  check_layout(c, multi_layout(g, cp.ncompfields), "melting_df");
  check_layout(f, multi_layout(g, m.nmeltfields), "melting_df");
  check_layout(u, vp_layout(g), "melting_df");
  check_layout(df, multi_layout(g, m.nmeltfields), "melting_df");
  check_layout(dt, scalar_layout(g), "melting_df");
  df.fill(0.0);
  dt.fill(0.0);
  // The loop reads tracer counts from celltra, so the tracers are linked to their cells first.
  link_tracers_to_cells(tracers, false);

  std::vector<double> c0(cp.ncompfields), f0(m.nmeltfields), dv(m.nmeltfields);
  int counts[2] = {0, 0};  // cells that need melting without solid tracers, freezing without molten ones
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          for (int i = 1; i <= cp.ncompfields; ++i) c0[i - 1] = c(ix, iy, iz, ib, i);
          for (int i = 1; i <= m.nmeltfields; ++i) f0[i - 1] = f(ix, iy, iz, ib, i);
          df_hzbs(t(ix, iy, iz, ib), grid.domain_depth - g.z(1, iz), u(ix, iy, iz, ib, 4), c0, f0, dv);
          if (tracerstuff.oxides_compositions) dfhzbs_to_dfoxides(dv, c0, f0);
          // r sums the rock fields alone; its sign tells melting from freezing and its size sets
          // the latent temperature change.
          double r = 0;
          for (int i = 1; i <= m.nmeltfieldsrock; ++i) r += dv[i - 1];
          const celltracerinfo& cell = tracers.celltra(ix, iy, iz, ib);
          // Skipping the cell leaves both df and dt at zero, so no latent heat is taken up without
          // a matching melt change. The same holds for freezing below.
          if (r > 0 && cell.nsolidbshz == 0) {
            ++counts[0];
            continue;
          }
          if (r < 0 && cell.nmoltenbshz == 0) {
            ++counts[1];
            continue;
          }
          for (int i = 1; i <= m.nmeltfields; ++i) df(ix, iy, iz, ib, i) = dv[i - 1];
          dt(ix, iy, iz, ib) = -r * m.latent_dtmelt;  // melting cools, freezing warms
        }
  // The counts are summed over the processes before the tests, so the warnings give totals for the
  // whole grid.
  gisum(counts, 2, g);
  if (counts[0] > 0)
    console::line(console::always, "WARNING from melting_df: no solid  tracers in", counts[0],
                  "cells where melting is needed");
  if (counts[1] > 0)
    console::line(console::always, "WARNING from melting_df: no molten tracers in", counts[1],
                  "cells where freezing is needed");
}

}  // namespace orv
