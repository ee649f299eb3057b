/*
 * Flux-limited upwind transport of a cell-centred scalar, together with the face mass fluxes that
 * drive it. u_to_facemassflux multiplies velocities by densities interpolated to the faces and
 * adds the geometry. tvd_advection then sweeps x, y and z in turn, each sweep reading the field
 * the previous one left: it forms slopes, limited face values and fluxes in the shared array f,
 * obtains the plus-side face and updates the cells. The copy a0 from before the first sweep serves
 * all of them in removing the divergence of the mass flux. The ghosts must be current on entry.
 */
#include "energy/tvd.hpp"

#include <algorithm>
#include <string>

#include "base/fatal.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/timestep.hpp"

namespace orv {
namespace {

// The plus wall of a direction lets material through on this process.
bool permeable_xplus(const geominfo& g) {
  // The second entry of x_bc describes the plus wall, and the size test keeps that index in range.
  // In x both 'p' and 's' count as open, in y only 'p'.
  return g.xpside && !bcs.x_periodic && bcs.x_bc.size() > 1 && (bcs.x_bc[1] == 'p' || bcs.x_bc[1] == 's');
}
bool permeable_yplus(const geominfo& g) {
  return g.ypside && !bcs.y_periodic && bcs.y_bc.size() > 1 && bcs.y_bc[1] == 'p';
}
bool permeable_top(const geominfo& g) { return g.top && bcs.top_permeable; }

// Upwind flux through a plus wall: interior value out, ghost value in.
inline double wall_flux(double m, double inside, double ghost) { return m * (m > 0 ? inside : ghost); }

// Face value from the upwind value a_up, the face slope s, the upwind
// neighbour's slope sn and the reach of the slope to the face.
inline double face_value(double a_up, double s, double sn, double reach, double sign) {
  // With s = 0 the ratio is arbitrary, because the callers pass a reach proportional to s and the
  // correction vanishes anyway.
  const double r = s != 0 ? sn / s : 1e10;
  return a_up + sign * limiter_function(r) * reach;
}

}  // namespace

void u_to_facemassflux(const FView<const double, 5>& u, const FView<const double, 4>& rho, const FView<double, 5>& flux,
                       const WallValues& w, int nx, int ny, int nz, int nb, bool xareas) {
  const geominfo& gl = grid.gl;
  check_layout(flux, vp_layout(gl), "u_to_facemassflux");
  const FArray<double, 2>& dzl = grid.dzl;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz <= nz; ++iz)
      for (int iy = 0; iy <= ny; ++iy)
        for (int ix = 0; ix <= nx; ++ix) {
          flux(ix, iy, iz, ib, 1) = 0.5 * (rho(ix - 1, iy, iz, ib) + rho(ix, iy, iz, ib)) * u(ix, iy, iz, ib, 1);
          flux(ix, iy, iz, ib, 2) = 0.5 * (rho(ix, iy - 1, iz, ib) + rho(ix, iy, iz, ib)) * u(ix, iy, iz, ib, 2);
          // Linear interpolation to the wall between uneven layers: each density is weighted by
          // the half spacing on the other side. With half spacings 1 below and 3 above, the lower
          // density gets 3/4 and the upper 1/4.
          flux(ix, iy, iz, ib, 3) = (rho(ix, iy, iz - 1, ib) * dzl(0, iz) + rho(ix, iy, iz, ib) * dzl(1, iz - 1)) /
                                    (dzl(1, iz - 1) + dzl(0, iz)) * u(ix, iy, iz, ib, 3);
        }
  // Has to come before the metric and area factors, whose loops run over the ghost faces as well
  // and would otherwise miss the values set here.
  v_sidesbcs(flux, gl, w, 5);
  if (control.spherical || control.cylindrical) scale_by_face_metric(flux, gl, nx, ny, nz, nb, 1.0);
  if (xareas) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz) {
        // From here the fluxes are totals through a face instead of per unit area; side faces span
        // the full layer height.
        const double dzc = dzl(0, iz) + dzl(1, iz);
        for (int iy = -1; iy <= ny + 1; ++iy)
          for (int ix = -1; ix <= nx + 1; ++ix) {
            flux(ix, iy, iz, ib, 1) *= grid.dy * dzc;
            flux(ix, iy, iz, ib, 2) *= grid.dx * dzc;
            flux(ix, iy, iz, ib, 3) *= grid.dx * grid.dy;
          }
      }
  }
}

void scale_by_face_metric(const FView<double, 5>& f, const geominfo& gl, int nx, int ny, int nz, int nb,
                          double divisor) {
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny + 1; ++iy) {
        if (control.spherical) {
          for (int ix = -1; ix <= nx; ++ix) {
            // Spherical face areas per unit of dx, dy and dz: r sin(theta) for x, r for y and r
            // squared sin(theta) for z. Index 0 takes the radius or sine at a wall, index 1 at a
            // centre, matching where each flux sits.
            f(ix, iy, iz, ib, 1) *= gl.rad(1, iz) * gl.sinth(0, ix) / divisor;
            f(ix, iy, iz, ib, 2) *= gl.rad(1, iz) / divisor;
            f(ix, iy, iz, ib, 3) *= gl.rad(0, iz) * gl.rad(0, iz) * gl.sinth(1, ix) / divisor;
          }
        } else {
          // Any grid that is not spherical lands here; u_to_facemassflux therefore tests for a
          // curved grid before calling.
          for (int ix = -1; ix <= nx + 1; ++ix) f(ix, iy, iz, ib, 3) *= gl.rad(0, iz) / divisor;
        }
      }
}

// Share of the full slope that a face value may use, from the ratio r of upwind to local slope. A
// negative r, which marks an extreme, gives 0 and thus plain donor cell, as tvd_limiter = 0 does
// throughout. Settings 1 to 2 run from minmod to superbee and 3 is the monotonized central
// limiter: r = 0.5 gives 0.5 for 1, 1 for 2 and 0.75 for 3.
double limiter_function(double r) {
  const double l = timestep.tvd_limiter;
  if (l == 0) return 0.0;
  if (l >= 1 && l <= 2) return std::max({0.0, std::min(l * r, 1.0), std::min(r, l)});
  if (l == 3) return std::max(0.0, std::min({2 * r, (1 + r) / 2, 2.0}));
  // Reached only at a face with flow, which some processes may lack.
  ORV_FAIL(local, "ERROR: unknown TVD_limiter");
}

void tvd_advection(const FView<double, 4>& a, const FView<const double, 5>& mf, const FView<const double, 4>& mass,
                   int nx, int ny, int nz, int nb, const geominfo& g, double dt) {
  check_layout(a, scalar_layout(g), "tvd_advection");
  check_layout(mf, vp_layout(g), "tvd_advection");
  FArray<double, 4> f(scalar_layout(g)), a0(scalar_layout(g));
  FArray<double, 5> da(Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, nb}, Range{1, 3});
  std::copy(a.begin(), a.end(), a0.begin());
  const bool yy = control.yinyang;
  // Flux index nx is the plus face of the last cell. It is normally left to exchange_xpside or the
  // wall rule; an outer Yin-Yang block computes it itself.
  const int ixmax = yy && g.xpside ? nx : nx - 1;
  const int iymax = yy && g.ypside ? ny : ny - 1;

  // Horizontal slopes: differences, or on the Yin-Yang grid both components
  // as gradients, exchanged as a vector between the blocks.
  auto slopes = [&](int dir) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz) {
        if (!yy) {
          for (int iy = 0; iy < (dir == 1 ? ny : ny + 1); ++iy)
            for (int ix = 0; ix < (dir == 1 ? nx + 1 : nx); ++ix)
              da(ix, iy, iz, ib, dir) =
                  dir == 1 ? a(ix, iy, iz, ib) - a(ix - 1, iy, iz, ib) : a(ix, iy, iz, ib) - a(ix, iy - 1, iz, ib);
        } else {
          for (int iy = 0; iy <= ny; ++iy)
            for (int ix = 0; ix <= nx; ++ix) {
              da(ix, iy, iz, ib, 1) = (a(ix, iy, iz, ib) - a(ix - 1, iy, iz, ib)) / g.dx;
              da(ix, iy, iz, ib, 2) = (a(ix, iy, iz, ib) - a(ix, iy - 1, iz, ib)) / (g.sinth(1, ix) * g.dy);
            }
        }
      }
    exchange_sides(da, g, 1, dir);
  };
  auto update = [&](int dir, int di, int dj, int dk) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix)
            a(ix, iy, iz, ib) -= dt *
                                 ((f(ix + di, iy + dj, iz + dk, ib) - f(ix, iy, iz, ib)) -
                                  a0(ix, iy, iz, ib) * (mf(ix + di, iy + dj, iz + dk, ib, dir) - mf(ix, iy, iz, ib, dir))) /
                                 mass(ix, iy, iz, ib);
  };

  if (!control.twod_yz) {
    slopes(1);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix <= ixmax; ++ix) {
            const double m = mf(ix, iy, iz, ib, 1), s = da(ix, iy, iz, ib, 1);
            // Yin-Yang slopes are gradients, so the width turns them back into a difference across
            // the face; the ratio of two slopes needs no such factor.
            const double d = yy ? s * g.dx : s;
            double v = 0;
            // The upwind cell supplies the value and the slope on its far side. Cells 0, 1, 3 with
            // m > 0 at the last face give s = 2 and ratio 0.5; limiter setting 1 returns 0.5 and
            // the face value is 1 + 0.5 * 1 = 1.5. Where m = 0 the limiter is not called.
            if (m > 0)
              v = face_value(a(ix - 1, iy, iz, ib), s, da(ix - 1, iy, iz, ib, 1), 0.5 * d, 1);
            else if (m < 0)
              v = face_value(a(ix, iy, iz, ib), s, da(ix + 1, iy, iz, ib, 1), 0.5 * d, -1);
            f(ix, iy, iz, ib) = v * m;
          }
    exchange_xpside(f, g);
    // Follows the exchange so that the wall flux is what remains in face nx. It is plain upwind,
    // without a limited slope.
    if (permeable_xplus(g))
      for (int ib = 1; ib <= nb; ++ib)
        for (int iz = 0; iz < nz; ++iz)
          for (int iy = 0; iy < ny; ++iy)
            f(nx, iy, iz, ib) = wall_flux(mf(nx, iy, iz, ib, 1), a(nx - 1, iy, iz, ib), a(nx, iy, iz, ib));
    update(1, 1, 0, 0);
    // The y slopes read neighbour cells that have also been changed by the x sweep, so the side
    // ghosts must be renewed first.
    exchange_sides_scalar(a, g);
  }

  if (!control.twod_xz) {
    slopes(2);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy <= iymax; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const double m = mf(ix, iy, iz, ib, 2), s = da(ix, iy, iz, ib, 2);
            // The y gradient was divided by sin(theta) * dy, so both factors are needed to recover
            // the difference.
            const double d = yy ? s * g.sinth(1, ix) * g.dy : s;
            double v = 0;
            if (m > 0)
              v = face_value(a(ix, iy - 1, iz, ib), s, da(ix, iy - 1, iz, ib, 2), 0.5 * d, 1);
            else if (m < 0)
              v = face_value(a(ix, iy, iz, ib), s, da(ix, iy + 1, iz, ib, 2), 0.5 * d, -1);
            f(ix, iy, iz, ib) = v * m;
          }
    exchange_ypside(f, g);
    if (permeable_yplus(g))
      for (int ib = 1; ib <= nb; ++ib)
        for (int iz = 0; iz < nz; ++iz)
          for (int ix = 0; ix < nx; ++ix)
            f(ix, ny, iz, ib) = wall_flux(mf(ix, ny, iz, ib, 2), a(ix, ny - 1, iz, ib), a(ix, ny, iz, ib));
    update(2, 0, 1, 0);
    exchange_sides_scalar(a, g);
  }

  FArray<double, 4> daz(scalar_layout(g));
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz <= nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          daz(ix, iy, iz, ib) = (a(ix, iy, iz, ib) - a(ix, iy, iz - 1, ib)) / (g.dz(1, iz - 1) + g.dz(0, iz));
  // Upward flow through face 0 needs the slope at layer -1, which the loop above does not compute.
  // The slope at nz, needed for downward flow, is computed locally from the ghost layer.
  exchange_zmside(daz, g);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double m = mf(ix, iy, iz, ib, 3), s = daz(ix, iy, iz, ib);
          double v = 0;
          // The slope is per unit length here, so the reach is the half spacing from the upwind
          // centre to the wall: the upper half of layer iz - 1 for upward flow, the lower half of
          // layer iz for downward flow.
          if (m > 0)
            v = face_value(a(ix, iy, iz - 1, ib), s, daz(ix, iy, iz - 1, ib), s * g.dz(1, iz - 1), 1);
          else if (m < 0)
            v = face_value(a(ix, iy, iz, ib), s, daz(ix, iy, iz + 1, ib), s * g.dz(0, iz), -1);
          f(ix, iy, iz, ib) = v * m;
        }
  exchange_zpside(f, g);
  if (permeable_top(g))
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          f(ix, iy, nz, ib) = wall_flux(mf(ix, iy, nz, ib, 3), a(ix, iy, nz - 1, ib), a(ix, iy, nz, ib));
  // No exchange follows this last sweep, so the ghosts of a do not yet reflect it on return.
  update(3, 0, 0, 1);
}

}  // namespace orv
