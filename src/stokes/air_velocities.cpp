#include "stokes/air_velocities.hpp"

#include <algorithm>
#include <vector>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "stokes/stencils.hpp"

namespace orv {

void fill_air_velocities(FView<double, 5> u, FView<const double, 6> a, const geominfo& g, int nx, int ny, int nz,
                         int nb, bool stencils_stored) {
  if (!bcs.free_surface_duretz) return;
  if (!stencils_stored) ORV_FAIL(collective, "ERROR in fill_air_velocity: stencil not stored");
  check_layout(u, vp_layout(nx, ny, nz, nb), "fill_air_velocities");
  check_layout(a, stencil_layout(nx, ny, nz, nb), "fill_air_velocities");

  // Per column (-1:nx, -1:ny, block, component): first the global index of
  // the column's highest active point (-1 when this process holds none),
  // then the velocity there. The surface of a column may lie on a lower
  // process than its air, or exactly at the top of one process's part, so
  // every process of the column learns from the maximum where it is.
  const int sx = nx + 2, sy = ny + 2;
  const std::size_t n = static_cast<std::size_t>(sx) * sy * nb * 3;
  auto at = [&](int ix, int iy, int ib, int k) {
    return static_cast<std::size_t>((((k - 1) * nb + (ib - 1)) * sy + (iy + 1)) * sx + (ix + 1));
  };
  auto used = [](int k) { return !(k == 1 && control.twod_yz) && !(k == 2 && control.twod_xz); };
  std::vector<double> top(n, -1.0), v(n, 0.0);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
        for (int k = 1; k <= 3; ++k) {
          if (!used(k)) continue;
          for (int iz = nz - 1; iz >= 0; --iz)
            if (a(3, ix, iy, iz, ib, k) != 0.0) {
              top[at(ix, iy, ib, k)] = g.iz0 + iz;
              break;
            }
        }
  grzmax(top.data(), static_cast<int>(n), g);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
        for (int k = 1; k <= 3; ++k) {
          if (!used(k)) continue;
          const int izs = static_cast<int>(top[at(ix, iy, ib, k)]) - g.iz0;
          if (izs >= 0 && izs < nz) v[at(ix, iy, ib, k)] = u(ix, iy, izs, ib, k);
        }
  grzsum(v.data(), static_cast<int>(n), g);

  bool missing = false;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
        for (int k = 1; k <= 3; ++k) {
          if (!used(k)) continue;
          const double t = top[at(ix, iy, ib, k)];
          if (t < 0) {
            missing = true;
            continue;
          }
          const int izs = static_cast<int>(t) - g.iz0;
          if (izs >= nz - 1) continue;  // no air in this process's part
          const double vs = v[at(ix, iy, ib, k)];
          for (int iz = std::max(izs + 1, 0); iz <= nz; ++iz) u(ix, iy, iz, ib, k) = vs;
        }
  // Every process of a column sees the same maximum, so all of them stop.
  glor(&missing, 1, g);
  if (missing) ORV_FAIL(collective, "ERROR in fill_air_velocity: free surface not found");
  exchange_sides(u, g, 1, 9);
}

}  // namespace orv
