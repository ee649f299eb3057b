/*
 * Measures the mean horizontal drift or net rotation of a flow and takes it out again. The
 * boundary settings decide whether there is anything to remove; the grid type then selects either
 * a mean velocity or a rotation vector. Both are volume-weighted sums over the cells of this
 * process, completed by a sum over processes, so all processes of the grid have to make the same
 * calls even when they hold none of the layers summed. Ghost values are refreshed last, because
 * the subtraction does not reach all of them.
 */
#include "conditions/mean_flow.hpp"

#include <cmath>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

// A string shorter than two characters matches nothing, here and in the next test.
bool both(const std::string& bc, char c) { return bc.size() >= 2 && bc[0] == c && bc[1] == c; }
bool either(const std::string& bc, char c) { return bc.size() >= 2 && (bc[0] == c || bc[1] == c); }

// First cell layer of a sum: the top layer on processes that hold the top
// with `surface`, no layer on the others, else every layer.
int first_layer(const geominfo& g, int nz, bool surface) {
  if (!surface) return 0;
  // 2 * nz lies beyond the last layer nz - 1, so the caller's loop runs zero times. Such a process
  // adds zeros but still takes part in the global sum.
  return g.top ? nz - 1 : 2 * nz;
}

}  // namespace

void rm_unconstrained_vh(FView<double, 5> v, int nx, int ny, int nz, int nb, const WallValues& w) {
  // One rigid wall, top or bottom, already fixes the drift, so nothing may be subtracted. The same
  // holds for rafts that are present but do not move.
  if (bcs.top_rigid || bcs.bot_rigid) return;
  if (control.cont_rafts && !contstuff.rafts_move) return;
  const bool free_x = bcs.x_periodic || both(bcs.x_bc, 'p') || both(bcs.x_bc, 'y');
  const bool free_y = bcs.y_periodic || both(bcs.y_bc, 'p') || both(bcs.y_bc, 'y');
  // One free direction is enough to go on; in a box, calc_vhmean returns 0 for a direction closed
  // by its sides, so that one stays as it is.
  if (free_x || free_y) global_rm_vhmean(v, nx, ny, nz, nb, grid.gl, w);
}

void global_rm_vhmean(FView<double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g,
                      const WallValues& walls) {
  // With an air layer the top cells are not rock, so the mean is then taken over the whole volume.
  const bool surface_only = (bcs.zero_surface_mean_flow || control.plates_analyse) && !bcs.air_layer;
  if (control.spherical) {
    double omega[3];
    calc_netrotation(u, nx, ny, nz, nb, g, surface_only, omega);
    console::line("                                ------subtracting-----");
    // Reflecting colatitude sides fix the rotation about the two
    // equatorial axes.
    if (both(bcs.x_bc, 'r')) omega[0] = omega[1] = 0.0;
    subtract_netrotation(u, nx, ny, nz, nb, g, omega);
    // These two calls change nothing in u: they print what rotation is left, first for the extent
    // used above and then for the other one. They contain global sums, so no process may skip
    // them.
    calc_netrotation(u, nx, ny, nz, nb, g, surface_only, omega);
    calc_netrotation(u, nx, ny, nz, nb, g, !surface_only, omega);
  } else {
    double vhmean[2];
    calc_vhmean(u, nx, ny, nz, nb, g, surface_only, vhmean);
    for (int iz = 0; iz <= nz - 1; ++iz) {
      // In a cylinder the amount removed grows with radius: at rad = 1.5 and radmean = 1.2 a layer
      // loses 1.25 times the mean.
      const double w = control.cylindrical ? g.rad(1, iz) / g.radmean : 1.0;
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = -1; iy <= ny + 1; ++iy)
          for (int ix = -1; ix <= nx + 1; ++ix) {
            u(ix, iy, iz, ib, 1) -= vhmean[0] * w;
            u(ix, iy, iz, ib, 2) -= vhmean[1] * w;
          }
    }
  }
  // The box branch leaves the layers below 0 and above nz - 1 untouched, and the spherical one
  // leaves the outermost rows, so the ghosts must be rebuilt here.
  v_sidesbcs(u, g, walls, 5);
}

void calc_vhmean(FView<const double, 5> v, int nx, int ny, int nz, int nb, const geominfo& g, bool surface,
                 double vhmean[2]) {
  if (control.spherical || nb > 1) ORV_FAIL(collective, "ERROR:spherical:calc_vhmean not implemented");
  const int izmin = first_layer(g, nz, surface);
  double s[3] = {0.0, 0.0, 0.0};
  for (int iz = izmin; iz <= nz - 1; ++iz)
    for (int iy = 0; iy <= ny - 1; ++iy)
      for (int ix = 0; ix <= nx - 1; ++ix) {
        const double dv = g.dvol(ix, iy, iz);
        s[0] += v(ix, iy, iz, 1, 1) * dv;
        s[1] += v(ix, iy, iz, 1, 2) * dv;
        s[2] += dv;
      }
  grsum(s, 3, g);
  // A single closed side is enough to stop a uniform drift in that direction; the mean is then set
  // to 0 and the subtraction has no effect.
  vhmean[0] = (either(bcs.x_bc, 'n') || either(bcs.x_bc, 'r')) ? 0.0 : s[0] / s[2];
  vhmean[1] = (either(bcs.y_bc, 'n') || either(bcs.y_bc, 'r')) ? 0.0 : s[1] / s[2];
}

void calc_netrotation(FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g, bool surface,
                      double omega[3]) {
  if (!control.spherical) ORV_FAIL_EACH("ERROR:calling calc_netrotation when not spherical");
  const int nbt = grid.nbtot;
  // With two blocks, entries 0 to 2 belong to block 1, 3 to 5 to block 2, and 6 is the volume. A
  // process fills just the entries of the blocks it holds.
  std::vector<double> rsum(3 * nbt + 1, 0.0);  // three sums per global block, then the volume
  const int izmin = first_layer(g, nz, surface);
  for (int ib = 1; ib <= nb; ++ib) {
    const int ibg = g.ib0 + ib;
    double* r = &rsum[3 * (ibg - 1)];
    for (int iz = izmin; iz <= nz - 1; ++iz)
      for (int iy = 0; iy <= ny - 1; ++iy) {
        const double phi = (g.iy0 + iy + 0.5) * g.dy + grid.phi0;
        const double sp = std::sin(phi), cp = std::cos(phi);
        for (int ix = 0; ix <= nx - 1; ++ix) {
          const double st = g.sinth(1, ix), ct = g.sinth(1, ix) * g.coth(1, ix);
          // The velocities sit on cell faces; averaging the two opposite faces brings both
          // components to the cell centre, where the angles are taken.
          const double vth = 0.5 * (u(ix, iy, iz, ib, 1) + u(ix + 1, iy, iz, ib, 1));
          const double vph = 0.5 * (u(ix, iy, iz, ib, 2) + u(ix, iy + 1, iz, ib, 2));
          // Dividing by the radius turns velocity into angular rate.
          const double dvor = g.dvol(ix, iy, iz) / g.rad(1, iz);
          // For a unit rotation about the first axis, vth / r = -sp and vph / r = -ct * cp. The
          // numerator is then -(sp * sp + ct * ct * cp * cp), which is minus the denominator, so
          // the cell contributes exactly 1 times its volume. The second and third sums are
          // normalised in the same way for their own axes.
          r[0] -= (ct * cp * vph + sp * vth) / (sp * sp * st * st + ct * ct) * dvor;
          r[1] -= (ct * sp * vph - cp * vth) / (ct * ct + st * st * cp * cp) * dvor;
          r[2] += vph / st * dvor;
          rsum[3 * nbt] += g.dvol(ix, iy, iz);
        }
      }
  }
  grsum(rsum.data(), 3 * nbt, g);
  grsum(&rsum[3 * nbt], 1, g);
  const double vol = rsum[3 * nbt];
  // The volume covers all blocks, so the parts of two blocks can simply be added below to give one
  // mean.
  for (int k = 0; k < 3 * nbt; ++k) rsum[k] /= vol;
  if (control.yinyang) {
    // Block 2's axes 1, 2, 3 are block 1's -1, 3, 2.
    omega[0] = rsum[0] - rsum[3];
    omega[1] = rsum[1] + rsum[5];
    omega[2] = rsum[2] + rsum[4];
  } else {
    omega[0] = rsum[0];
    omega[1] = rsum[1];
    omega[2] = rsum[2];
  }
  console::form("(a,3(1pe10.2),a)", surface ? "  Surface net rotation vector: (" : "   Volume net rotation vector: (",
                omega[0], omega[1], omega[2], ")");
}

void subtract_netrotation(FView<double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g,
                          double omega[3]) {
  for (int ib = 1; ib <= nb; ++ib) {
    // Blocks run upward, so block 1 is finished before omega is turned. A vector (1, 2, 3) becomes
    // (-1, 3, 2), and the caller gets it back in that form.
    if (g.ib0 + ib == 2) {
      omega[0] = -omega[0];
      const double t = omega[1];
      omega[1] = omega[2];
      omega[2] = t;
    }
    for (int iz = -1; iz <= nz; ++iz) {
      const double r = g.rad(1, iz);
      for (int iy = -1; iy <= ny; ++iy) {
        // vx lies at the centre in longitude and vy on the longitude face, so each needs its own
        // angle; using one for both would leave a remnant of the rotation.
        const double phic = (g.iy0 + iy + 0.5) * g.dy + grid.phi0;
        const double phif = (g.iy0 + iy) * g.dy + grid.phi0;
        const double cc = std::cos(phic), sc = std::sin(phic), cf = std::cos(phif), sf = std::sin(phif);
        for (int ix = -1; ix <= nx; ++ix) {
          const double st = g.sinth(1, ix), ct = g.sinth(1, ix) * g.coth(1, ix);
          u(ix, iy, iz, ib, 1) -= r * (omega[1] * cc - omega[0] * sc);
          u(ix, iy, iz, ib, 2) -= r * (omega[2] * st - ct * (omega[0] * cf + omega[1] * sf));
        }
      }
    }
  }
}

}  // namespace orv
