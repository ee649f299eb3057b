/*
 * Splits a velocity field into poloidal and toroidal parts, and builds a velocity from a poloidal
 * potential. The split takes the horizontal divergence, solves a horizontal Poisson problem for a
 * potential, uses its gradient as the poloidal horizontal velocity and leaves the rest as
 * toroidal. The other path runs two Poisson solves in sequence and differentiates the resulting
 * potential. Differences reach across block edges, so the ghosts of the input fields must be
 * current.
 */
#include "stokes/tor_pol.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "state/control.hpp"
#include "stokes/poisson.hpp"

namespace orv {

void horz_divergence(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb,
                     FView<double, 4> divh) {
  check_layout(divh, scalar_layout(nx, ny, nz, nb), "horz_divergence");
  // Cells outside the yy_ixmin..yy_ixmax range of a spherical row are skipped by the loop and keep
  // this 0.
  divh.fill(0.0);
  if (control.cylindrical) ORV_FAIL(collective, "horz_divergence: cylindrical not implemented");
  const double dx = g.dx, dy = g.dy;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k) {
      const double r = g.rad(1, k);
      for (int j = 0; j < ny; ++j) {
        const int i0 = control.spherical ? g.yy_ixmin(j) : 0, i1 = control.spherical ? g.yy_ixmax(j) : nx - 1;
        for (int i = i0; i <= i1; ++i) {
          const double dvy = u(i, j + 1, k, b, 2) - u(i, j, k, b, 2);
          if (control.spherical) {
            const double sc = g.sinth(1, i), sm = g.sinth(0, i), sp = g.sinth(0, i + 1);
            // The x-velocity is weighted by the sine at its own face and divided by the sine at
            // the centre, because the width of a cell in y changes with i.
            divh(i, j, k, b) = (sp * u(i + 1, j, k, b, 1) - sm * u(i, j, k, b, 1)) / (sc * r * dx) + dvy / (sc * r * dy);
          } else {
            divh(i, j, k, b) = (u(i + 1, j, k, b, 1) - u(i, j, k, b, 1)) / dx + dvy / dy;
          }
        }
      }
    }
  scalar_sidesbcs(divh, g, -1.0);
}

// The differences run backwards, from i-1 to i and from j-1 to j, so each value belongs to the
// vertical edge where x-face i meets y-face j, not to a cell centre.
void vert_vorticity(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb,
                    FView<double, 4> vortz) {
  check_layout(vortz, scalar_layout(nx, ny, nz, nb), "vert_vorticity");
  vortz.fill(0.0);
  if (control.cylindrical) ORV_FAIL(collective, "vert_vorticity: cylindrical not implemented");
  const double dx = g.dx, dy = g.dy;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k) {
      const double r = g.rad(1, k);
      if (control.spherical) {
        for (int j = 0; j < ny; ++j)
          for (int i = g.yy_ixmin(j) + 1; i < g.yy_ixmax(j); ++i) {
            const double sf = g.sinth(0, i);
            vortz(i, j, k, b) =
                (g.sinth(1, i) * u(i, j, k, b, 2) - g.sinth(1, i - 1) * u(i - 1, j, k, b, 2)) / (sf * r * dx) -
                (u(i, j, k, b, 1) - u(i, j - 1, k, b, 1)) / (sf * r * dy);
          }
      } else {
        // Runs through ny and nx so that the edges on the plus sides are formed too; index 0 reads
        // the ghosts at -1.
        for (int j = 0; j <= ny; ++j)
          for (int i = 0; i <= nx; ++i)
            vortz(i, j, k, b) = (u(i, j, k, b, 2) - u(i - 1, j, k, b, 2)) / dx -
                                (u(i, j, k, b, 1) - u(i, j - 1, k, b, 1)) / dy;
      }
    }
  scalar_sidesbcs(vortz, g, -1.0);
}

void tor_pol_decompose(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb,
                       FView<double, 5> ut, FView<double, 5> up, LevelHierarchy& levels, const PoissonSmoothing& sm,
                       const WallValues& walls) {
  check_layout(u, vp_layout(nx, ny, nz, nb), "tor_pol_decompose");
  check_layout(ut, vp_layout(nx, ny, nz, nb), "tor_pol_decompose");
  check_layout(up, vp_layout(nx, ny, nz, nb), "tor_pol_decompose");
  // With a single horizontal direction no Poisson solve is needed. The copy takes all four
  // components, so here component 4 of up is that of u and not a potential.
  if (control.twod_xz || control.twod_yz) {
    console::line(console::always, "----Velocity field is all poloidal in 2D");
    std::copy(u.data(), u.data() + u.size(), up.data());
    ut.fill(0.0);
    return;
  }
  FArray<double, 4> divh(scalar_layout(nx, ny, nz, nb)), wh(scalar_layout(nx, ny, nz, nb));
  // The solve starts from a zero potential.
  wh.fill(0.0);
  horz_divergence(u, g, nx, ny, nz, nb, divh.view());
  console::line(console::always, "----Solving for Poloidal potential at each level");
  horz_poisson_solve(wh.view(), divh.view(), g, nx, ny, nz, nb, levels, sm);
  up.fill(0.0);
  const bool sph = control.spherical;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k) {
      const double rc = g.rad(1, k);
      const double ax = sph ? 1 / (rc * g.dx) : 1 / g.dx;
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          // The spherical y-spacing shrinks with the sine at the cell centre, so this factor
          // depends on i, while ax depends on the layer only.
          const double ay = sph ? 1 / (rc * g.dy * g.sinth(1, i)) : 1 / g.dy;
          // A difference of two cell-centred potentials lands on the face between them, where the
          // velocity component lives: potentials 2 and 3 with ax = 2 give 2.
          up(i, j, k, b, 1) = (wh(i, j, k, b) - wh(i - 1, j, k, b)) * ax;
          up(i, j, k, b, 2) = (wh(i, j, k, b) - wh(i, j - 1, k, b)) * ay;
          // The vertical velocity goes wholly to the poloidal part, so the subtraction below
          // cancels it. Component 4 carries the potential itself, which makes component 4 of ut a
          // difference with no meaning as a velocity.
          up(i, j, k, b, 3) = u(i, j, k, b, 3);
          up(i, j, k, b, 4) = wh(i, j, k, b);
        }
    }
  // Must come before the subtraction, which runs over the whole array and so takes the ghosts of
  // up as well.
  v_sidesbcs(up, g, walls, 5);
  console::line(console::always, "----Calculating toroidal velocity from poloidal and total velocity");
  {
    double* t = ut.data();
    const double* a = u.data();
    const double* p = up.data();
    const std::size_t n = ut.size();
    // A flat loop is enough because the layout checks at the top hold all three fields to the same
    // shape.
    for (std::size_t q = 0; q < n; ++q) t[q] = a[q] - p[q];
  }
}

// Solves the fourth-order problem for w as two second-order ones: first wi from the vertical
// component of rhs, then w with wi as its source. The order is fixed, and whatever error the first
// solve leaves in wi enters the second.
void poloidal_solve(FView<double, 4> w, FView<double, 4> wi, FView<double, 5> u, FView<const double, 5> rhs, int nx,
                    int ny, int nz, int nb, const geominfo& g, bool multigrid, int maxits, double errmax,
                    LevelHierarchy& levels, const PoissonSmoothing& sm, const WallValues& walls) {
  check_layout(rhs, vp_layout(nx, ny, nz, nb), "poloidal_solve");
  FArray<double, 4> rhs3(scalar_layout(nx, ny, nz, nb));
  for (int b = 1; b <= nb; ++b)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) rhs3(i, j, k, b) = rhs(i, j, k, b, 3);
  auto solve = [&](FView<double, 4> a, FView<const double, 4> f) {
    if (multigrid)
      poisson_multi(a, f, nx, ny, nz, nb, g, errmax, maxits, 0, false, levels, sm);
    else
      poisson_iter_solve(a, f, nx, ny, nz, nb, g, errmax, maxits, 0, false, sm);
  };
  solve(wi, rhs3.view());
  solve(w, wi);
  poloidal_to_vxyz(w, u, nx, ny, nz, nb, g, walls);
}

// Forms u1 = -d2w/dxdz, u2 = -d2w/dydz and u3 as the horizontal Laplacian of w. In a Cartesian
// grid the differences of u1 and u2 across a cell cancel that of u3 between k and k+1, so interior
// cells are divergence-free up to rounding. Component 4 is not set by these loops.
void poloidal_to_vxyz(FView<const double, 4> w, FView<double, 5> u, int nx, int ny, int nz, int nb,
                      const geominfo& g, const WallValues& walls) {
  check_layout(w, scalar_layout(nx, ny, nz, nb), "poloidal_to_vxyz");
  check_layout(u, vp_layout(nx, ny, nz, nb), "poloidal_to_vxyz");
  const double dx = g.dx, dy = g.dy;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k) {
      const double hw = g.dz(0, k) + g.dz(1, k);
      auto W = [&](int i, int j, int kk) { return w(i, j, kk, b); };
      if (control.spherical) {
        // The horizontal components lie at the layer's centre radius rc, the vertical one on its
        // lower face at rw.
        const double rc = g.rad(1, k), rw = g.rad(0, k);
        for (int i = 0; i < nx; ++i) {
          const double sc = g.sinth(1, i), sm = g.sinth(0, i), sp = g.sinth(0, i + 1);
          for (int j = g.yy_iymin(i); j <= g.yy_iymax(i); ++j) {
            // Layer k uses w at k and k+1, so the top layer reads the ghost at nz.
            u(i, j, k, b, 1) = -(W(i, j, k + 1) - W(i - 1, j, k + 1) - W(i, j, k) + W(i - 1, j, k)) / (dx * rc * hw);
            u(i, j, k, b, 2) =
                -(W(i, j, k + 1) - W(i, j - 1, k + 1) - W(i, j, k) + W(i, j - 1, k)) / (dy * rc * sc * hw);
            u(i, j, k, b, 3) = ((sm * (W(i - 1, j, k) - W(i, j, k)) + sp * (W(i + 1, j, k) - W(i, j, k))) / (dx * dx) +
                                (W(i, j - 1, k) - 2 * W(i, j, k) + W(i, j + 1, k)) / (sc * dy * dy)) /
                               (rw * rw * sc);
          }
        }
      } else {
        const double dxe = control.cylindrical ? dx * g.rad(0, k) : dx;
        for (int j = 0; j < ny; ++j)
          for (int i = 0; i < nx; ++i) {
            u(i, j, k, b, 1) = -(W(i, j, k + 1) - W(i - 1, j, k + 1) - W(i, j, k) + W(i - 1, j, k)) / (dx * hw);
            u(i, j, k, b, 2) = -(W(i, j, k + 1) - W(i, j - 1, k + 1) - W(i, j, k) + W(i, j - 1, k)) / (dy * hw);
            // With w = 1, 2, 1 along x, no change in y and dxe = 0.5, this gives (1 - 4 + 1) /
            // 0.25 = -8.
            u(i, j, k, b, 3) = (W(i - 1, j, k) - 2 * W(i, j, k) + W(i + 1, j, k)) / (dxe * dxe) +
                               (W(i, j - 1, k) - 2 * W(i, j, k) + W(i, j + 1, k)) / (dy * dy);
          }
      }
    }
  v_sidesbcs(u, g, walls, 5);
}

}  // namespace orv
