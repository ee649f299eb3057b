// Stored operator stencils of a uniform viscosity for the tests of the
// solvers that read stencils.
#pragma once

#include "base/farray.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/geominfo.hpp"

namespace orv::stokestest {

using Stencils = FArray<double, 6>;

// Wall factor of a side letter: free slip 0, no slip 2.
inline double side_factor(char c) { return c == 'r' ? 0.0 : c == 'n' ? 2.0 : 1.0; }

// Stencils of viscosity 1 on a grid of uniform spacing in each direction
// (one process), from the Cartesian coefficient rules. With `fold` the
// walls are folded in (x, y sides by their letters unless periodic; top
// and bottom rigid or free slip by the flags of bcs); without, the walls
// act only through the ghost values.
inline Stencils uniform_stencils(const geominfo& g, bool fold) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  Stencils a(Range{1, 17}, Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 1}, Range{1, 4});
  const double h = g.dz(0, 0) + g.dz(1, 0);
  const double d1x = 1 / g.dx, d1y = 1 / g.dy, d1z = 1 / h;
  const double xf = control.twod_yz ? 0 : 1, yf = control.twod_xz ? 0 : 1;
  auto fac = [&](bool wall, double f) { return fold && wall ? f : 1.0; };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const double zm = fac(g.bot && k == 0, bcs.bot_rigid ? 2 : 0), zp = fac(g.top && k == nz - 1, bcs.top_rigid ? 2 : 0);
        const double xm = fac(!bcs.x_periodic && i == 0, side_factor(bcs.x_bc[0]));
        const double xp = fac(!bcs.x_periodic && i == nx - 1, side_factor(bcs.x_bc[1]));
        const double ym = fac(!bcs.y_periodic && j == 0, side_factor(bcs.y_bc[0]));
        const double yp = fac(!bcs.y_periodic && j == ny - 1, side_factor(bcs.y_bc[1]));
        auto put = [&](int eq, double p, double c4, double c5, double c6, double c7, double c8, double c9, double m1,
                       double m2, double m3, double m4, double s1, double s2) {
          double* s = &a(1, i, j, k, 1, eq);
          s[0] = p;
          s[1] = -p;
          s[3] = c4, s[4] = c5, s[5] = c6, s[6] = c7, s[7] = c8, s[8] = c9;
          s[2] = -(c4 + c5 + c6 + c7 + c8 + c9);
          s[9] = m2 * s1, s[10] = -m2 * s1, s[11] = -m1 * s1, s[12] = m1 * s1;
          s[13] = m4 * s2, s[14] = -m4 * s2, s[15] = -m3 * s2, s[16] = m3 * s2;
        };
        // x momentum: y edges (Ym, Yp), z edges (Zm, Zp).
        const double Ym = yf * ym, Yp = yf * yp;
        put(1, d1x, 2 * xf * d1x * d1x, 2 * xf * d1x * d1x, Ym * d1y * d1y, Yp * d1y * d1y, zm * d1z * d1z,
            zp * d1z * d1z, Ym, Yp, zm, zp, d1x * d1y, d1x * d1z);
        const double Xm = xf * xm, Xp = xf * xp;
        put(2, d1y, Xm * d1x * d1x, Xp * d1x * d1x, 2 * yf * d1y * d1y, 2 * yf * d1y * d1y, zm * d1z * d1z,
            zp * d1z * d1z, Xm, Xp, zm, zp, d1x * d1y, d1y * d1z);
        put(3, d1z, Xm * d1x * d1x, Xp * d1x * d1x, Ym * d1y * d1y, Yp * d1y * d1y, 2 * d1z * d1z, 2 * d1z * d1z, Xm,
            Xp, Ym, Yp, d1x * d1z, d1y * d1z);
        double* c = &a(1, i, j, k, 1, 4);
        c[0] = -xf * d1x, c[1] = xf * d1x, c[2] = -yf * d1y, c[3] = yf * d1y, c[4] = -d1z, c[5] = d1z;
        c[6] = -1.0;  // any non-zero pressure diagonal marks an active cell
      }
  return a;
}

}  // namespace orv::stokestest
