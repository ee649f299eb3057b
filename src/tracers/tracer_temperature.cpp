#include "tracers/tracer_temperature.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "base/check.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/timing.hpp"
#include "state/tracerstuff.hpp"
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

// The cell a tracer lies in.
struct Cell {
  int ix, iy, iz;
};
Cell tracer_cell(const double* r, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  return {local_tracer_cell(r[0], g.x0, grid.dx, nx), local_tracer_cell(r[1], g.y0, grid.dy, ny),
          tracer_layer(r[2], nz)};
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

// Deposits of one tracers_to_t call: the sum of weights s and of weight
// times temperature sn per cell.
struct Deposit {
  FArray<double, 4> s, sn;
};

void deposit_linear(Deposit& d, int i, int b, const double* r, double wt, double ttr, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const double xindex = xindex_of(r[0]), yindex = yindex_of(r[1]), z = r[2];
  int jx0 = floor_within(xindex - 0.5, -1, nx - 1), jx1 = jx0 + 1;
  int jy0 = floor_within(yindex - 0.5, -1, ny - 1), jy1 = jy0 + 1;
  const int j = tracer_centre_pair(z, nz);
  int jz0 = j - 1, jz1 = j;
  const double xint = xindex - (jx0 + 0.5), yint = yindex - (jy0 + 0.5);
  const double zint = (z - zl(1, jz0)) / (zl(1, jz1) - zl(1, jz0));
  // Only cells of the active region take weight: near a side (and on the
  // Yin-Yang boundary) the horizontal weight lands on the tracer's column.
  if (jx0 < std::max(g.yy_ixmin(jy0), g.yy_ixmin(jy1)) || jx1 > std::min(g.yy_ixmax(jy0), g.yy_ixmax(jy1)) ||
      jy0 < std::max(g.yy_iymin(jx0), g.yy_iymin(jx1)) || jy1 > std::min(g.yy_iymax(jx0), g.yy_iymax(jx1))) {
    jx0 = jx1 = local_tracer_cell(r[0], g.x0, grid.dx, nx);
    jy0 = jy1 = local_tracer_cell(r[1], g.y0, grid.dy, ny);
  }
  jz0 = std::max(jz0, 0);
  jz1 = std::min(jz1, nz - 1);
  if (xint < -1e-5 || xint > 1.00001 || yint < -1e-5 || yint > 1.00001 || !(zint >= 0 && zint <= 1)) {
    std::cout << free_line("tr_to_T interp error, tracer:", i)
              << free_line("    tracer position =", r[0], r[1], r[2])
              << free_line("    jx0,jx1,jy0,jy1,jz0,jz1", jx0, jx1, jy0, jy1, jz0, jz1)
              << free_line("    xint,yint,zint:", xint, yint, zint);
  }
  const double fx[2] = {1 - xint, xint}, fy[2] = {1 - yint, yint}, fz[2] = {1 - zint, zint};
  const int jx[2] = {jx0, jx1}, jy[2] = {jy0, jy1}, jz[2] = {jz0, jz1};
  auto add = [&](int cx, int cy, int cz, double w) {
    d.s(cx, cy, cz, b) += w * wt;
    d.sn(cx, cy, cz, b) += w * wt * ttr;
  };
  for (int k = 0; k < 2; ++k) {
    if (control.twod_xz) {
      for (int a = 0; a < 2; ++a) add(jx[a], 0, jz[k], fx[a] * fz[k]);
    } else if (control.twod_yz) {
      for (int a = 0; a < 2; ++a) add(0, jy[a], jz[k], fy[a] * fz[k]);
    } else {
      for (int c = 0; c < 2; ++c)
        for (int a = 0; a < 2; ++a) add(jx[a], jy[c], jz[k], fx[a] * fy[c] * fz[k]);
    }
  }
}

// Fills every interior active cell without tracer mass with the sums of the
// smallest box around it that has some; returns the count of cells filled.
int fill_empty_cells(Deposit& d, int nx, int ny, int nz, int nb, double pmax) {
  const geominfo& g = grid.gl;
  struct Filled {
    int ix, iy, iz, ib;
    double s, sn;
  };
  std::vector<Filled> filled;
  const int gmax = std::max({nx, ny, nz});
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          if (d.s(ix, iy, iz, ib) != 0) continue;
          double bs = 0, bsn = 0;
          int gw = 0;
          while (bs == 0) {
            ++gw;
            if (gw > gmax) fatal_abort("ERROR: Tracer averaging distance > number of points");
            bs = bsn = 0;
            for (int kz = std::max(iz - gw, 0); kz <= std::min(iz + gw, nz - 1); ++kz)
              for (int ky = std::max(iy - gw, 0); ky <= std::min(iy + gw, ny - 1); ++ky)
                for (int kx = std::max(ix - gw, 0); kx <= std::min(ix + gw, nx - 1); ++kx) {
                  bs += d.s(kx, ky, kz, ib);
                  bsn += d.sn(kx, ky, kz, ib);
                }
          }
          const double side = 2.0 * gw + 1;
          if (bs > side * side * side * pmax) {
            FmtItems items;
            items.add("LARGE N/CELL:");
            items.add(bs);
            for (int kz = std::max(iz - gw, 0); kz <= std::min(iz + gw, nz - 1); ++kz)
              for (int ky = std::max(iy - gw, 0); ky <= std::min(iy + gw, ny - 1); ++ky)
                for (int kx = std::max(ix - gw, 0); kx <= std::min(ix + gw, nx - 1); ++kx)
                  items.add(d.s(kx, ky, kz, ib));
            std::cout << free_line_items(items.items());
          }
          filled.push_back({ix, iy, iz, ib, bs, bsn});
        }
  // Stored after the scan, so that a filled cell never feeds another's box.
  for (const Filled& f : filled) {
    d.s(f.ix, f.iy, f.iz, f.ib) = f.s;
    d.sn(f.ix, f.iy, f.iz, f.ib) = f.sn;
  }
  return static_cast<int>(filled.size());
}

}  // namespace

void tracers_to_t(const TracerStore& ts, const FView<double, 4>& t, int nx, int ny, int nz, int nb,
                  bool linear_interpolation) {
  const double t0 = dclock();
  const tracerstuff_t& tr = tracerstuff;
  const geominfo& g = grid.gl;
  check_layout(t, scalar_layout(g), "tracers_to_t");
  if (!tr.tracers_everywhere) fatal_stop("ERROR: need tracers_everywhere=.true. to treat temperature");

  Deposit d;
  d.s.allocate(scalar_layout(g));
  d.sn.allocate(scalar_layout(g));
  d.s.fill(0.0);
  d.sn.fill(0.0);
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
      if (linear_interpolation) {
        deposit_linear(d, i, b, r, wt, ttr, nx, ny, nz);
      } else {
        const Cell c = tracer_cell(r, nx, ny, nz);
        d.s(c.ix, c.iy, c.iz, b) += wt;
        d.sn(c.ix, c.iy, c.iz, b) += wt * ttr;
      }
    }

  // Extremes of the weights and the empty cells by class: bottom, top,
  // xy-edge, internal.
  double pmin = 10000, pmax = 0;
  int n0cell[4] = {0, 0, 0, 0};
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double s = d.s(ix, iy, iz, ib);
          pmin = std::min(pmin, s);
          pmax = std::max(pmax, s);
          if (s != 0) continue;
          if (iz == 0 && g.bot) {
            ++n0cell[0];
          } else if (iz == nz - 1 && g.top) {
            ++n0cell[1];
          } else if ((ix != g.yy_ixmin(iy) && ix != g.yy_ixmax(iy)) || control.twod_yz) {
            if ((iy != g.yy_iymin(ix) && iy != g.yy_iymax(ix)) || control.twod_xz)
              ++n0cell[3];
            else
              ++n0cell[2];
          } else {
            ++n0cell[2];
          }
        }
  const int nempty = n0cell[0] + n0cell[1] + n0cell[2] + n0cell[3];
  if (nempty != 0 && fill_empty_cells(d, nx, ny, nz, nb, pmax) != nempty)
    fatal_abort("ERROR in counting non-zero cells");

  t.fill(0.0);
  double tmin = 10000, tmax = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double v = d.sn(ix, iy, iz, ib) / d.s(ix, iy, iz, ib);
          t(ix, iy, iz, ib) = v;
          tmin = std::min(tmin, v);
          tmax = std::max(tmax, v);
        }
  t_sidesbcs(t, g);

  gisum(n0cell, 4, g);
  const bool say = control.me0 && !control.quiet;
  if (say) {
    const int order[4] = {1, 0, 2, 3};
    const char* const cls[4] = {" bottom cells", " top cells", " xy-edge cells", " internal cells"};
    for (int k : order)
      if (n0cell[k] > 0) std::cout << free_line("WARNING: 0 tracers in", n0cell[k], cls[k]);
  }
  double lows[3] = {pmin, tmin, trtmin}, highs[3] = {pmax, tmax, trtmax};
  grlow(lows, 3, g);
  grhigh(highs, 3, g);
  if (say) {
    std::cout << fformat("(a,$)", linear_interpolation ? "  Tracers: #masses/cell(raw,lin)="
                                                       : "  Tracers: #masses/cell(raw,cell)=");
    std::cout << fformat("(f6.1,a,f7.1,a,f8.2,a,f8.2,a,f8.2,a,f8.2)", lows[0], " -", highs[0], "; Tcell=", lows[1],
                         " -", highs[1], "; Ttr=", lows[2], " -", highs[2]);
  }
  timing_add(timing_t::tra2c, t0);
}

void adjust_tracer_t(TracerStore& ts, const FView<const double, 4>& dt, int nx, int ny, int nz, int nb,
                     bool linear_interpolation, bool ghost_points_set) {
  const tracerstuff_t& tr = tracerstuff;
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  check_layout(dt, scalar_layout(g), "adjust_tracer_t");
  for (int b = 1; b <= nb; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      double* r = ts.record(i, b);
      double value = 0;
      if (linear_interpolation) {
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
        value = trilinear(dt, jx, jy, jz, b, xi, yi, zi);
      } else {
        const Cell c = tracer_cell(r, nx, ny, nz);
        value = dt(c.ix, c.iy, c.iz, b);
      }
      r[tr.temppos - 1] += value;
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
                     const FView<const double, 4>& cp, int nx, int ny, int nz, int nb, double dt) {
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
  if (control.cylindrical) fatal_stop("tracerT_smooth: cylindrical not implemented");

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
  tracers_to_t(ts, rebuilt, nx, ny, nz, nb, tr.ttr_lininterp);
  for (std::size_t k = 0; k < rebuilt.size(); ++k) rebuilt.flat(k) = t.flat(k) - rebuilt.flat(k);
  adjust_tracer_t(ts, rebuilt, nx, ny, nz, nb, tr.ttr_lininterp, false);
  tracers_to_t(ts, t, nx, ny, nz, nb, tr.ttr_lininterp);
}

}  // namespace orv
