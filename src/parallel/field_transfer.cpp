#include "parallel/field_transfer.hpp"

#include <string>

#include "base/console_lines.hpp"
#include "base/farray.hpp"
#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"

namespace orv {

namespace {

// Both fields have the layouts of their records, with the same number of
// components, and both records describe the same global grid.
void check_pair(const char* routine, FView<const double, 5> from, int xyghost, const geominfo& gfrom,
                FView<const double, 5> to, const geominfo& gto) {
  const int nc = from.ubound(5);
  check_layout(from, halo_layout(gfrom, xyghost, nc), routine);
  check_layout(to, halo_layout(gto, xyghost, nc), routine);
  if (gto.nxpn * gto.nnx != gfrom.nxpn * gfrom.nnx || gto.nypn * gto.nny != gfrom.nypn * gfrom.nny ||
      gto.nzpn * gto.nnz != gfrom.nzpn * gfrom.nnz || gto.nbpn * gto.nnb != gfrom.nbpn * gfrom.nnb) {
    console::line(console::each_always, gfrom.nxpn, gfrom.nypn, gfrom.nzpn, gfrom.nbpn, gto.nxpn, gto.nypn, gto.nzpn,
                  gto.nbpn);
    ORV_FAIL(local, std::string("Error in ") + routine);
  }
}

}  // namespace

void field_to_fewer_cpus(FView<const double, 5> from, int xyghost, const geominfo& gfrom, FView<double, 5> to,
                         const geominfo& gto) {
  check_pair("field_to_fewer_cpus", from, xyghost, gfrom, to, gto);
  const int nxf = gfrom.nxpn, nyf = gfrom.nypn, nzf = gfrom.nzpn, nbf = gfrom.nbpn, nc = from.ubound(5);
  const int nxt = gto.nxpn, nyt = gto.nypn, nzt = gto.nzpn, nbt = gto.nbpn;

  // Where the own sub-block sits inside the target sub-block.
  const int x0 = gfrom.ix0 - gto.ix0, y0 = gfrom.iy0 - gto.iy0;
  const int z0 = gfrom.iz0 - gto.iz0, b0 = gfrom.ib0 - gto.ib0;
  if (x0 < 0 || x0 >= nxt || y0 < 0 || y0 >= nyt || z0 < 0 || z0 >= nzt || b0 < 0 || b0 >= nbt) {
    console::line(console::each_always, "ERROR in field_to_fewer_cpus,", x0, y0, z0, b0);
    ORV_FAIL(local, "field_to_fewer_cpus");
  }
  // Every member of the group supplies its own sub-block to the sum; a ghost
  // plane travels only where it is also a ghost plane of the target, so no
  // element is written by two members.
  if (x0 + nxf > nxt || y0 + nyf > nyt || z0 + nzf > nzt || b0 + nbf > nbt) {
    console::line(console::each_always, "ERROR in field_to_fewer_cpus,", x0, y0, z0, b0);
    ORV_FAIL(local, "field_to_fewer_cpus");
  }

  to.fill(0.0);

  const int xm = (x0 == 0) ? -1 : 0, xp = (x0 + nxf == nxt) ? nxf + xyghost : nxf - 1;
  const int ym = (y0 == 0) ? -1 : 0, yp = (y0 + nyf == nyt) ? nyf + xyghost : nyf - 1;
  const int zm = (z0 == 0) ? -1 : 0, zp = (z0 + nzf == nzt) ? nzf : nzf - 1;
  for (int ic = 1; ic <= nc; ++ic)
    for (int ib = 1; ib <= nbf; ++ib)
      for (int iz = zm; iz <= zp; ++iz)
        for (int iy = ym; iy <= yp; ++iy)
          for (int ix = xm; ix <= xp; ++ix) to(x0 + ix, y0 + iy, z0 + iz, b0 + ib, ic) = from(ix, iy, iz, ib, ic);

  drsum(to.data(), static_cast<int>(to.size()), gto);
}

void field_to_more_cpus(FView<double, 5> from, int xyghost, const geominfo& gfrom, FView<double, 5> to,
                        const geominfo& gto) {
  check_pair("field_to_more_cpus", from, xyghost, gfrom, to, gto);
  const int nxf = gfrom.nxpn, nyf = gfrom.nypn, nzf = gfrom.nzpn, nbf = gfrom.nbpn, nc = from.ubound(5);
  const int nxt = gto.nxpn, nyt = gto.nypn, nzt = gto.nzpn, nbt = gto.nbpn;

  // The target sub-block, ghost layers included, must lie inside the source.
  const int dx = gto.ix0 - gfrom.ix0, dy = gto.iy0 - gfrom.iy0;
  const int dz = gto.iz0 - gfrom.iz0, db = gto.ib0 - gfrom.ib0;
  if (dx < 0 || dx + nxt > nxf || dy < 0 || dy + nyt > nyf || dz < 0 || dz + nzt > nzf || db < 0 ||
      db + nbt > nbf) {
    console::line(console::each_always, "ERROR in field_to_more_cpus,", dx, dy, dz, db);
    ORV_FAIL(local, "field_to_more_cpus");
  }

  // Only rank 0 of each duplicate group computed the coarse field.
  if (gfrom.idle_duplicates) rbroadcast_duplicate(from.data(), static_cast<int>(from.size()), gfrom);

  for (int ic = 1; ic <= nc; ++ic)
    for (int ib = 1; ib <= nbt; ++ib)
      for (int iz = -1; iz <= nzt; ++iz)
        for (int iy = -1; iy <= nyt + xyghost; ++iy)
          for (int ix = -1; ix <= nxt + xyghost; ++ix)
            to(ix, iy, iz, ib, ic) = from(ix + dx, iy + dy, iz + dz, ib + db, ic);
}

}  // namespace orv
