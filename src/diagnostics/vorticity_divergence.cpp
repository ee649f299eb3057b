/*
 * Computes the size of the horizontal vorticity, the vertical vorticity and the horizontal
 * divergence, per level and for the whole domain. Each process fills its own levels from velocity
 * differences, the levels are reduced over the mesh, and the domain values are built from the
 * reduced profiles. Slots 2 and 3 hold minimum and maximum throughout. Slot 1 changes meaning on
 * the way: an area sum of squares, then a mean square, and a root mean square only at the very
 * end.
 */
#include "diagnostics/vorticity_divergence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

void vorticity_divergence(FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g,
                          FView<double, 3> vor, FView<double, 2> div, FView<double, 2> vorg, FView<double, 1> divg) {
  const int nztot = grid.nztot;
  if (control.cylindrical) console::line("WARNING:cylindrical vort_div profiles not correct");
  if (control.spherical) console::line("WARNING:spherical vort_div profiles not correct");
  // Spacings and cell areas below come from the global grid, not from g, so velocities of a
  // coarser level would be combined with the wrong distances.
  if (nx != grid.gl.nxpn) ORV_FAIL(collective, "vorticity_divergence: not finest level");
  check_layout(u, vp_layout(nx, ny, nz, nb), "vorticity_divergence");
  check_layout(vor, {Range{1, 3}, Range{0, nztot}, Range{1, 2}}, "vorticity_divergence");
  check_layout(div, {Range{1, 3}, Range{0, nztot}}, "vorticity_divergence");
  check_layout(vorg, {Range{1, 3}, Range{1, 2}}, "vorticity_divergence");
  check_layout(divg, {Range{1, 3}}, "vorticity_divergence");

  const double big = std::numeric_limits<double>::max();
  for (int iz = 0; iz <= nztot; ++iz) {
    for (int k = 1; k <= 2; ++k) {
      vor(1, iz, k) = 0;
      vor(2, iz, k) = big;
      vor(3, iz, k) = -big;
    }
    div(1, iz) = 0;
    div(2, iz) = big;
    div(3, iz) = -big;
  }

  // The top wall belongs to the top processes, every inner wall to the
  // process above it.
  const double d1x = 1.0 / grid.dx, d1y = 1.0 / grid.dy;
  // With nz = 8, the process at myzc = 1 covers levels 8 to 15, or 8 to 16 if it is the top one,
  // so no level is computed twice within a column.
  const int iz0 = nz * g.myzc;
  const int izmax = g.top ? nz : nz - 1;
  for (int iz = 0; iz <= izmax; ++iz) {
    const int izg = iz0 + iz;
    // This is the distance between the centres of the cells on either side of the wall. At level 0
    // it reads index -1 of dzg, and at level nztot index nztot, so the ghost entries of dzg must
    // be set.
    const double d1z = 1.0 / (grid.dzg(0, izg) + grid.dzg(1, izg - 1));
    double swh = 0, swz = 0, sd = 0;
    double whmin = big, wzmin = big, dmin = big, whmax = -big, wzmax = -big, dmax = -big;
    for (int ib = 1; ib <= nb; ++ib) {
      // The differences reach one cell back in x, y and z and one forward in x and y, and the top
      // process also reads layer nz; the ghost values of u must be filled before the call.
      auto vx = [&](int i, int j, int k) { return u(i, j, k, ib, 1); };
      auto vy = [&](int i, int j, int k) { return u(i, j, k, ib, 2); };
      auto vz = [&](int i, int j, int k) { return u(i, j, k, ib, 3); };
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double a = grid.dareag(g.ix0 + ix, g.iy0 + iy);
          const double wx = (vz(ix, iy, iz) - vz(ix, iy - 1, iz)) * d1y - (vy(ix, iy, iz) - vy(ix, iy, iz - 1)) * d1z;
          // The sign is opposite to the usual y component of a curl, which has no effect because
          // wx and wy are used only through their squares.
          const double wy = (vz(ix, iy, iz) - vz(ix - 1, iy, iz)) * d1x - (vx(ix, iy, iz) - vx(ix, iy, iz - 1)) * d1z;
          const double wh = std::sqrt(wx * wx + wy * wy);
          const double wz = (vy(ix, iy, iz) - vy(ix - 1, iy, iz)) * d1x - (vx(ix, iy, iz) - vx(ix, iy - 1, iz)) * d1y;
          const double d = (vy(ix, iy + 1, iz) - vy(ix, iy, iz)) * d1y + (vx(ix + 1, iy, iz) - vx(ix, iy, iz)) * d1x;
          swz += a * wz * wz;
          swh += a * wh * wh;
          sd += a * d * d;
          whmin = std::min(whmin, wh);
          whmax = std::max(whmax, wh);
          wzmin = std::min(wzmin, wz);
          wzmax = std::max(wzmax, wz);
          dmin = std::min(dmin, d);
          dmax = std::max(dmax, d);
        }
    }
    vor(1, izg, 1) = swh;
    vor(2, izg, 1) = whmin;
    vor(3, izg, 1) = whmax;
    vor(1, izg, 2) = swz;
    vor(2, izg, 2) = wzmin;
    vor(3, izg, 2) = wzmax;
    div(1, izg) = sd;
    div(2, izg) = dmin;
    div(3, izg) = dmax;
  }

  // Levels a process did not compute hold neutral values, so each level
  // combines exactly the processes that computed it.
  const int nl = nztot + 1;
  // The profiles are regrouped because each reduction applies one operation to a contiguous
  // buffer, while vor keeps sum, minimum and maximum side by side. The second vorticity starts at
  // offset nl: with nztot = 64, level 3 of k = 2 sits at 3 + 65 = 68.
  std::vector<double> dsum(nl), vsum(2 * nl), vmin(2 * nl), vmax(2 * nl), dlo(nl), dhi(nl);
  for (int iz = 0; iz <= nztot; ++iz) {
    dsum[iz] = div(1, iz);
    dlo[iz] = div(2, iz);
    dhi[iz] = div(3, iz);
    for (int k = 1; k <= 2; ++k) {
      vsum[iz + nl * (k - 1)] = vor(1, iz, k);
      vmin[iz + nl * (k - 1)] = vor(2, iz, k);
      vmax[iz + nl * (k - 1)] = vor(3, iz, k);
    }
  }
  grsum(dsum.data(), nl, g);
  grsum(vsum.data(), 2 * nl, g);
  grlow(vmin.data(), 2 * nl, g);
  grhigh(vmax.data(), 2 * nl, g);
  grlow(dlo.data(), nl, g);
  grhigh(dhi.data(), nl, g);
  for (int iz = 0; iz <= nztot; ++iz) {
    div(1, iz) = dsum[iz] / grid.garea;
    div(2, iz) = dlo[iz];
    div(3, iz) = dhi[iz];
    for (int k = 1; k <= 2; ++k) {
      vor(1, iz, k) = vsum[iz + nl * (k - 1)] / grid.garea;
      vor(2, iz, k) = vmin[iz + nl * (k - 1)];
      vor(3, iz, k) = vmax[iz + nl * (k - 1)];
    }
  }

  // Whole domain, from the mean squares: the horizontal vorticity lives on
  // walls, each weighted by the height it represents; the other two on
  // cells, weighted by the cell thickness.
  const FArray<double, 2>& dzg = grid.dzg;
  // A boundary wall stands for the half cell inside it, an inner wall for the two halves next to
  // it. Two layers of thickness 0.5 with centred nodes give the weights 0.25, 0.5 and 0.25, which
  // add up to the full height.
  double sh = dzg(0, 0) * vor(1, 0, 1) + dzg(1, nztot - 1) * vor(1, nztot, 1);
  for (int iz = 1; iz <= nztot - 1; ++iz) sh += (dzg(1, iz - 1) + dzg(0, iz)) * vor(1, iz, 1);
  double sz = 0, sdv = 0;
  // Level nztot lies above the last cell and has no thickness to weight, so these sums stop at
  // nztot - 1; the extremes below run over all levels.
  for (int iz = 0; iz <= nztot - 1; ++iz) {
    sz += (dzg(0, iz) + dzg(1, iz)) * vor(1, iz, 2);
    sdv += (dzg(0, iz) + dzg(1, iz)) * div(1, iz);
  }
  vorg(1, 1) = std::sqrt(sh);
  vorg(1, 2) = std::sqrt(sz);
  divg(1) = std::sqrt(sdv);
  for (int k = 1; k <= 2; ++k) {
    vorg(2, k) = big;
    vorg(3, k) = -big;
  }
  divg(2) = big;
  divg(3) = -big;
  for (int iz = 0; iz <= nztot; ++iz) {
    for (int k = 1; k <= 2; ++k) {
      vorg(2, k) = std::min(vorg(2, k), vor(2, iz, k));
      vorg(3, k) = std::max(vorg(3, k), vor(3, iz, k));
    }
    divg(2) = std::min(divg(2), div(2, iz));
    divg(3) = std::max(divg(3), div(3, iz));
  }

  // The roots come last because the domain values need mean squares. For two equal halves of a
  // unit height with mean squares 1 and 9 the domain value is sqrt(5) = 2.24, whereas averaging
  // the roots 1 and 3 would give 2.
  for (int iz = 0; iz <= nztot; ++iz) {
    vor(1, iz, 1) = std::sqrt(vor(1, iz, 1));
    vor(1, iz, 2) = std::sqrt(vor(1, iz, 2));
    div(1, iz) = std::sqrt(div(1, iz));
  }
}

}  // namespace orv
