#include "conditions/velocity_bcs.hpp"

#include <algorithm>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/continental_rafts.hpp"
#include "conditions/wall_values.hpp"
#include "conditions/wall_rules_common.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "parallel/timing_table.hpp"

namespace orv {
namespace {

using wall::letter;

// One velocity component of a velocity-pressure array, (x, y, z, block).
using VView = FView<double, 4>;

// The three velocity components and which of them the rules set (ox, oy,
// oz): every rule sets a component from that component alone.
struct Components {
  VView vx, vy, vz;
  bool ox, oy, oz;
};

Components velocity_components(FView<double, 5> u, int which) {
  const bool all = which < 1 || which > 3;
  return {component(u, 1), component(u, 2), component(u, 3), all || which == 1, all || which == 2, all || which == 3};
}

// The wall rules run row by row: a row of a component is its x line at fixed
// (y, z, block), contiguous in memory from x index -1 to n+1. Every rule of a
// wall sets each component from the same component alone, point for point,
// so one component's rows may be done before the next one's; a rule on a
// whole row is then a plain loop (or a copy) that the compiler can keep
// free of any test. Keeping the choice of rule out of the loops matters:
// the rules run after every sweep of every level, and on the coarse levels
// and on the y walls of a 2-D run (which cover the whole x-z plane) the
// per-point choice cost more than the work it chose.

// Row (iy, iz, ib) of v from x index -1: element i is x index i - 1.
inline double* xrow(const VView& v, int iy, int iz, int ib, int nx) {
#ifdef ORVANE_BOUNDS_CHECK
  (void)v(nx + 1, iy, iz, ib);
#else
  (void)nx;
#endif
  return &v(-1, iy, iz, ib);
}

namespace row {
inline void copy(double* d, const double* s, int n) { std::copy_n(s, n, d); }
inline void negate(double* d, const double* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = -s[i];
}
inline void scale(double* d, const double* s, double f, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[i] * f;
}
inline void fill(double* d, double value, int n) { std::fill_n(d, n, value); }
}  // namespace row

// Calls f(iy, ib) for every row of a horizontal wall plane: y -1..ny+1,
// every block.
template <class F>
inline void for_z_wall_rows(int ny, int nb, F&& f) {
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny + 1; ++iy) f(iy, ib);
}

// Calls f(iz, ib) for every row of a y wall plane: z -1..nz, every block.
template <class F>
inline void for_y_wall_rows(int nz, int nb, F&& f) {
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz) f(iz, ib);
}

// Calls f(iy, iz, ib) for every point of an x wall plane: y -1..ny+1,
// z -1..nz, every block.
template <class F>
inline void for_x_wall_points(int ny, int nz, int nb, F&& f) {
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny + 1; ++iy) f(iy, iz, ib);
}

// Ratio of the radii of the ghost and inner centres across a horizontal
// wall: a stress-free curved wall keeps velocity over radius constant.
void radius_factors(const geominfo& g, int ghost, int inner, double& rx, double& ry) {
  rx = ry = 1.0;
  if (control.cylindrical || control.spherical) rx = g.rad(1, ghost) / g.rad(1, inner);
  if (control.spherical) ry = rx;
}

// Surface speed of a moving, spreading, extending or converging top at
// global x face ixg.
double moving_plate_speed(int ixg) {
  const int nxtot = grid.nxtot;
  const int ixs = static_cast<int>(bcs.x_spread * nxtot / grid.domain_width(1));
  double vs = bcs.v_spread;
  if (bcs.spreading_centre) vs = ixg < ixs ? -bcs.v_spread : bcs.v_spread;
  if (bcs.extension) vs = (ixg - nxtot / 2) * bcs.v_spread / (0.5 * nxtot);
  if (bcs.convergent_margin) vs = ixg < ixs ? 0.0 : bcs.v_spread;
  return vs;
}

// Sign of grid plate number p (+1 for even, -1 for odd) of the plate that
// holds global index ig, with nplates plates of npp cells.
int plate_sign(int ig, int npp, int nplates) {
  const int p = ((ig / npp) + nplates) % nplates;
  return 2 * (((p + 1) % 2 + 2) % 2) - 1;
}

void raft_tops(const Components& v, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb);

void top_wall(const Components& v, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const bool finest = g.finest_grid;
  const int ig = nz, in = nz - 1;

  if (bcs.top_rigid && finest &&
      (bcs.spreading_centre || bcs.moving_top || bcs.extension || bcs.convergent_margin)) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          if (v.ox) vx(ix, iy, ig, ib) = 2.0 * moving_plate_speed(ix + g.ix0) - vx(ix, iy, in, ib);
          if (v.oy) vy(ix, iy, ig, ib) = -vy(ix, iy, in, ib);
          if (v.oz) vz(ix, iy, ig, ib) = 0.0;
        }
  } else if (bcs.top_rigid && finest && bcs.forced_plates) {
    // Checkerboard of plates moving in opposite x directions; the plate
    // speed goes into the ghost row itself.
    if (bcs.nx_plates < 1 || bcs.ny_plates < 1)
      ORV_FAIL(local, "ERROR: plates:grid needs nx_plates and ny_plates of at least 1");
    const int nxpp = std::max(1, grid.nxtot / bcs.nx_plates), nypp = std::max(1, grid.nytot / bcs.ny_plates);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy) {
        const int sy = plate_sign(iy + g.iy0, nypp, bcs.ny_plates);
        for (int ix = -1; ix <= nx; ++ix) {
          const int sx = plate_sign(ix + g.ix0, nxpp, bcs.nx_plates);
          if (v.ox) vx(ix, iy, ig, ib) = sx * sy * bcs.v_spread;
          if (v.oy) vy(ix, iy, ig, ib) = 0.0;
          if (v.oz) vz(ix, iy, ig, ib) = 0.0;
        }
      }
  } else if (bcs.top_rigid && finest && (bcs.plates_vosk || bcs.plates_pannor)) {
    const auto& vp = walls.vplates;
    if (!vp.allocated())
      ORV_FAIL(local, "ERROR in enforce_vbcs: imposed plate velocities (vplates) are not allocated");
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          const int ixg = ix + g.ix0, iyg = iy + g.iy0, ibg = ib + g.ib0;
          if (v.ox) vx(ix, iy, ig, ib) = 2.0 * vp(ixg, iyg, 1, ibg) - vx(ix, iy, in, ib);
          if (v.oy) vy(ix, iy, ig, ib) = 2.0 * vp(ixg, iyg, 2, ibg) - vy(ix, iy, in, ib);
          if (v.oz) vz(ix, iy, ig, ib) = 0.0;
        }
  } else if (bcs.top_rigid) {
    // Plain rigid top, and every prescribed top on a coarse level.
    const int n = nx + 3;
    for_z_wall_rows(ny, nb, [&](int iy, int ib) {
      if (v.ox) row::negate(xrow(vx, iy, ig, ib, nx), xrow(vx, iy, in, ib, nx), n);
      if (v.oy) row::negate(xrow(vy, iy, ig, ib, nx), xrow(vy, iy, in, ib, nx), n);
      if (v.oz) row::fill(xrow(vz, iy, ig, ib, nx), 0.0, n);
    });
  } else if (bcs.top_permeable) {
    // Open top: the vertical velocity on the wall is that of the face below,
    // scaled by the height of that face over the domain height.
    const double d = grid.domain_depth;
    const double scale = (d - g.dz(0, nz - 1) - g.dz(1, nz - 1)) / d;
    const int n = nx + 3;
    for_z_wall_rows(ny, nb, [&](int iy, int ib) {
      if (v.ox) row::copy(xrow(vx, iy, ig, ib, nx), xrow(vx, iy, in, ib, nx), n);
      if (v.oy) row::copy(xrow(vy, iy, ig, ib, nx), xrow(vy, iy, in, ib, nx), n);
      if (v.oz) row::scale(xrow(vz, iy, ig, ib, nx), xrow(vz, iy, in, ib, nx), scale, n);
    });
  } else {
    double rx, ry;
    radius_factors(g, nz, nz - 1, rx, ry);
    const int n = nx + 3;
    for_z_wall_rows(ny, nb, [&](int iy, int ib) {
      if (v.ox) row::scale(xrow(vx, iy, ig, ib, nx), xrow(vx, iy, in, ib, nx), rx, n);
      if (v.oy) row::scale(xrow(vy, iy, ig, ib, nx), xrow(vy, iy, in, ib, nx), ry, n);
      if (v.oz) row::fill(xrow(vz, iy, ig, ib, nx), 0.0, n);
    });
    if (control.cont_rafts) raft_tops(v, g, walls, nx, ny, nz, nb);
  }
}

// Index window of a raft square on the level: xlo..xhi, ylo..yhi in units
// of the domain depth, turned into global cells of the level.
struct Window {
  int ixl, ixh, iyl, iyh;
};

Window raft_window(double xlo, double xhi, double ylo, double yhi, int nxl, int nyl) {
  const double cx = nxl / grid.domain_width(1), cy = nyl / grid.domain_width(2);
  return {wall::nint(xlo * cx), wall::nint(xhi * cx), wall::nint(ylo * cy), wall::nint(yhi * cy)};
}

// Calls f(ix, iy) for every local column and row in -1..nx, -1..ny (or the
// owned ones only) that shows a cell of the window.
template <class F>
void for_window(const Window& w, const geominfo& g, int nx, int ny, bool owned_only, F&& f) {
  const int nxl = nx * g.nnx, nyl = ny * g.nny;
  for (int iyg = w.iyl; iyg <= w.iyh; ++iyg)
    wall::for_local_images(iyg, g.iy0, ny, nyl, bcs.y_periodic, owned_only, [&](int iy) {
      for (int ixg = w.ixl; ixg <= w.ixh; ++ixg)
        wall::for_local_images(ixg, g.ix0, nx, nxl, bcs.x_periodic, owned_only, [&](int ix) { f(ix, iy); });
    });
}

// Rigid continental rafts on a free-slip top: the surface under a fixed raft
// is at rest; a group of welded moving rafts moves rigidly with the mean
// velocity of the top cell row under it. The rafts as they stand come from
// the wall values passed in.
void raft_tops(const Components& v, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const auto& cs = contstuff;
  const RaftState& rafts = walls.rafts;
  if (nb > 1) console::line(console::each_always, "cont_rafts not compatible with nb>1");
  const int nxl = nx * g.nnx, nyl = ny * g.nny;

  if (!cs.rafts_move) {
    const double r = rafts.cont_radius(1);
    double xlo = cs.cont_startpos(1, 1) - r, xhi = cs.cont_startpos(1, 1) + r;
    double ylo = cs.cont_startpos(2, 1) - r, yhi = cs.cont_startpos(2, 1) + r;
    if (control.twod_xz) ylo = yhi = 0.0;
    if (control.twod_yz) xlo = xhi = 0.0;
    const Window w = raft_window(xlo, xhi, ylo, yhi, nxl, nyl);
    for_window(w, g, nx, ny, false, [&](int ix, int iy) {
      for (int ib = 1; ib <= nb; ++ib) {
        if (v.ox) vx(ix, iy, nz, ib) = -vx(ix, iy, nz - 1, ib);
        if (v.oy) vy(ix, iy, nz, ib) = -vy(ix, iy, nz - 1, ib);
        if (v.oz) vz(ix, iy, nz, ib) = 0.0;
      }
    });
    return;
  }

  if (control.twod_yz) ORV_FAIL(local, "continents not updated for 2D-YZ mode");
  const int ncont = rafts.ncont;
  for (const raft_group& grp : raft_groups(rafts)) {
    const int ic = grp.first;
    double size = 0;
    for (int k = 0; k < grp.count; ++k) size += rafts.cont_radius((ic + k - 1) % ncont + 1);
    const double xc = rafts.cont_xy(1, ic) - rafts.cont_radius(ic) + size;
    const double y = rafts.cont_xy(2, ic);
    double ylo = y - rafts.cont_radius(ic), yhi = y + rafts.cont_radius(ic);
    if (control.twod_xz) ylo = yhi = 0.0;
    const Window w = raft_window(xc - size, xc + size, ylo, yhi, nxl, nyl);

    // Mean velocity of the top cell row under the group, over the owned
    // cells of every process that holds the top wall.
    double sums[2] = {0.0, 0.0};
    for_window(w, g, nx, ny, true, [&](int ix, int iy) {
      sums[0] += vx(ix, iy, nz - 1, 1);
      sums[1] += vy(ix, iy, nz - 1, 1);
    });
    grhsum(sums, 2, g);

    if (w.iyl <= w.iyh && w.ixl <= w.ixh) {
      const double ncells = double(w.ixh - w.ixl + 1) * double(w.iyh - w.iyl + 1);
      const double vxc = sums[0] / ncells, vyc = sums[1] / ncells;
      for_window(w, g, nx, ny, false, [&](int ix, int iy) {
        for (int ib = 1; ib <= nb; ++ib) {
          if (v.ox) vx(ix, iy, nz, ib) = 2.0 * vxc - vx(ix, iy, nz - 1, ib);
          if (v.oy) vy(ix, iy, nz, ib) = 2.0 * vyc - vy(ix, iy, nz - 1, ib);
          if (v.oz) vz(ix, iy, nz, ib) = 0.0;
        }
      });
    }
  }
}

void bottom_wall(const Components& v, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const double fac = g.finest_grid ? 1.0 : 0.0;
  const double vm = g.finest_grid && bcs.moving_mantle ? bcs.v_mantle : 0.0;
  double rx, ry;
  radius_factors(g, -1, 0, rx, ry);
  const double d = bcs.virtual_bndry_distance;
  const double perm = d / (g.dz(0, 0) + d + g.dz(1, 0));

  // The rule is chosen once per row (not per point) and set component by
  // component; vz on the wall comes before the ghost below it, which may
  // read it.
  enum class Rule { rigid, extension, spreading, permeable, free_slip };
  const Rule rule = bcs.bot_rigid                                  ? Rule::rigid
                    : bcs.extension                                ? Rule::extension
                    : bcs.bot_permeable && bcs.spreading_centre    ? Rule::spreading
                    : bcs.bot_permeable                            ? Rule::permeable
                                                                   : Rule::free_slip;
  // The balancing bottom velocity of a side inflow, read only by the rules that impose it.
  const double vb = rule == Rule::extension || rule == Rule::spreading ? fac * walls.botvz : 0.0;
  const int n = nx + 3;
  for_z_wall_rows(ny, nb, [&](int iy, int ib) {
    if (v.ox) {
      double* xg = xrow(vx, iy, -1, ib, nx);
      const double* x0 = xrow(vx, iy, 0, ib, nx);
      if (rule == Rule::rigid) {
        for (int i = 0; i < n; ++i) xg[i] = 2.0 * vm - x0[i];
      } else if (rule == Rule::spreading) {
        row::negate(xg, x0, n);
      } else {
        row::scale(xg, x0, rx, n);
      }
    }
    if (v.oy) {
      double* yg = xrow(vy, iy, -1, ib, nx);
      const double* y0 = xrow(vy, iy, 0, ib, nx);
      if (rule == Rule::rigid || rule == Rule::spreading)
        row::negate(yg, y0, n);
      else
        row::scale(yg, y0, ry, n);
    }
    if (v.oz) {
      double* zg = xrow(vz, iy, -1, ib, nx);
      double* z0 = xrow(vz, iy, 0, ib, nx);
      const double* z1 = xrow(vz, iy, 1, ib, nx);
      switch (rule) {
        case Rule::extension:
          row::fill(z0, vb, n);
          for (int i = 0; i < n; ++i) zg[i] = 2.0 * z0[i] - z1[i];
          break;
        case Rule::spreading:
          row::fill(z0, vb, n);
          row::copy(zg, z0, n);
          break;
        case Rule::permeable:
          // The vertical velocity falls linearly to zero at a virtual
          // boundary a distance d below the wall.
          row::scale(z0, z1, perm, n);
          row::copy(zg, z0, n);
          break;
        default:  // rigid, free slip
          row::fill(z0, 0.0, n);
          row::negate(zg, z1, n);
          break;
      }
    }
  });
}

// Side-inflow speed of x wall `side` (1 minus, 2 plus) at local level iz
// from the profile p (the wall values' vx_bc); zero before the profile has
// been built.
double side_inflow(const FArray<double, 2>& p, int side, int iz) {
  return p.allocated() ? p(side, iz) : 0.0;
}

void x_walls(const Components& v, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  if (bcs.x_periodic) return;
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const double fac = g.finest_grid ? 1.0 : 0.0;
  auto points = [&](auto&& rule) { for_x_wall_points(ny, nz, nb, rule); };

  if (g.xmside) {
    const char c = control.twod_yz ? 'r' : letter(bcs.x_bc, 0);
    const double s = control.spherical ? g.sinth(1, -1) / g.sinth(1, 0) : 1.0;
    const double sgn = bcs.extension || bcs.spreading_centre ? -1.0 : 1.0;
    switch (c) {
      case 'r':
        points([&](int iy, int iz, int ib) {
          if (v.ox) vx(0, iy, iz, ib) = 0.0;
          if (v.ox) vx(-1, iy, iz, ib) = -vx(1, iy, iz, ib);
          if (v.oy) vy(-1, iy, iz, ib) = vy(0, iy, iz, ib) * s;
          if (v.oz) vz(-1, iy, iz, ib) = vz(0, iy, iz, ib);
        });
        break;
      case 'n':
        points([&](int iy, int iz, int ib) {
          if (v.ox) vx(0, iy, iz, ib) = 0.0;
          if (v.ox) vx(-1, iy, iz, ib) = -vx(1, iy, iz, ib);
          if (v.oy) vy(-1, iy, iz, ib) = -vy(0, iy, iz, ib);
          if (v.oz) vz(-1, iy, iz, ib) = -vz(0, iy, iz, ib);
        });
        break;
      case 'p':
        points([&](int iy, int iz, int ib) {
          if (v.ox) vx(-1, iy, iz, ib) = vx(0, iy, iz, ib);
          if (v.oy) vy(-1, iy, iz, ib) = 0.0;
          if (v.oz) vz(-1, iy, iz, ib) = 0.0;
        });
        break;
      case 's':
      case 'l':
        points([&, &p = walls.vx_bc](int iy, int iz, int ib) {
          if (v.ox) vx(0, iy, iz, ib) = fac * sgn * side_inflow(p, 1, iz);
          if (v.ox) vx(-1, iy, iz, ib) = vx(0, iy, iz, ib);
          if (v.oy) vy(-1, iy, iz, ib) = -vy(0, iy, iz, ib);
          if (v.oz) vz(-1, iy, iz, ib) = -vz(0, iy, iz, ib);
        });
        break;
      default:  // 'w', 'y': the halo exchange fills these
        break;
    }
  }

  if (g.xpside) {
    const char c = control.twod_yz ? 'r' : letter(bcs.x_bc, 1);
    const double s = control.spherical ? g.sinth(1, nx) / g.sinth(1, nx - 1) : 1.0;
    switch (c) {
      case 'r':
        points([&](int iy, int iz, int ib) {
          if (v.ox) vx(nx, iy, iz, ib) = 0.0;
          if (v.oy) vy(nx, iy, iz, ib) = vy(nx - 1, iy, iz, ib) * s;
          if (v.oz) vz(nx, iy, iz, ib) = vz(nx - 1, iy, iz, ib);
        });
        break;
      case 'n':
        points([&](int iy, int iz, int ib) {
          if (v.ox) vx(nx, iy, iz, ib) = 0.0;
          if (v.oy) vy(nx, iy, iz, ib) = -vy(nx - 1, iy, iz, ib);
          if (v.oz) vz(nx, iy, iz, ib) = -vz(nx - 1, iy, iz, ib);
        });
        break;
      case 'p':
        points([&](int iy, int iz, int ib) {
          if (v.oy) vy(nx, iy, iz, ib) = 0.0;
          if (v.oz) vz(nx, iy, iz, ib) = 0.0;
        });
        break;
      case 's':
      case 'l':
        points([&, &p = walls.vx_bc](int iy, int iz, int ib) {
          if (v.ox) vx(nx, iy, iz, ib) = fac * side_inflow(p, 2, iz);
          if (v.oy) vy(nx, iy, iz, ib) = -vy(nx - 1, iy, iz, ib);
          if (v.oz) vz(nx, iy, iz, ib) = -vz(nx - 1, iy, iz, ib);
        });
        break;
      default:
        break;
    }
  }
}

// The y walls, row by row (x runs along the wall). In a 2-D run without y
// extent every level takes the reflecting rule here, over the whole x-z
// plane.
void y_walls(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb) {
  if (bcs.y_periodic) return;
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const int n = nx + 3;
  auto rows = [&](auto&& rule) { for_y_wall_rows(nz, nb, rule); };
  auto r = [&](const VView& w, int iy, int iz, int ib) { return xrow(w, iy, iz, ib, nx); };

  if (g.ymside) {
    const char c = control.twod_xz ? 'r' : letter(bcs.y_bc, 0);
    switch (c) {
      case 'r':
        rows([&](int iz, int ib) {
          if (v.ox) row::copy(r(vx, -1, iz, ib), r(vx, 0, iz, ib), n);
          if (v.oy) row::fill(r(vy, 0, iz, ib), 0.0, n);
          if (v.oy) row::negate(r(vy, -1, iz, ib), r(vy, 1, iz, ib), n);
          if (v.oz) row::copy(r(vz, -1, iz, ib), r(vz, 0, iz, ib), n);
        });
        break;
      case 'n':
        rows([&](int iz, int ib) {
          if (v.ox) row::negate(r(vx, -1, iz, ib), r(vx, 0, iz, ib), n);
          if (v.oy) row::fill(r(vy, 0, iz, ib), 0.0, n);
          if (v.oy) row::negate(r(vy, -1, iz, ib), r(vy, 1, iz, ib), n);
          if (v.oz) row::negate(r(vz, -1, iz, ib), r(vz, 0, iz, ib), n);
        });
        break;
      case 'p':
        rows([&](int iz, int ib) {
          if (v.ox) row::fill(r(vx, -1, iz, ib), 0.0, n);
          if (v.oy) row::copy(r(vy, -1, iz, ib), r(vy, 0, iz, ib), n);
          if (v.oz) row::fill(r(vz, -1, iz, ib), 0.0, n);
        });
        break;
      default:
        break;
    }
  }

  if (g.ypside) {
    const char c = control.twod_xz ? 'r' : letter(bcs.y_bc, 1);
    switch (c) {
      case 'r':
        rows([&](int iz, int ib) {
          if (v.ox) row::copy(r(vx, ny, iz, ib), r(vx, ny - 1, iz, ib), n);
          if (v.oy) row::fill(r(vy, ny, iz, ib), 0.0, n);
          if (v.oz) row::copy(r(vz, ny, iz, ib), r(vz, ny - 1, iz, ib), n);
        });
        break;
      case 'n':
        rows([&](int iz, int ib) {
          if (v.ox) row::negate(r(vx, ny, iz, ib), r(vx, ny - 1, iz, ib), n);
          if (v.oy) row::fill(r(vy, ny, iz, ib), 0.0, n);
          if (v.oz) row::negate(r(vz, ny, iz, ib), r(vz, ny - 1, iz, ib), n);
        });
        break;
      case 'p':
        rows([&](int iz, int ib) {
          if (v.ox) row::fill(r(vx, ny, iz, ib), 0.0, n);
          if (v.oz) row::fill(r(vz, ny, iz, ib), 0.0, n);
        });
        break;
      default:
        break;
    }
  }
}

}  // namespace

void enforce_vbcs(FView<double, 5> u, const geominfo& g, const WallValues& walls, int which) {
  check_layout(u, vp_layout(g), "enforce_vbcs");
  const double t0 = dclock();
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const Components v = velocity_components(u, which);
  if (g.top) top_wall(v, g, walls, nx, ny, nz, nb);
  if (g.bot) bottom_wall(v, g, walls, nx, ny, nz, nb);
  x_walls(v, g, walls, nx, ny, nz, nb);
  y_walls(v, g, nx, ny, nz, nb);
  timing_add(timing_t::vbc, t0);
}

}  // namespace orv
