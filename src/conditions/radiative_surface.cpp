/*
 * Solves the radiative heat balance column by column and reports its area statistics. On processes
 * that hold the top wall, set_tsurf_radiative gets each surface temperature from
 * radiative_surface_temperature, derives the wall temperature from it and stores both in the wall
 * values. Solver and statistics take their coefficients from the same two helpers, so they cannot
 * drift apart.
 */
#include "conditions/radiative_surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/meltstuff.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

double sigma_eff() { return stefan_boltzmann / bcs.atmosphere_heatloss_factor; }
double tbl_const_eff() { return meltstuff.magma_toptbl_const / bcs.atmosphere_heatloss_factor; }

}  // namespace

// For positive temperatures and b not negative the outgoing side rises with ts, so one comparison
// tells which half holds the root. The result cannot leave the interval between Teq and tc; a root
// outside it drives the halvings towards the nearer end.
double radiative_surface_temperature(double tc, double k, double h, double q) {
  const double s = sigma_eff(), b = tbl_const_eff(), teq = bcs.tsurf_eqm;
  double lo = std::min(teq, tc), hi = std::max(teq, tc);
  const double upward = tc * k / h + s * std::pow(teq, 4) + q;
  // A fixed number of halvings: the cost per column never changes.
  for (int i = 0; i < 20; ++i) {
    const double ts = (lo + hi) / 2, tm = ts + b * ts * ts * ts;
    // More radiated than conducted up: the surface is too hot.
    if (upward < s * std::pow(ts, 4) + tm * k / h)
      hi = ts;
    else
      lo = ts;
  }
  // For a root inside the interval the error is at most |tc - Teq| / 2^21, about 0.001 K for a
  // span of 2000 K.
  return (lo + hi) / 2;
}

void set_tsurf_radiative(const FView<const double, 4>& t, const FView<const double, 5>& tcond, int nx, int ny, int nz,
                         int nb, const geominfo& g, WallValues& w) {
  if (!control.dimensional_units) ORV_FAIL(collective, "radiative surface requires DIMensional units");
  const bcs_t& bc = bcs;
  // This branch returns before the global sums, so all processes of the mesh must see the same
  // mode.
  if (!bc.topt_mode.starts_with("radiative")) {
    w.tsurf.fill(w.topt_val);
    w.tsurfm = w.tsurf;
    return;
  }
  const double s = sigma_eff(), b = tbl_const_eff(), teq4 = std::pow(bc.tsurf_eqm, 4);
  constexpr double huge = std::numeric_limits<double>::max();
  // Sums of F, Ts, k, gradient, adiabatic gradient and drop; extremes of Ts and drop.
  double sum[6] = {0, 0, 0, 0, 0, 0};
  // A process without the top wall keeps these starting values, which cannot win against a real
  // temperature.
  double hi[2] = {-huge, -huge}, lo[2] = {huge, huge};
  if (g.top) {
    const double h = g.dz(1, nz - 1);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          const double k = tcond(ix, iy, nz, ib, 3), tc = t(ix, iy, nz - 1, ib), q = w.km_dta_dr_surf(ix, iy, ib);
          const double ts = radiative_surface_temperature(tc, k, h, q), tm = ts + b * ts * ts * ts;
          w.tsurf(ix, iy, ib) = ts;
          w.tsurfm(ix, iy, ib) = tm;
          // Each surface column of the whole grid enters the statistics once.
          const bool owned = iy >= 0 && iy < ny && ix >= g.yy_ixmin(iy) && ix <= g.yy_ixmax(iy);
          if (!owned) continue;
          const double f = s * (std::pow(ts, 4) - teq4), drop = tc - tm, a = g.darea(ix, iy);
          // At balance f = (tc - tm) k / h + q, so (f - q) / k is the conducted gradient drop / h
          // in K/m; the factor 1e5 in the report makes it K per 100 km.
          const double v[6] = {f, ts, k, (f - q) / k, -q / k, drop};
          for (int j = 0; j < 6; ++j) sum[j] += a * v[j];
          hi[0] = std::max(hi[0], ts);
          lo[0] = std::min(lo[0], ts);
          hi[1] = std::max(hi[1], drop);
          lo[1] = std::min(lo[1], drop);
        }
  }
  grsum(sum, 6, g);
  grhigh(hi, 2, g);
  grlow(lo, 2, g);
  const double area = g.garea, mean_ts = sum[1] / area;
  // With b positive this drop grows with Ts, so the extremes of Ts give its extremes too; the
  // middle figure is the drop at the mean Ts.
  auto cube = [&](double x) { return b * x * x * x; };
  const char* f3 = "(a,f7.2,a,f7.2,a,f7.2)";
  console::form(f3, "   Radiative surface temperature   (K) : min = ", lo[0], ", mean = ", mean_ts, ", max = ", hi[0]);
  console::form(f3, "         & T drop over surface TBL (K) : min = ", cube(lo[0]), ", mean = ", cube(mean_ts),
                ", max = ", cube(hi[0]));
  console::form(f3, "         & T drop from grid point  (K) : min = ", lo[1], ", mean = ", sum[5] / area,
                ", max = ", hi[1]);
  console::form("(a,es7.1,a,es7.1,a,es7.1)",
                "            & internal heat flux (W/m2): min = ", s * (std::pow(lo[0], 4) - teq4),
                ", mean = ", sum[0] / area, ", max = ", s * (std::pow(hi[0], 4) - teq4));
  console::form("(a,es7.1,a,f7.2,a,f7.2)", "      &  kcond_tot (W/m-K): mean = ", sum[2] / area,
                "; dT/dz (K/100 km): mean = ", 1e5 * sum[3] / area, ", adiabat = ", 1e5 * sum[4] / area);
}

}  // namespace orv
