#include "conditions/init_vp.hpp"

#include "conditions/sidesbcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {

void init_vp(const FView<double, 5>& u, int nx, int ny, int nz, int nb) {
  u.fill(0.0);
  // A continued run reads the frame's flow here; start-up refuses
  // continuation until the field-file readers exist.
  if (control.total_pressure) {
    const int iz0 = grid.gl.iz0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz) {
        const double p = refstat.pref_adiabat(2 * (iz + iz0) + 1);
        for (int iy = -1; iy <= ny + 1; ++iy)
          for (int ix = -1; ix <= nx + 1; ++ix) u(ix, iy, iz, ib, 4) = p;
      }
  }
  vp_sidesbcs(u, grid.gl);
}

}  // namespace orv
