#include "tracers/tracer_temperature.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/empty_cells.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

// Horizontal position of a tracer in cells of the sub-block.
double xindex_of(double x) { return (x - grid.gl.x0) / grid.dx; }
double yindex_of(double y) { return (y - grid.gl.y0) / grid.dy; }

// floor(v) as an integer within lo..hi (a NaN or far-off position is
// limited so that no index leaves the field).
int floor_within(double v, int lo, int hi) {
  const double f = std::floor(v);
  if (!(f >= lo)) return f < lo ? lo : hi;
  return f > hi ? hi : static_cast<int>(f);
}

// Trilinear interpolation of a field over the cells (ix-1|ix) x (iy-1|iy) x
// (iz-1|iz) of block b with the upper weights xi, yi, zi.
double trilinear(const FView<const double, 4>& a, int ix, int iy, int iz, int b, double xi, double yi, double zi) {
  const double wx[2] = {1 - xi, xi}, wy[2] = {1 - yi, yi}, wz[2] = {1 - zi, zi};
  double s = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) s += a(ix - 1 + i, iy - 1 + j, iz - 1 + k, b) * wx[i] * wy[j] * wz[k];
  return s;
}

// Upper corner index and weight of a horizontal trilinear rule: the
// centres (j-1, j) around cell coordinate v, j within 0..n.
void centre_pair(double v, int n, int& j, double& w) {
  const double grid_v = v - 0.5;
  const double f = std::floor(grid_v);
  j = floor_within(grid_v, -1, n - 1) + 1;
  w = grid_v - f;
  if (!std::isfinite(w)) w = 0;
}

}  // namespace

void tracers_to_t(const TracerStore& ts, const FView<double, 4>& t, const WallValues& w, int nx, int ny, int nz,
                  int nb, bool linear_interpolation) {
  const double t0 = dclock();
  const tracerstuff_t& tr = tracerstuff;
  const geominfo& g = grid.gl;
  check_layout(t, scalar_layout(g), "tracers_to_t");
  if (!tr.tracers_everywhere) ORV_FAIL(collective, "ERROR: need tracers_everywhere=.true. to treat temperature");

  ORV_CHECK(nx == g.nxpn && ny == g.nypn && nz == g.nzpn && nb == g.nbpn,
            "local sizes differ from the finest grid");

  // Sum of weights s and of weight times temperature sn per cell.
  FArray<double, 4> s(scalar_layout(g)), sn(scalar_layout(g));
  s.fill(0.0);
  sn.fill(0.0);
  // Tracer extremes start from the widest range, so that an empty store
  // (or stale values above its records) never shows up in them.
  double trtmin = std::numeric_limits<double>::infinity(), trtmax = -trtmin;
  for (int b = 1; b <= nb; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      const double* r = ts.record(i, b);
      const double wt = r[tr.masspos - 1] / tr.tracer_ideal_mass;
      const double ttr = r[tr.temppos - 1];
      trtmin = std::min(trtmin, ttr);
      trtmax = std::max(trtmax, ttr);
      auto add = [&](int cx, int cy, int cz, double w) {
        s(cx, cy, cz, b) += w;
        sn(cx, cy, cz, b) += w * ttr;
      };
      if (linear_interpolation) {
        const LinearStencil st = linear_stencil(r);
        if (!st.plausible) report_implausible_stencil("tr_to_T", i, r, st);
        for_each_corner(st, control.twod_xz, control.twod_yz,
                        [&](int jx, int jy, int jz, double w) { add(jx, jy, jz, w * wt); });
      } else {
        const TracerCell c = tracer_cell_interior(r);
        add(c.ix, c.iy, c.iz, wt);
      }
    }

  // Linear weights that reached a neighbouring process's cells go there.
  if (linear_interpolation) {
    add_ghost_sums(as_components(s.view()), g);
    add_ghost_sums(as_components(sn.view()), g);
  }

  // Extremes of the weights and the empty cells by kind; the empty cells
  // take the sums of the nearest box that has tracer mass.
  const CellCensus census = census_cells(s);
  if (empty_anywhere(census)) fill_empty_cells(s, {sn}, census.pmax, census.empty());
  const double pmin = census.pmin, pmax = census.pmax;
  std::array<int, 4> n0cell = census.n0cell;

  t.fill(0.0);
  double tmin = 10000, tmax = 0;
  each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
    const double v = sn(ix, iy, iz, ib) / s(ix, iy, iz, ib);
    t(ix, iy, iz, ib) = v;
    tmin = std::min(tmin, v);
    tmax = std::max(tmax, v);
  });
  t_sidesbcs(t, g, w);

  gisum(n0cell.data(), 4, g);
  const struct {
    int kind;
    const char* label;
  } kinds[] = {{n0_top, " top cells"}, {n0_bot, " bottom cells"}, {n0_edge, " xy-edge cells"},
               {n0_internal, " internal cells"}};
  for (const auto& k : kinds)
    if (n0cell[k.kind] > 0) console::line("WARNING: 0 tracers in", n0cell[k.kind], k.label);
  double lows[3] = {pmin, tmin, trtmin}, highs[3] = {pmax, tmax, trtmax};
  grlow(lows, 3, g);
  grhigh(highs, 3, g);
  console::form("(a,$)", linear_interpolation ? "  Tracers: #masses/cell(raw,lin)=" : "  Tracers: #masses/cell(raw,cell)=");
  console::form("(f6.1,a,f7.1,a,f8.2,a,f8.2,a,f8.2,a,f8.2)", lows[0], " -", highs[0], "; Tcell=", lows[1], " -",
                highs[1], "; Ttr=", lows[2], " -", highs[2]);
  timing_add(timing_t::tra2c, t0);
}

double value_at_tracer(const double* r, const FView<const double, 4>& a, int b, int nx, int ny, int nz,
                       bool linear_interpolation, bool ghost_points_set) {
  if (!linear_interpolation) {
    const TracerCell c = tracer_cell_interior(r);
    return a(c.ix, c.iy, c.iz, b);
  }
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  int jx = 1, jy = 1;
  double xi = 0, yi = 0;
  if (!control.twod_yz) centre_pair(xindex_of(r[0]), nx, jx, xi);
  if (!control.twod_xz) centre_pair(yindex_of(r[1]), ny, jy, yi);
  const int jz = tracer_centre_pair(r[2], nz);
  double zi = (r[2] - zl(1, jz - 1)) / (zl(1, jz) - zl(1, jz - 1));
  if (!ghost_points_set) {
    // No weight on a wall ghost: flat below the lowest and above the
    // highest centre of the domain.
    if (jz == 0 && g.bot) zi = 1;
    if (jz == nz && g.top) zi = 0;
  }
  return trilinear(a, jx, jy, jz, b, xi, yi, zi);
}

void adjust_tracer_t(TracerStore& ts, const FView<const double, 4>& dt, int nx, int ny, int nz, int nb,
                     bool linear_interpolation, bool ghost_points_set) {
  const int temppos = tracerstuff.temppos;
  check_layout(dt, scalar_layout(grid.gl), "adjust_tracer_t");
  for (int b = 1; b <= nb; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      double* r = ts.record(i, b);
      r[temppos - 1] += value_at_tracer(r, dt, b, nx, ny, nz, linear_interpolation, ghost_points_set);
    }
}

void set_tracer_t(TracerStore& ts, const FView<const double, 4>& t, int nx, int ny, int nz, int nb) {
  const int temppos = tracerstuff.temppos;
  for (int b = 1; b <= ts.tra.ubound(3); ++b)
    for (int i = 1; i <= ts.ntrpn_max; ++i) ts.tra(temppos, i, b) = 0.0;
  adjust_tracer_t(ts, t, nx, ny, nz, nb, true, false);
}

void smooth_tracer_t(TracerStore& ts, const FView<double, 4>& t, const FView<const double, 5>& c,
                     const FView<const double, 4>& rho, const FView<const double, 5>& tcond,
                     const FView<const double, 4>& cp, const WallValues& w, int nx, int ny, int nz, int nb,
                     double dt) {
  static_cast<void>(c);
  const tracerstuff_t& tr = tracerstuff;
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  check_layout(t, scalar_layout(g), "smooth_tracer_t");
  check_layout(rho, scalar_layout(g), "smooth_tracer_t");
  check_layout(cp, scalar_layout(g), "smooth_tracer_t");
  double cx = 1.0 / 3, cy = 1.0 / 3, cz = 1.0 / 3;
  if (control.twod_xz) {
    cx = 0.5;
    cy = 0;
    cz = 0.5;
  } else if (control.twod_yz) {
    cx = 0;
    cy = 0.5;
    cz = 0.5;
  }
  if (control.cylindrical) ORV_FAIL(collective, "tracerT_smooth: cylindrical not implemented");

  // Diffusion time of half a cell in every cell, ghosts included.
  FArray<double, 4> t_diff(scalar_layout(g));
  t_diff.fill(0.0);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int ix = -1; ix <= nx; ++ix)
        for (int iy = g.yy_iymin(ix) - 1; iy <= g.yy_iymax(ix) + 1; ++iy) {
          double o_dxsq = 1 / (grid.dx * grid.dx), o_dysq = 1 / (grid.dy * grid.dy);
          if (control.spherical) {
            const double rr = g.rad(1, iz), st = g.sinth(1, ix);
            o_dxsq = 1 / ((grid.dx * rr) * (grid.dx * rr));
            o_dysq = 1 / ((grid.dy * rr * st) * (grid.dy * rr * st));
          }
          const double h = g.dz(0, iz) + g.dz(1, iz);
          const double o_dzsq = 1 / (h * h);
          const double dhsq = 0.25 / (cx * o_dxsq + cy * o_dysq + cz * o_dzsq);
          const double k_mean = (tcond(ix, iy, iz, ib, 1) + tcond(std::min(ix + 1, nx), iy, iz, ib, 1) +
                                 tcond(ix, iy, iz, ib, 2) + tcond(ix, std::min(iy + 1, ny), iz, ib, 2) +
                                 tcond(ix, iy, iz, ib, 3) + tcond(ix, iy, std::min(iz + 1, nz), ib, 3)) /
                                6;
          const double kappa = k_mean / (rho(ix, iy, iz, ib) * cp(ix, iy, iz, ib));
          t_diff(ix, iy, iz, ib) = dhsq / kappa;
        }
  scalar_sidesbcs(t_diff, g, -1.0);

  const bool radiative_top = bcs.topt_mode.substr(0, 9) == "radiative";
  for (int b = 1; b <= nb; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      double* r = ts.record(i, b);
      int jx = 0, jy = 0;
      double xi = 0, yi = 0;
      if (!control.twod_yz) {
        centre_pair(xindex_of(r[0]), nx, jx, xi);
        --jx;
      }
      if (!control.twod_xz) {
        centre_pair(yindex_of(r[1]), ny, jy, yi);
        --jy;
      }
      // Horizontal corners (a, b) = (jx|jx+1, jy|jy+1); on the Yin-Yang grid
      // each is kept within one cell of its row's and column's active range.
      std::array<std::array<int, 2>, 4> corner = {{{jx, jy}, {jx + 1, jy}, {jx, jy + 1}, {jx + 1, jy + 1}}};
      if (control.yinyang) {
        corner[0] = {std::max(jx, g.yy_ixmin(jy) - 1), std::max(jy, g.yy_iymin(jx) - 1)};
        corner[1] = {std::min(jx + 1, g.yy_ixmax(jy) + 1), std::max(jy, g.yy_iymin(jx + 1) - 1)};
        corner[2] = {std::max(jx, g.yy_ixmin(jy + 1) - 1), std::min(jy + 1, g.yy_iymax(jx) + 1)};
        corner[3] = {std::min(jx + 1, g.yy_ixmax(jy + 1) + 1), std::min(jy + 1, g.yy_iymax(jx + 1) + 1)};
      }
      const int j = tracer_centre_pair(r[2], nz);
      double zi = (r[2] - zl(1, j - 1)) / (zl(1, j) - zl(1, j - 1));
      if (radiative_top && j == nz && g.top) zi = 0;
      const double wxy[4] = {(1 - xi) * (1 - yi), xi * (1 - yi), (1 - xi) * yi, xi * yi};
      const double wz[2] = {1 - zi, zi};
      double t_diffi = 0, tgrid = 0;
      for (int k = 0; k < 2; ++k)
        for (int q = 0; q < 4; ++q) {
          const double w = wxy[q] * wz[k];
          t_diffi += w * t_diff(corner[q][0], corner[q][1], j - 1 + k, b);
          tgrid += w * t(corner[q][0], corner[q][1], j - 1 + k, b);
        }
      const double rfac = dt / t_diffi;
      double& temp = r[tr.temppos - 1];
      if (!(rfac <= 30))
        temp += (tgrid - temp) * 0.9999999999999064;
      else
        temp += (tgrid - temp) * (1 - std::exp(-rfac));
    }

  // Correct the tracers by what the grid holds beyond the field rebuilt
  // from them, then rebuild the grid field from the corrected tracers.
  FArray<double, 4> rebuilt(scalar_layout(g));
  tracers_to_t(ts, rebuilt, w, nx, ny, nz, nb, tr.ttr_lininterp);
  for (std::size_t k = 0; k < rebuilt.size(); ++k) rebuilt.flat(k) = t.flat(k) - rebuilt.flat(k);
  adjust_tracer_t(ts, rebuilt, nx, ny, nz, nb, tr.ttr_lininterp, false);
  tracers_to_t(ts, t, w, nx, ny, nz, nb, tr.ttr_lininterp);
}

}  // namespace orv
