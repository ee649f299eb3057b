#include "conditions/velocity_bcs.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/continental_rafts.hpp"
#include "conditions/wall_rules_common.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/timing.hpp"

namespace orv {
namespace {

using wall::letter;

// One velocity component of a velocity-pressure array, (x, y, z, block).
using VView = FView<double, 4>;

struct Components {
  VView vx, vy, vz;
};

Components velocity_components(FView<double, 5> u) { return {component(u, 1), component(u, 2), component(u, 3)}; }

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

void raft_tops(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb);

void top_wall(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb) {
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const bool finest = g.finest_grid;
  const int ig = nz, in = nz - 1;

  if (bcs.top_rigid && finest &&
      (bcs.spreading_centre || bcs.moving_top || bcs.extension || bcs.convergent_margin)) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          vx(ix, iy, ig, ib) = 2.0 * moving_plate_speed(ix + g.ix0) - vx(ix, iy, in, ib);
          vy(ix, iy, ig, ib) = -vy(ix, iy, in, ib);
          vz(ix, iy, ig, ib) = 0.0;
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
          vx(ix, iy, ig, ib) = sx * sy * bcs.v_spread;
          vy(ix, iy, ig, ib) = 0.0;
          vz(ix, iy, ig, ib) = 0.0;
        }
      }
  } else if (bcs.top_rigid && finest && (bcs.plates_vosk || bcs.plates_pannor)) {
    if (!bcs.vplates.allocated())
      ORV_FAIL(local, "ERROR in enforce_vbcs: imposed plate velocities (vplates) are not allocated");
    const auto& vp = bcs.vplates;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          const int ixg = ix + g.ix0, iyg = iy + g.iy0, ibg = ib + g.ib0;
          vx(ix, iy, ig, ib) = 2.0 * vp(ixg, iyg, 1, ibg) - vx(ix, iy, in, ib);
          vy(ix, iy, ig, ib) = 2.0 * vp(ixg, iyg, 2, ibg) - vy(ix, iy, in, ib);
          vz(ix, iy, ig, ib) = 0.0;
        }
  } else if (bcs.top_rigid) {
    // Plain rigid top, and every prescribed top on a coarse level.
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) {
          vx(ix, iy, ig, ib) = -vx(ix, iy, in, ib);
          vy(ix, iy, ig, ib) = -vy(ix, iy, in, ib);
          vz(ix, iy, ig, ib) = 0.0;
        }
  } else if (bcs.top_permeable) {
    // Open top: the vertical velocity on the wall is that of the face below,
    // scaled by the height of that face over the domain height.
    const double d = grid.domain_depth;
    const double scale = (d - g.dz(0, nz - 1) - g.dz(1, nz - 1)) / d;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) {
          vx(ix, iy, ig, ib) = vx(ix, iy, in, ib);
          vy(ix, iy, ig, ib) = vy(ix, iy, in, ib);
          vz(ix, iy, ig, ib) = vz(ix, iy, in, ib) * scale;
        }
  } else {
    double rx, ry;
    radius_factors(g, nz, nz - 1, rx, ry);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) {
          vx(ix, iy, ig, ib) = vx(ix, iy, in, ib) * rx;
          vy(ix, iy, ig, ib) = vy(ix, iy, in, ib) * ry;
          vz(ix, iy, ig, ib) = 0.0;
        }
    if (control.cont_rafts) raft_tops(v, g, nx, ny, nz, nb);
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
// velocity of the top cell row under it.
void raft_tops(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb) {
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const auto& cs = contstuff;
  if (nb > 1) print_free("cont_rafts not compatible with nb>1");
  const int nxl = nx * g.nnx, nyl = ny * g.nny;

  if (!cs.rafts_move) {
    const double r = cs.cont_radius(1);
    double xlo = cs.cont_startpos(1, 1) - r, xhi = cs.cont_startpos(1, 1) + r;
    double ylo = cs.cont_startpos(2, 1) - r, yhi = cs.cont_startpos(2, 1) + r;
    if (control.twod_xz) ylo = yhi = 0.0;
    if (control.twod_yz) xlo = xhi = 0.0;
    const Window w = raft_window(xlo, xhi, ylo, yhi, nxl, nyl);
    for_window(w, g, nx, ny, false, [&](int ix, int iy) {
      for (int ib = 1; ib <= nb; ++ib) {
        vx(ix, iy, nz, ib) = -vx(ix, iy, nz - 1, ib);
        vy(ix, iy, nz, ib) = -vy(ix, iy, nz - 1, ib);
        vz(ix, iy, nz, ib) = 0.0;
      }
    });
    return;
  }

  if (control.twod_yz) ORV_FAIL(local, "continents not updated for 2D-YZ mode");
  const int ncont = cs.ncont;
  for (const raft_group& grp : raft_groups()) {
    const int ic = grp.first;
    double size = 0;
    for (int k = 0; k < grp.count; ++k) size += cs.cont_radius((ic + k - 1) % ncont + 1);
    const double xc = cs.cont_xy(1, ic) - cs.cont_radius(ic) + size;
    const double y = cs.cont_xy(2, ic);
    double ylo = y - cs.cont_radius(ic), yhi = y + cs.cont_radius(ic);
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
          vx(ix, iy, nz, ib) = 2.0 * vxc - vx(ix, iy, nz - 1, ib);
          vy(ix, iy, nz, ib) = 2.0 * vyc - vy(ix, iy, nz - 1, ib);
          vz(ix, iy, nz, ib) = 0.0;
        }
      });
    }
  }
}

void bottom_wall(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb) {
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const double fac = g.finest_grid ? 1.0 : 0.0;
  const double vm = g.finest_grid && bcs.moving_mantle ? bcs.v_mantle : 0.0;
  double rx, ry;
  radius_factors(g, -1, 0, rx, ry);
  const double d = bcs.virtual_bndry_distance;
  const double perm = d / (g.dz(0, 0) + d + g.dz(1, 0));

  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny + 1; ++iy)
      for (int ix = -1; ix <= nx + 1; ++ix) {
        if (bcs.bot_rigid) {
          vx(ix, iy, -1, ib) = 2.0 * vm - vx(ix, iy, 0, ib);
          vy(ix, iy, -1, ib) = -vy(ix, iy, 0, ib);
          vz(ix, iy, 0, ib) = 0.0;
          vz(ix, iy, -1, ib) = -vz(ix, iy, 1, ib);
        } else if (bcs.extension) {
          vx(ix, iy, -1, ib) = vx(ix, iy, 0, ib) * rx;
          vy(ix, iy, -1, ib) = vy(ix, iy, 0, ib) * ry;
          vz(ix, iy, 0, ib) = fac * bcs.botvz;
          vz(ix, iy, -1, ib) = 2.0 * vz(ix, iy, 0, ib) - vz(ix, iy, 1, ib);
        } else if (bcs.bot_permeable && bcs.spreading_centre) {
          vx(ix, iy, -1, ib) = -vx(ix, iy, 0, ib);
          vy(ix, iy, -1, ib) = -vy(ix, iy, 0, ib);
          vz(ix, iy, 0, ib) = fac * bcs.botvz;
          vz(ix, iy, -1, ib) = vz(ix, iy, 0, ib);
        } else if (bcs.bot_permeable) {
          // The vertical velocity falls linearly to zero at a virtual
          // boundary a distance d below the wall.
          vx(ix, iy, -1, ib) = vx(ix, iy, 0, ib) * rx;
          vy(ix, iy, -1, ib) = vy(ix, iy, 0, ib) * ry;
          vz(ix, iy, 0, ib) = vz(ix, iy, 1, ib) * perm;
          vz(ix, iy, -1, ib) = vz(ix, iy, 0, ib);
        } else {
          vx(ix, iy, -1, ib) = vx(ix, iy, 0, ib) * rx;
          vy(ix, iy, -1, ib) = vy(ix, iy, 0, ib) * ry;
          vz(ix, iy, 0, ib) = 0.0;
          vz(ix, iy, -1, ib) = -vz(ix, iy, 1, ib);
        }
      }
}

// Side-inflow speed of x wall `side` (1 minus, 2 plus) at local level iz;
// zero before the profile has been built.
double side_inflow(int side, int iz) {
  const auto& p = bcs.vx_bc;
  return p.allocated() ? p(side, iz) : 0.0;
}

void x_walls(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb) {
  if (bcs.x_periodic) return;
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;
  const double fac = g.finest_grid ? 1.0 : 0.0;

  if (g.xmside) {
    const char c = control.twod_yz ? 'r' : letter(bcs.x_bc, 0);
    const double s = control.spherical ? g.sinth(1, -1) / g.sinth(1, 0) : 1.0;
    const double sgn = bcs.extension || bcs.spreading_centre ? -1.0 : 1.0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny + 1; ++iy) switch (c) {
            case 'r':
              vx(0, iy, iz, ib) = 0.0;
              vx(-1, iy, iz, ib) = -vx(1, iy, iz, ib);
              vy(-1, iy, iz, ib) = vy(0, iy, iz, ib) * s;
              vz(-1, iy, iz, ib) = vz(0, iy, iz, ib);
              break;
            case 'n':
              vx(0, iy, iz, ib) = 0.0;
              vx(-1, iy, iz, ib) = -vx(1, iy, iz, ib);
              vy(-1, iy, iz, ib) = -vy(0, iy, iz, ib);
              vz(-1, iy, iz, ib) = -vz(0, iy, iz, ib);
              break;
            case 'p':
              vx(-1, iy, iz, ib) = vx(0, iy, iz, ib);
              vy(-1, iy, iz, ib) = 0.0;
              vz(-1, iy, iz, ib) = 0.0;
              break;
            case 's':
            case 'l':
              vx(0, iy, iz, ib) = fac * sgn * side_inflow(1, iz);
              vx(-1, iy, iz, ib) = vx(0, iy, iz, ib);
              vy(-1, iy, iz, ib) = -vy(0, iy, iz, ib);
              vz(-1, iy, iz, ib) = -vz(0, iy, iz, ib);
              break;
            default:  // 'w', 'y': the halo exchange fills these
              break;
          }
  }

  if (g.xpside) {
    const char c = control.twod_yz ? 'r' : letter(bcs.x_bc, 1);
    const double s = control.spherical ? g.sinth(1, nx) / g.sinth(1, nx - 1) : 1.0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny + 1; ++iy) switch (c) {
            case 'r':
              vx(nx, iy, iz, ib) = 0.0;
              vy(nx, iy, iz, ib) = vy(nx - 1, iy, iz, ib) * s;
              vz(nx, iy, iz, ib) = vz(nx - 1, iy, iz, ib);
              break;
            case 'n':
              vx(nx, iy, iz, ib) = 0.0;
              vy(nx, iy, iz, ib) = -vy(nx - 1, iy, iz, ib);
              vz(nx, iy, iz, ib) = -vz(nx - 1, iy, iz, ib);
              break;
            case 'p':
              vy(nx, iy, iz, ib) = 0.0;
              vz(nx, iy, iz, ib) = 0.0;
              break;
            case 's':
            case 'l':
              vx(nx, iy, iz, ib) = fac * side_inflow(2, iz);
              vy(nx, iy, iz, ib) = -vy(nx - 1, iy, iz, ib);
              vz(nx, iy, iz, ib) = -vz(nx - 1, iy, iz, ib);
              break;
            default:
              break;
          }
  }
}

void y_walls(const Components& v, const geominfo& g, int nx, int ny, int nz, int nb) {
  if (bcs.y_periodic) return;
  const VView &vx = v.vx, &vy = v.vy, &vz = v.vz;

  if (g.ymside) {
    const char c = control.twod_xz ? 'r' : letter(bcs.y_bc, 0);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int ix = -1; ix <= nx + 1; ++ix) switch (c) {
            case 'r':
              vx(ix, -1, iz, ib) = vx(ix, 0, iz, ib);
              vy(ix, 0, iz, ib) = 0.0;
              vy(ix, -1, iz, ib) = -vy(ix, 1, iz, ib);
              vz(ix, -1, iz, ib) = vz(ix, 0, iz, ib);
              break;
            case 'n':
              vx(ix, -1, iz, ib) = -vx(ix, 0, iz, ib);
              vy(ix, 0, iz, ib) = 0.0;
              vy(ix, -1, iz, ib) = -vy(ix, 1, iz, ib);
              vz(ix, -1, iz, ib) = -vz(ix, 0, iz, ib);
              break;
            case 'p':
              vx(ix, -1, iz, ib) = 0.0;
              vy(ix, -1, iz, ib) = vy(ix, 0, iz, ib);
              vz(ix, -1, iz, ib) = 0.0;
              break;
            default:
              break;
          }
  }

  if (g.ypside) {
    const char c = control.twod_xz ? 'r' : letter(bcs.y_bc, 1);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int ix = -1; ix <= nx + 1; ++ix) switch (c) {
            case 'r':
              vx(ix, ny, iz, ib) = vx(ix, ny - 1, iz, ib);
              vy(ix, ny, iz, ib) = 0.0;
              vz(ix, ny, iz, ib) = vz(ix, ny - 1, iz, ib);
              break;
            case 'n':
              vx(ix, ny, iz, ib) = -vx(ix, ny - 1, iz, ib);
              vy(ix, ny, iz, ib) = 0.0;
              vz(ix, ny, iz, ib) = -vz(ix, ny - 1, iz, ib);
              break;
            case 'p':
              vx(ix, ny, iz, ib) = 0.0;
              vz(ix, ny, iz, ib) = 0.0;
              break;
            default:
              break;
          }
  }
}

}  // namespace

void enforce_vbcs(FView<double, 5> u, const geominfo& g) {
  check_layout(u, vp_layout(g), "enforce_vbcs");
  const double t0 = dclock();
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const Components v = velocity_components(u);
  if (g.top) top_wall(v, g, nx, ny, nz, nb);
  if (g.bot) bottom_wall(v, g, nx, ny, nz, nb);
  x_walls(v, g, nx, ny, nz, nb);
  y_walls(v, g, nx, ny, nz, nb);
  timing.ti(timing_t::vbc) += dclock() - t0;
  timing.nt(timing_t::vbc) += 1;
}

}  // namespace orv
