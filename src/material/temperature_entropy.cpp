/*
 * Converts between temperature and the advected variable through a reference temperature that
 * itself depends on the local temperature and its vertical neighbours. That makes t_to_s a direct
 * formula but s_to_t an iteration: it sweeps the cells, t_of_s solves each one with its neighbours
 * held fixed, and t_sidesbcs refreshes the halo before the next sweep. The field t is both
 * starting estimate and result, so it must hold a usable temperature on entry.
 */
#include "material/temperature_entropy.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/field_point.hpp"
#include "material/material_messages.hpp"
#include "material/property_lookups.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

constexpr int kMaxPointIterations = 40;
constexpr double kPointTolerance = 1e-5;
constexpr int kMaxSweeps = 6;
constexpr double kSweepTolerance = 1e-6;

// Temperature of the top boundary that the entropy variable is measured
// from, for the top wall temperature topt.
double ttop(double topt) { return control.dimensional_units ? 0.0 : topt; }

void copy_all(const FView<const double, 4>& from, const FView<double, 4>& to) {
  std::copy(from.begin(), from.end(), to.begin());
}

}  // namespace

void t_to_s(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f,
            const FView<double, 4>& s, const WallValues& w, int nx, int ny, int nz, int nb) {
  if (!control.compressible) {
    copy_all(t, s);
    return;
  }
  const geominfo& g = grid.gl;
  const double tsurf = refstat.tref_surf, t0 = ttop(w.topt_val);
  PointFractions pf;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz) {
      // The ghost levels -1 and nz have no further neighbour, so they stand in for it themselves.
      const int izp = std::min(iz + 1, nz), izm = std::max(iz - 1, -1);
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          pf.load(c, f, ix, iy, iz, ib);
          const double tr = ftref(iz, 1, t(ix, iy, iz, ib), t(ix, iy, izp, ib), t(ix, iy, izm, ib), pf.c(), pf.f());
          s(ix, iy, iz, ib) = t(ix, iy, iz, ib) * tsurf / tr - t0;
        }
    }
  exchange_sides_scalar(s, g);
}

void t_of_s(double s, int iz, std::span<const double> c, std::span<const double> f, double& t, double tp, double tm,
            double topt) {
  const double sp = s + ttop(topt);
  const double tsurf = refstat.tref_surf;
  const double t0 = t;
  double tt = sp * ftref(iz, 1, t0, tp, tm, c, f) / tsurf;
  // The relative change is undefined for a zero estimate; e = 0 and tt = 0 make the first pass
  // return 0.
  double e = (t0 == 0) ? 0.0 : (tt - t0) / t0;
  if (t0 == 0) tt = 0;
  double a = 1, tprev = t0;
  for (int it = 1; it <= kMaxPointIterations; ++it) {
    if (!std::isfinite(tt) || !std::isfinite(e)) break;
    if (std::fabs(e) <= kPointTolerance) {
      t = tt;
      return;
    }
    const double tm1 = tprev;
    tprev = tt;
    double tnew = sp * ftref(iz, 1, tprev, tp, tm, c, f) / tsurf;
    if (tprev == 0) {
      tnew = 0;
      e = 0;
    } else {
      e = (tnew - tprev) / tprev;
    }
    tt = a * tnew + (1 - a) * tprev;
    // A step that reverses the previous one means the iteration is swinging about the solution, so
    // the weight of new values is halved: moves of +8 and then -6 take a from 1 to 0.5.
    if (tt != tprev && (tprev - tm1) / (tt - tprev) < 0) a /= 2;
  }
  ORV_FAIL(local, free_text("T_of_S non-convergence !", s, tt, tprev, e));
}

void s_to_t(const FView<const double, 4>& s, const FView<double, 4>& t, const FView<const double, 5>& c,
            const FView<const double, 5>& f, const WallValues& w, int nx, int ny, int nz, int nb) {
  if (!control.compressible) {
    copy_all(s, t);
    return;
  }
  const geominfo& g = grid.gl;
  const double topt = w.topt_val;
  PointFractions pf;
  int sweeps = 1;
  double change = 0;
  do {
    change = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            pf.load(c, f, ix, iy, iz, ib);
            double& tc = t(ix, iy, iz, ib);
            const double t0 = tc;
            // The cell below has already been updated in this sweep and the one above has not,
            // which is why one sweep need not be enough.
            t_of_s(s(ix, iy, iz, ib), iz, pf.c(), pf.f(), tc, t(ix, iy, iz + 1, ib), t(ix, iy, iz - 1, ib), topt);
            change += std::fabs(t0 - tc);
          }
    t_sidesbcs(t, g, w);
    // Summed over the processes before the test, so that they all leave the loop after the same
    // sweep.
    grsum(&change, 1, g);
    change /= grid.nctot;
    if (!std::isfinite(change)) ORV_FAIL(collective, free_text("ERROR in s_to_t: change of the temperature field is not finite"));
    ++sweeps;
  } while (change > kSweepTolerance && sweeps <= kMaxSweeps);
  console::form("(a,i2,1pe11.3)", "   S_to_T:final #its & change:", sweeps, change);
}

}  // namespace orv
