#include "energy/magma_conductivity.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"

namespace orv {

void limit_interior_tcond_magma(const FView<double, 5>& tcond, int nx, int ny, int nz, int nb) {
  if (grid.gl.nnz > 1) fatal_stop("limit_interior_tcond_magma not parallelised for >1 core vertically");
  if (nb > 1) fatal_stop("limit_interior_tcond_magma only does single block");
  const double kint = std::min(meltstuff.magma_tcond_max, 1e8);
  const double sigma = 5.670366816083269e-8;
  FArray<double, 1> hm(Range{0, nz});
  for (int iy = -1; iy <= ny; ++iy)
    for (int ix = -1; ix <= nx; ++ix) {
      // Harmonic mean of the shares of the z-faces above each cell.
      hm(nz) = 0;
      for (int iz = nz - 1; iz >= 0; --iz) hm(iz) = hm(iz + 1) + 1 / tcond(ix, iy, iz + 1, 1, 6);
      for (int iz = 0; iz < nz; ++iz) hm(iz) = (nz - iz) / hm(iz);
      const double ts = bcs.tsurf(ix, iy, 1);
      const double fsurf = sigma / bcs.atmosphere_heatloss_factor * (std::pow(ts, 4) - std::pow(bcs.tsurf_eqm, 4));
      const double cap = std::max(fsurf * grid.domain_depth / 30, kint);
      for (int iz = 0; iz < nz; ++iz) {
        double& k6 = tcond(ix, iy, iz, 1, 6);
        if (!(hm(iz) < k6)) continue;
        const double limit = std::min(std::max(hm(iz), kint), cap);
        const double share = std::min(k6, limit);
        tcond(ix, iy, iz, 1, 3) += share - k6;
        k6 = share;
      }
    }
  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy <= ny; ++iy)
      for (int ix = 0; ix <= nx; ++ix) {
        auto k6 = [&](int i, int j, int k) { return tcond(i, j, k, 1, 6); };
        if (!control.twod_yz) {
          const double share = (k6(ix - 1, iy, iz) + k6(ix, iy, iz) + k6(ix - 1, iy, iz + 1) + k6(ix, iy, iz + 1)) / 4;
          tcond(ix, iy, iz, 1, 1) += share - tcond(ix, iy, iz, 1, 4);
          tcond(ix, iy, iz, 1, 4) = share;
        }
        if (!control.twod_xz) {
          const double share = (k6(ix, iy - 1, iz) + k6(ix, iy, iz) + k6(ix, iy - 1, iz + 1) + k6(ix, iy, iz + 1)) / 4;
          tcond(ix, iy, iz, 1, 2) += share - tcond(ix, iy, iz, 1, 5);
          tcond(ix, iy, iz, 1, 5) = share;
        }
      }
}

}  // namespace orv
