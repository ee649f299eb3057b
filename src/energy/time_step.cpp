/*
 * Derives the time step from the current fields. Each limit routine scans the local cells for the
 * largest rate or the shortest time, reduces it over the processes and so returns one common
 * value. set_timestep takes the smallest of the scaled limits, the frame interval and, after the
 * first call, twice the previous step. Rates are inverted only after the reduction, and a zero
 * rate becomes infinity, which leaves the minimum to the other limits. Because the reductions are
 * collective, the processes must agree on the switches that select them.
 */
#include "energy/time_step.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "energy/conduction.hpp"
#include "material/property_lookups.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"

namespace orv {
namespace {

constexpr double huge_real = std::numeric_limits<double>::max();
constexpr double infinity = std::numeric_limits<double>::infinity();

// min that passes over a NaN operand.
double min_nan(double a, double b) {
  // std::min returns its first argument when the comparison fails, so a NaN in a would stick
  // without this test. Two NaN operands still give NaN.
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

// Horizontal widths of layer iz at column ix: x and y cell widths as lengths.
struct Widths {
  double hx, hy;
};
Widths widths(const geominfo& g, int iz, int ix) {
  // dx and dy are angles here: a step in y spans a circle of radius r sin(theta), so hy shrinks
  // towards the poles.
  if (control.spherical) return {g.dx * g.rad(1, iz), g.rad(1, iz) * g.dy * g.sinth(1, ix)};
  if (control.cylindrical) return {g.dx * g.rad(1, iz), g.dy};
  return {g.dx, g.dy};
}

// Owned row range of column ix: the whole column except on Yin-Yang grids.
int row_lo(const geominfo& g, int ix) { return control.spherical ? g.yy_iymin(ix) : 0; }
int row_hi(const geominfo& g, int ix, int ny) { return control.spherical ? g.yy_iymax(ix) : ny - 1; }

}  // namespace

double courant_dt_advection(FView<const double, 5> u, FView<const double, 5> vm, int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  double vmax = 0;
  for (int iz = 0; iz < nz; ++iz) {
    // The vertical velocity of index iz sits on the wall below the layer, so it is measured
    // against the distance between the centres on both sides of that wall.
    const double hz = g.dz(1, iz - 1) + g.dz(0, iz);
    double mx = 0, my = 0, mz = 0;
    for (int ix = 0; ix < nx; ++ix) {
      const Widths w = widths(g, iz, ix);
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = row_lo(g, ix); iy <= row_hi(g, ix, ny); ++iy) {
          mx = std::max(mx, std::abs(u(ix, iy, iz, ib, 1)) / w.hx);
          my = std::max(my, std::abs(u(ix, iy, iz, ib, 2)) / w.hy);
          mz = std::max(mz, std::abs(u(ix, iy, iz, ib, 3)) / hz);
        }
    }
    // Directions compete instead of adding up: rates 2, 3 and 1 give 3 and a limit of 1/3, where
    // advective_sum_limit would count 6.
    vmax = std::max({vmax, mx, my, mz});
  }
  if (control.melting && meltstuff.melt_segregation) {
    for (int iz = 0; iz < nz; ++iz) {
      double mm = 0;
      for (int ic = 1; ic <= 2; ++ic)
        for (int ib = 1; ib <= nb; ++ib)
          for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) mm = std::max(mm, std::abs(vm(ix, iy, iz, ib, ic)));
      // Either melt component is compared with the full height of its own layer, whatever its
      // direction.
      vmax = std::max(vmax, mm / (g.dz(0, iz) + g.dz(1, iz)));
    }
  }
  grhigh(&vmax, 1, g);
  return vmax > 0 ? 1.0 / vmax : infinity;
}

double courant_dt_diffusion(FView<const double, 5> tcond, FView<const double, 4> rho, FView<const double, 4> cp,
                            int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  double dt_min = huge_real;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double hz = g.dz(1, iz - 1) + g.dz(0, iz);
      for (int ix = 0; ix < nx; ++ix) {
        const Widths w = widths(g, iz, ix);
        // The narrowest direction decides, paired below with the largest conductivity of the six
        // faces even if that face belongs to another direction. This errs towards a shorter step.
        const double h2 = std::min({w.hx * w.hx, w.hy * w.hy, hz * hz});
        for (int iy = row_lo(g, ix); iy <= row_hi(g, ix, ny); ++iy) {
          // Conductivity index ix names the plus face of cell ix and ix - 1 its minus face,
          // whereas velocity index ix names the minus face. The ghosts at -1 are therefore read.
          const double kmax = std::max({tcond(ix, iy, iz, ib, 1), tcond(ix - 1, iy, iz, ib, 1),
                                        tcond(ix, iy, iz, ib, 2), tcond(ix, iy - 1, iz, ib, 2),
                                        tcond(ix, iy, iz, ib, 3), tcond(ix, iy, iz - 1, ib, 3)});
          const double dt_cell = h2 / (kmax / (rho(ix, iy, iz, ib) * cp(ix, iy, iz, ib)));
          dt_min = min_nan(dt_min, dt_cell);
        }
      }
    }
  grlow(&dt_min, 1, g);
  return 0.25 * dt_min;
}

double advective_sum_limit(FView<const double, 5> u, int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  double rate = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double hz = g.dz(0, iz) + g.dz(1, iz);
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const Widths w = widths(g, iz, ix);
          // Takes the faster of the two opposite faces of the cell, whatever the sign of the flow,
          // so the sum is at least the true outflow rate.
          auto fastest = [&](int c, int i2, int j2, int k2) {
            return std::max(std::abs(u(ix, iy, iz, ib, c)), std::abs(u(i2, j2, k2, ib, c)));
          };
          double r = 0;
          if (grid.nxtot > 1) r += fastest(1, ix + 1, iy, iz) / w.hx;
          if (grid.nytot > 1) r += fastest(2, ix, iy + 1, iz) / w.hy;
          r += fastest(3, ix, iy, iz + 1) / hz;
          // A NaN rate also passes the outer test, but then leaves the maximum as it was.
          if (!(r <= rate)) rate = std::isnan(r) ? rate : r;
        }
    }
  grhigh(&rate, 1, g);
  return rate > 0 ? 1.0 / rate : infinity;
}

double explicit_conduction_limit(FView<const double, 5> tcond, FView<const double, 4> rho, FView<const double, 4> cp,
                                 int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  double diag = 0;
  for (int iz = 0; iz < nz; ++iz) {
    const ConductionLayer L = conduction_layer(g, iz);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          ConductionWeights w = conduction_weights(L, g, tcond, ix, iy, ib);
          // A missing direction of a two-dimensional grid does not conduct.
          if (grid.nxtot == 1) w.xm = w.xp = 0;
          if (grid.nytot == 1) w.ym = w.yp = 0;
          // An explicit step leaves a cell's own old value the weight 1 - dt * d, which turns
          // negative once dt exceeds 1/d. With d = 50 the limit is 0.02.
          const double d = w.sum() / (rho(ix, iy, iz, ib) * cp(ix, iy, iz, ib));
          if (d > diag) diag = d;
        }
  }
  grhigh(&diag, 1, g);
  return diag > 0 ? 1.0 / diag : infinity;
}

double set_timestep(FView<const double, 5> u, FView<const double, 5> vmelt, FView<const double, 5> tcond,
                    FView<const double, 4> rho, FView<const double, 4> cp, int nx, int ny, int nz, int nb,
                    double dt_old, double& dt_diff, double& dt_adv, bool& first_call) {
  const timestep_t& ts = timestep;
  // This early return leaves dt_adv, dt_diff and first_call untouched.
  if (control.wqn_bm) return 0.2203712 / ts.nsteps;
  dt_adv = ts.alpha_adv * courant_dt_advection(u, vmelt, nx, ny, nz, nb);
  // Donor-cell transport (the first pass of every scheme) is bounded only
  // while the Courant numbers of a cell sum to at most 1; per direction they
  // may sum to 1.5 in three dimensions.
  dt_adv = min_nan(dt_adv, advective_sum_limit(u, nx, ny, nz, nb));
  // Otherwise dt_diff keeps the value the caller passed in and still takes part in the minimum.
  if (meltstuff.magma_effective_tcond) dt_diff = ts.alpha_diff * courant_dt_diffusion(tcond, rho, cp, nx, ny, nz, nb);
  double dt = min_nan(dt_adv, dt_diff);
  if (!ts.diffusion_implicit && !control.chem_bm1)
    dt = min_nan(dt, ts.alpha_diff * explicit_conduction_limit(tcond, rho, cp, nx, ny, nz, nb));
  dt = min_nan(dt, ts.dt_write * refstat.seconds_in_year);
  // Lets the step at most double from one call to the next, while it may shrink at once.
  if (!first_call) dt = min_nan(dt, 2 * dt_old);
  first_call = false;
  return dt;
}

}  // namespace orv
