/*
 * Converts the stress in the boundary cells into a height per column and removes the area mean.
 * The sigma lambda evaluates the stress, while record stores a height and updates the running sum
 * and extremes, whose index 0 is the core-mantle boundary and 1 the surface. The values are then
 * shared along each column before the mean is subtracted; in the reverse order the column sum
 * would add the mean once per process. Under an air layer the surface height comes from
 * free_surface_topography instead.
 */
#include "diagnostics/topography.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/free_surface.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"

namespace orv {

void topography(FView<const double, 5> u, FView<const double, 5> eta, FView<const double, 4> rho,
                FView<const double, 5> c, const geominfo& g, FView<double, 4> topo) {
  if (control.cylindrical) ORV_FAIL(collective, "topography: cylindrical not implemented");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(u, vp_layout(g), "topography");
  check_layout(rho, scalar_layout(g), "topography");
  ORV_CHECK(eta.lbound(1) == -1 && eta.ubound(1) == nx && eta.ubound(5) >= viscostuff.ezz && viscostuff.ezz >= 1, "viscosity field without the ezz slot");
  check_layout(topo, {Range{1, 2}, Range{-1, nx}, Range{-1, ny}, Range{1, nb}}, "topography");
  console::line("  Calculating surface and CMB topography");

  const refstat_t& r = refstat;
  const bool sph = control.spherical;
  double cx, cy, cr;
  // Only cr is used here: it scales the part of the velocity divergence that sigma takes out of
  // the radial strain rate.
  anti_squeeze_divv_coeffs(cx, cy, cr);
  const int ezz = viscostuff.ezz;
  const double d1x = 1 / g.dx, d1y = 1 / g.dy;

  topo.fill(0.0);
  double tsum[2] = {0, 0};
  // The extremes start at opposite limits so that a process without a boundary cell does not
  // affect the reductions.
  double tmin[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  double tmax[2] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};

  // Radial normal stress term of boundary cell iz of column (ix, iy).
  auto sigma = [&](int ix, int iy, int iz, int ib) {
    // dz(0, iz) runs from the lower wall to the cell centre and dz(1, iz) from there to the upper
    // wall; their sum is the distance between the two radial velocities.
    const double d1z = 1 / (g.dz(0, iz) + g.dz(1, iz));
    const double vzp = u(ix, iy, iz + 1, ib, 3), vzm = u(ix, iy, iz, ib, 3);
    const double e = (vzp - vzm) * d1z;
    double divv;
    if (sph) {
      // In a sphere the radial flux grows with the squared radius, so each wall velocity is
      // weighted by (wall radius / centre radius)^2; a wall at 2.2 around a centre at 2.0 gives
      // 1.21.
      const double rrpsq = std::pow(g.rad(0, iz + 1) / g.rad(1, iz), 2);
      const double rrmsq = std::pow(g.rad(0, iz) / g.rad(1, iz), 2);
      divv = ((g.sinth(0, ix + 1) * u(ix + 1, iy, iz, ib, 1) - g.sinth(0, ix) * u(ix, iy, iz, ib, 1)) * d1x +
              (u(ix, iy + 1, iz, ib, 2) - u(ix, iy, iz, ib, 2)) * d1y) /
                 (g.rad(1, iz) * g.sinth(1, ix)) +
             (rrpsq * vzp - rrmsq * vzm) * d1z;
    } else {
      divv = (u(ix + 1, iy, iz, ib, 1) - u(ix, iy, iz, ib, 1)) * d1x +
             (u(ix, iy + 1, iz, ib, 2) - u(ix, iy, iz, ib, 2)) * d1y + e;
    }
    // The result is positive in compression: pressure minus twice the viscosity times the radial
    // strain rate, less its divergence share.
    return u(ix, iy, iz, ib, 4) - 2 * eta(ix, iy, iz, ib, ezz) * (e - cr * divv);
  };
  auto record = [&](int k, int ix, int iy, int ib, double v) {
    topo(k + 1, ix, iy, ib) = v;
    tsum[k] += g.darea(ix, iy) * v;
    tmin[k] = std::min(tmin[k], v);
    tmax[k] = std::max(tmax[k], v);
  };

  if (bcs.air_layer) {
    // The surface is the air-rock interface, already the same on every
    // process of a column; each column enters the area sum once.
    FArray<double, 3> zfs(layer_layout(g));
    free_surface_topography(c, g, zfs.view());
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) topo(2, ix, iy, ib) = zfs(ix, iy, ib);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double v = zfs(ix, iy, ib);
          if (g.top) tsum[1] += g.darea(ix, iy) * v;
          // The extremes need no test for the top process, since meeting the same height several
          // times in a column does not change them.
          tmin[1] = std::min(tmin[1], v);
          tmax[1] = std::max(tmax[1], v);
        }
  } else if (g.top) {
    const int iz = nz - 1;
    // Without a density contrast the factor would divide by zero, so the height is set to 0. It
    // still goes through record, which makes the extremes 0 instead of leaving them at their
    // starting limits. With a contrast, the second term is the weight of the half cell between the
    // centre, where sigma holds, and the wall: dz = 0.01, rho = 2 and drho_surf = 4 lower the
    // height by 0.005.
    const bool contrast = r.drho_surf != 0;
    const double ss = contrast ? r.drho_thermal / r.ra0 / (r.grav0 * r.drho_surf) : 0.0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
          record(1, ix, iy, ib,
                 contrast ? sigma(ix, iy, iz, ib) * ss - g.dz(1, iz) * rho(ix, iy, iz, ib) / r.drho_surf : 0.0);
  }
  if (g.bot) {
    // The stress enters with the opposite sign to the surface, because an outward push on the
    // lower boundary moves it down. The half cell is now the one below the centre, hence dz(0, 0).
    const bool contrast = r.drho_cmb != 0;
    const double sc = contrast ? r.drho_thermal / r.ra0 / (r.grav0 * r.drho_cmb) : 0.0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
          record(0, ix, iy, ib,
                 contrast ? -sigma(ix, iy, 0, ib) * sc - g.dz(0, 0) * rho(ix, iy, 0, ib) / r.drho_cmb : 0.0);
  }

  // Every process of a column gets the surface value of its top process and
  // the core-mantle boundary value of its bottom one (the others hold
  // zeros). Under air the surface is column-wide already and the
  // core-mantle boundary value stays with the bottom process.
  if (!bcs.air_layer) grzsum(topo.data(), static_cast<int>(topo.size()), g);
  grhigh(tmax, 2, g);
  grlow(tmin, 2, g);
  grsum(tsum, 2, g);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix)
        for (int k = 1; k <= 2; ++k) topo(k, ix, iy, ib) -= tsum[k - 1] / g.garea;

  // The mean was subtracted from the unowned cells as well, so they no longer hold 0. They are
  // cleared here, which leaves values only in the columns that entered the area sum.
  if (control.yinyang)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          const bool owned = iy >= 0 && iy < ny && ix >= g.yy_ixmin(iy) && ix <= g.yy_ixmax(iy);
          if (!owned) topo(1, ix, iy, ib) = topo(2, ix, iy, ib) = 0.0;
        }

  // The extremes were taken before the mean was removed; their difference is the same either way.
  if (control.dimensional_units) {
    console::form("(a,es12.5,a)", "      Surface topography peak-peak :", tmax[1] - tmin[1], " m");
    console::form("(a,es12.5,a)", "          CMB topography peak-peak :", tmax[0] - tmin[0], " m");
  } else {
    console::form("(a,es12.5)", "      Surface topography peak-peak :", tmax[1] - tmin[1]);
    console::form("(a,es12.5)", "          CMB topography peak-peak :", tmax[0] - tmin[0]);
  }
}

}  // namespace orv
