/*
 * Counts tracers per grid cell and folds deposits in ghost cells back into the interior. Counting
 * fills a field from the tracer records, prints its range and then updates the ghost values from
 * neighbours. Folding goes the other way: what was deposited in the ghost layer is added to the
 * adjacent cells, one direction after another. Both work on the local blocks and use the row and
 * column limits of the grid, since on a Yin-Yang grid a row need not span the full width.
 */
#include "tracers/tracer_count.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {

void tracers_per_cell(const TracerStore& ts, FView<double, 4> n, int nx, int ny, int nz, int nb) {
  const double start = dclock();
  const geominfo& g = grid.gl;
  ORV_CHECK(nx == g.nxpn && ny == g.nypn && nz == g.nzpn && nb == g.nbpn,
            "local sizes differ from the finest grid");
  check_layout(n, scalar_layout(g), "tracers_per_cell");
  n.fill(0.0);
  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const TracerCell k = tracer_cell(ts.record(i, ib));
      n(k.ix, k.iy, k.iz, ib) += 1;
    }
  // The range is taken over owned cells and before the halo update, so ghost cells do not enter
  // it.
  double lo = 10000, hi = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          lo = std::min(lo, n(ix, iy, iz, ib));
          hi = std::max(hi, n(ix, iy, iz, ib));
        }
  console::form("(a,i7,a,i7)", "Tracers: #/cell(raw)=", static_cast<long>(std::lround(lo)), " -",
                static_cast<long>(std::lround(hi)));
  scalar_sidesbcs(n, g, -1.0);
  timing_add(timing_t::tra2c, start);
}

void add_ghost_points(FView<double, 4> a, int nx, int ny, int nz, int nb) {
  if (!tracerstuff.ctr_lininterp) return;
  const geominfo& g = grid.gl;
  check_layout(a, scalar_layout(nx, ny, nz, nb), "add_ghost_points");
  for (int ib = 1; ib <= nb; ++ib) {
    // With one process across a periodic direction, ghost nx is the same cell as 0 and ghost -1
    // the same as nx - 1, so the values cross to the opposite side.
    if (bcs.x_periodic && g.nnx == 1) {
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny; ++iy) {
          a(0, iy, iz, ib) += a(nx, iy, iz, ib);
          a(nx - 1, iy, iz, ib) += a(-1, iy, iz, ib);
        }
    } else {
      // Ghost rows and layers are included on purpose. A corner deposit moves in steps, for
      // example (-1,-1,-1) to (0,-1,-1), to (0,0,-1), to (0,0,0); leaving out the ghost rows here
      // would lose it.
      for (int iy = -1; iy <= ny; ++iy) {
        const int ixl = g.yy_ixmin(iy), ixh = g.yy_ixmax(iy);
        if (ixl > ixh) continue;  // a row without owned cells has nothing to fold into
        for (int iz = -1; iz <= nz; ++iz) {
          a(ixl, iy, iz, ib) += a(ixl - 1, iy, iz, ib);
          a(ixh, iy, iz, ib) += a(ixh + 1, iy, iz, ib);
        }
      }
    }
    if (bcs.y_periodic && g.nny == 1) {
      for (int iz = -1; iz <= nz; ++iz)
        for (int ix = -1; ix <= nx; ++ix) {
          a(ix, 0, iz, ib) += a(ix, ny, iz, ib);
          a(ix, ny - 1, iz, ib) += a(ix, -1, iz, ib);
        }
    } else {
      for (int ix = -1; ix <= nx; ++ix) {
        const int iyl = g.yy_iymin(ix), iyh = g.yy_iymax(ix);
        if (iyl > iyh) continue;
        for (int iz = -1; iz <= nz; ++iz) {
          a(ix, iyl, iz, ib) += a(ix, iyl - 1, iz, ib);
          a(ix, iyh, iz, ib) += a(ix, iyh + 1, iz, ib);
        }
      }
    }
    // This comes last, as it picks up what the x and y passes gathered in the ghost layers -1 and
    // nz. The ghost cells themselves are not cleared.
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        a(ix, iy, 0, ib) += a(ix, iy, -1, ib);
        a(ix, iy, nz - 1, ib) += a(ix, iy, nz, ib);
      }
  }
}

}  // namespace orv
