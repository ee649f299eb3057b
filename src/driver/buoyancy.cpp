/*
 * Turns density into the driving term of the Stokes solve and the hydrostatic pressure that goes
 * with it. Density is averaged onto the walls, scaled, and multiplied by gravity where that is a
 * 3-D field; the level means of the result are then integrated into the static pressure. That mean
 * either stays in the right-hand side, with the pressure field preset once, or is subtracted
 * again. A separate routine overwrites the velocity with an analytic cellular pattern. Sizes and
 * spacings come from the shared grid, which must be set up beforehand.
 */
#include "driver/buoyancy.hpp"

#include <numbers>
#include <cmath>
#include <vector>

#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {

void setup_rhs_pstatic(FView<double, 5> rhs, FView<const double, 4> rho4rhs, FView<const double, 5> grav,
                       FView<double, 1> p_static, FView<double, 5> u, bool first) {
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn, nztot = grid.nztot;
  const geominfo& gl = grid.gl;
  const FArray<double, 2>& dzl = grid.dzl;
  const FArray<double, 2>& dzg = grid.dzg;
  const FView<const double, 4> rho = rho4rhs;
  const bool g3d = refstat.gravity_3d;
  check_layout(rhs, vp_layout(gl), "setup_rhs_pstatic");
  check_layout(rho, scalar_layout(gl), "setup_rhs_pstatic");
  if (g3d) check_layout(grav, vp_layout(gl), "setup_rhs_pstatic");
  check_layout(p_static, {Range{-1, nztot}}, "setup_rhs_pstatic");
  check_layout(u, vp_layout(gl), "setup_rhs_pstatic");
  const double c = refstat.ra0 * refstat.grav0 / refstat.drho_thermal;

  rhs.fill(0.0);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz <= nz; ++iz) {
      // The half cells below and above the wall weigh in by thickness: 0.1 below and 0.3 above
      // with densities 1 and 2 give (0.1 + 0.6) / 0.4 = 1.75.
      const double wb = dzl(1, iz - 1), wa = dzl(0, iz);
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          const double rho_w = (wb * rho(ix, iy, iz - 1, ib) + wa * rho(ix, iy, iz, ib)) / (wb + wa);
          if (!g3d) {
            rhs(ix, iy, iz, ib, 3) = c * rho_w;
          } else {
            rhs(ix, iy, iz, ib, 3) = c * rho_w * grav(ix, iy, iz, ib, 3);
            // The faces at index -1 have only one neighbouring cell; they keep 0.
            if (ix > -1) rhs(ix, iy, iz, ib, 1) = c * 0.5 * (rho(ix - 1, iy, iz, ib) + rho(ix, iy, iz, ib)) * grav(ix, iy, iz, ib, 1);
            if (iy > -1) rhs(ix, iy, iz, ib, 2) = c * 0.5 * (rho(ix, iy - 1, iz, ib) + rho(ix, iy, iz, ib)) * grav(ix, iy, iz, ib, 2);
          }
        }
    }

  // Mean buoyancy of every global wall level.
  std::vector<double> prof(3 * static_cast<std::size_t>(nztot + 1), 0.0);
  gfield_zprof(components(rhs, 3, 3), 1, gl, prof, "mean");
  auto b = [&](int k) { return prof[3 * static_cast<std::size_t>(k)]; };

  // Static pressure, zero on the top wall, integrated downwards from centre
  // to centre over the buoyancy of the wall between them.
  p_static(nztot - 1) = dzg(1, nztot - 1) * b(nztot);
  // The ghost centre mirrors the top one, so that the two average to zero on the wall. With half
  // thicknesses of 0.5, unit buoyancy and nztot = 2, levels -1 to 2 hold 2.5, 1.5, 0.5, -0.5.
  p_static(nztot) = -p_static(nztot - 1);
  for (int k = nztot - 2; k >= -1; --k) p_static(k) = p_static(k + 1) + (dzg(0, k + 1) + dzg(1, k)) * b(k + 1);

  // A preset on later passes would overwrite the pressure already in u. With 3-D gravity and no
  // total pressure neither branch runs, and the mean stays in rhs.
  if (control.total_pressure) {
    if (first) set_pfield_static(u, p_static);
  } else if (!g3d) {
    // Offset from local to global wall levels: with nz = 16, the process at myzc = 1 starts at
    // level 16 of the profile.
    const int kz0 = gl.myzc * nz;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz <= nz; ++iz) {
        const double mean = b(kz0 + iz);
        for (int iy = -1; iy <= ny + 1; ++iy)
          for (int ix = -1; ix <= nx + 1; ++ix) rhs(ix, iy, iz, ib, 3) -= mean;
      }
  }
}

void set_pfield_static(FView<double, 5> u, FView<const double, 1> p_static) {
  check_layout(u, vp_layout(grid.gl), "set_pfield_static");
  check_layout(p_static, {Range{-1, grid.nztot}}, "set_pfield_static");
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const int iz0 = grid.gl.iz0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz) {
      const double p = p_static(iz + iz0);
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) u(ix, iy, iz, ib, 4) = p;
    }
}

void wqnbm_vel(FView<double, 5> u, const WallValues& w) {
  check_layout(u, vp_layout(grid.gl), "wqnbm_vel");
  constexpr double a = 25.330295910584447;
  const double pi = std::numbers::pi;
  const geominfo& gl = grid.gl;
  const int nxtot = grid.nxtot, nytot = grid.nytot, nztot = grid.nztot, nbtot = grid.nbtot;
  const double dx = gl.dx;
  for (int ib = 1; ib <= nbtot; ++ib)
    for (int k = 0; k <= nztot; ++k)
      for (int iy = -1; iy <= nytot + 1; ++iy)
        for (int i = 0; i <= nxtot; ++i) {
          // The x component is sampled on the face at i * dx and the z component half a spacing
          // further on, following the staggered layout.
          const double x = i * dx;
          u(i, iy, k, ib, 1) = a * std::sin(pi * x) * std::cos(pi * gl.z(1, k));
          u(i, iy, k, ib, 2) = 0.0;
          u(i, iy, k, ib, 3) = -a * std::cos(pi * (x + 0.5 * dx)) * std::sin(pi * gl.z(0, k));
        }
  v_sidesbcs(u, gl, w, 5);
}

}  // namespace orv
