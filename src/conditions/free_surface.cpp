#include "conditions/free_surface.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "base/console_lines.hpp"

namespace orv {

void free_surface_topography(FView<const double, 5> c, const geominfo& g, FView<double, 3> zfs) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(c, multi_layout(g, comppars.ncompfields), "free_surface_topography");
  check_layout(zfs, layer_layout(g), "free_surface_topography");
  const FView<const double, 4> air = component(c, comppars.c_air);
  const bool lininterp = tracerstuff.ctr_lininterp;
  constexpr double none = std::numeric_limits<double>::lowest();

  // Per column, reduced by maximum over the processes of the column: the
  // topmost crossing this process holds, the air fraction of the ghost cell
  // above the top of the domain and minus that of the lowest cell of the
  // domain (each from the one process that holds it; `none` elsewhere).
  const std::size_t ncol = zfs.size();
  std::vector<double> col(3 * ncol, none);
  // The pair (cell iz-1, cell iz) belongs to the process holding cell iz;
  // at the bottom of the domain the ghost below is not a cell.
  const int lowest = g.bot ? 1 : 0;
  std::size_t k = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix, ++k) {
        auto a = [&](int iz) { return air(ix, iy, iz, ib); };
        if (g.top) col[ncol + k] = a(nz);
        if (g.bot) col[2 * ncol + k] = -a(0);
        for (int r = nz - 1; r >= lowest; --r) {
          if (!(a(r) > 0.5 && a(r - 1) < 0.5)) continue;
          const int s = r - 1;
          const double v = a(r), u = a(s);
          if (lininterp)
            col[k] = g.z(1, s) + (g.dz(0, r) + g.dz(1, s)) * 0.5 * (std::sqrt(2 * (1 - v)) + 1 - std::sqrt(2 * u));
          else
            col[k] = g.z(0, r) + (g.dz(0, r) + g.dz(1, r)) * (1 - v);  // the air-free part is rock
          break;
        }
      }
  grzmax(col.data(), static_cast<int>(col.size()), g);

  // A column without air above rock: the process at the top of the column
  // reports it and takes every process down.
  k = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix, ++k) {
        zfs(ix, iy, ib) = col[k];
        if (col[k] != none || !g.top) continue;
        const bool air_on_rock = col[ncol + k] > 0.5 && -col[2 * ncol + k] < 0.5;
        if (g.nnz == 1 && !air_on_rock) ORV_FAIL(local, "ERROR in free_surface_topography: surface not found");
        std::vector<double> fractions;
        for (int iz = -1; iz <= nz; ++iz) fractions.push_back(air(ix, iy, iz, ib));
        console::line(console::each_always, "ERROR: free surface not found", ix, iy, fractions);
        console::flush(console::each_always);
        ORV_FAIL_PRINTED(local);
      }

  // Every column is held by all processes of its column: count it once.
  double zsum = 0;
  if (g.top)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) zsum += zfs(ix, iy, ib) * g.darea(ix, iy);
  grsum(&zsum, 1, g);
  const double mean = zsum / g.garea;
  const double nominal = grid.domain_depth - bcs.air_thickness;
  if (control.dimensional_units)
    console::form("(a,f8.2,a,f7.2,a)", " Free surface: Mean z = ", mean / 1000,
                  " km ; Correction for mass conservation = ", (nominal - mean) / 1000, " km");
  else
    console::form("(a,f7.4,a,f7.4)", " Free surface: Mean z = ", mean, "; Correction for mass conservation = ",
                  nominal - mean);
  for (std::size_t i = 0; i < zfs.size(); ++i) zfs.flat(i) -= mean - nominal;
}

void flag_vacuum_cells(FView<const double, 3> zsurface, const geominfo& g, FView<double, 4> vacuum) {
  check_layout(zsurface, layer_layout(g), "flag_vacuum_cells");
  check_layout(vacuum, scalar_layout(g), "flag_vacuum_cells");
  vacuum.fill(0.0);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
          if (g.z(1, iz) > zsurface(ix, iy, ib)) vacuum(ix, iy, iz, ib) = 1.0;
}

}  // namespace orv
