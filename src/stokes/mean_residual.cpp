#include "stokes/mean_residual.hpp"

#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "conditions/mean_flow.hpp"

namespace orv {

void remove_mean_res(FView<double, 5> r, int nx, int ny, int nz, int nb, const geominfo& g) {
  // Volume mean of the continuity residual over the owned cells.
  double s = 0.0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k <= nz - 1; ++k)
      for (int j = 0; j <= ny - 1; ++j)
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) s += g.dvol(i, j, k) * r(i, j, k, ib, 4);
  grsum(&s, 1, g);
  const double divmean = s / g.gvolume;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny + 1; ++j)
        for (int i = -1; i <= nx + 1; ++i) r(i, j, k, ib, 4) -= divmean;
  if (control.yinyang) {
    // The net rotation reads the plus faces of each process's cells, which
    // the restriction computed from a fine plane the fine halo update does
    // not keep between processes: they take their owners' values first.
    exchange_sides(r, g, 1, 5);
    double omega[3];
    calc_netrotation(r, nx, ny, nz, nb, g, false, omega);
    subtract_netrotation(r, nx, ny, nz, nb, g, omega);
  }
}

}  // namespace orv
