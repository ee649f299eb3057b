#include "multigrid/scalar_transfer.hpp"

#include <array>

#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_transfer.hpp"

namespace orv {

namespace {

// Ghost update of a level's scalar: zero gradient at every wall for
// cell-centred values (also at permeable sides), the wall-point rule for
// wall-located ones.
void scalar_ghosts(FView<double, 4> a, const geominfo& g, int nx, int ny, int nz, int nb, int zlevel) {
  if (zlevel != 0)
    scalar_sidesbcs(a, g, -1.0);
  else
    w_sidesbcs(a, g);
}

}  // namespace

void scalar_to_coarse_ncpusame(FView<const double, 4> f, int nx, int ny, int nz, int nb, FView<double, 4> c, int nxc,
                               int nyc, int nzc, const geominfo& gc, int zlevel) {
  check_layout(f, scalar_layout(nx, ny, nz, nb), "scalar_to_coarse_ncpusame");
  check_layout(c, scalar_layout(nxc, nyc, nzc, nb), "scalar_to_coarse_ncpusame");
  const int xfac = nx / nxc, yfac = ny / nyc, zfac = nz / nzc;
  for (int ib = 1; ib <= nb; ++ib)
    for (int izc = 0; izc <= nzc - 1; ++izc)
      for (int iyc = 0; iyc <= nyc - 1; ++iyc)
        for (int ixc = 0; ixc <= nxc - 1; ++ixc) {
          const int ix0 = xfac * ixc, iy0 = yfac * iyc, iz0 = zfac * izc;
          const int ix1 = ix0 + xfac - 1, iy1 = iy0 + yfac - 1, iz1 = iz0 + zfac - 1;
          // A direction that is not coarsened counts its one child twice,
          // so the sums stay plain means.
          const double layer0 =
              f(ix0, iy0, iz0, ib) + f(ix1, iy0, iz0, ib) + f(ix0, iy1, iz0, ib) + f(ix1, iy1, iz0, ib);
          if (zlevel != 0) {
            const double layer1 =
                f(ix0, iy0, iz1, ib) + f(ix1, iy0, iz1, ib) + f(ix0, iy1, iz1, ib) + f(ix1, iy1, iz1, ib);
            c(ixc, iyc, izc, ib) = 0.125 * (layer0 + layer1);
          } else {
            c(ixc, iyc, izc, ib) = 0.25 * layer0;  // the fine wall on the coarse wall
          }
        }
  scalar_ghosts(c, gc, nxc, nyc, nzc, nb, zlevel);
}

void scalar_to_coarse(FView<const double, 4> f, int nxf, int nyf, int nzf, int nbf, const geominfo& gf0,
                      const geominfo& gf1, FView<double, 4> c, int nxc, int nyc, int nzc, int nbc, const geominfo& gc,
                      int zlevel) {
  check_layout(f, scalar_layout(nxf, nyf, nzf, nbf), "scalar_to_coarse");
  check_layout(c, scalar_layout(nxc, nyc, nzc, nbc), "scalar_to_coarse");
  if (gf0.nnodes == gc.nnodes) {
    scalar_to_coarse_ncpusame(f, nxf, nyf, nzf, nbf, c, nxc, nyc, nzc, gc, zlevel);
    return;
  }
  // The coarse level runs on fewer processes: gather the fine field of the
  // region each coarse process owns, then restrict it there.
  FArray<double, 4> tmp(scalar_layout(gf1));
  field_to_fewer_cpus(as_components(f), 0, gf0, as_components(tmp.view()), gf1);
  scalar_to_coarse_ncpusame(tmp.view(), gf1.nxpn, gf1.nypn, gf1.nzpn, gf1.nbpn, c, nxc, nyc, nzc, gc, zlevel);
}

void scalar_to_fine_ncpusame(FView<const double, 4> c, int nxc, int nyc, int nzc, int nb, FView<double, 4> f, int nx,
                             int ny, int nz, const geominfo& gf, int zlevel) {
  check_layout(c, scalar_layout(nxc, nyc, nzc, nb), "scalar_to_fine_ncpusame");
  check_layout(f, scalar_layout(nx, ny, nz, nb), "scalar_to_fine_ncpusame");
  // x and y are halved unless they hold one cell (then the factor is 1 and
  // the one child maps onto the one parent all the same).
  const int xfac = nx / nxc, yfac = ny / nyc;
  f.fill(0.0);
  if (zlevel != 0) {
    const int zfac = nz / nzc;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz <= nz - 1; ++iz)
        for (int iy = 0; iy <= ny - 1; ++iy)
          for (int ix = 0; ix <= nx - 1; ++ix) f(ix, iy, iz, ib) = c(ix / xfac, iy / yfac, iz / zfac, ib);
  } else {
    // Walls that coincide with coarse walls take the coarse value; the
    // walls between them the mean of their two neighbours.
    for (int ib = 1; ib <= nb; ++ib) {
      for (int iz = 0; iz <= 2 * (nz / 2); iz += 2)
        for (int iy = 0; iy <= ny - 1; ++iy)
          for (int ix = 0; ix <= nx - 1; ++ix) f(ix, iy, iz, ib) = c(ix / xfac, iy / yfac, iz / 2, ib);
      if (nz > 1)
        for (int iz = 1; iz <= 2 * (nz / 2) - 1; iz += 2)
          for (int iy = 0; iy <= ny - 1; ++iy)
            for (int ix = 0; ix <= nx - 1; ++ix)
              f(ix, iy, iz, ib) = 0.5 * (f(ix, iy, iz - 1, ib) + f(ix, iy, iz + 1, ib));
    }
  }
  scalar_ghosts(f, gf, nx, ny, nz, nb, zlevel);
}

void scalar_to_fine(FView<double, 4> c, int nxc, int nyc, int nzc, int nbc, const geominfo& gc, FView<double, 4> f,
                    int nxf, int nyf, int nzf, int nbf, const geominfo& gf0, const geominfo& gf1, int zlevel) {
  check_layout(c, scalar_layout(nxc, nyc, nzc, nbc), "scalar_to_fine");
  check_layout(f, scalar_layout(nxf, nyf, nzf, nbf), "scalar_to_fine");
  if (gf0.nnodes == gc.nnodes) {
    scalar_to_fine_ncpusame(c, nxc, nyc, nzc, nbc, f, nxf, nyf, nzf, gf0, zlevel);
    return;
  }
  // Prolong on the coarse level's processes, then spread the fine result.
  FArray<double, 4> tmp(scalar_layout(gf1));
  scalar_to_fine_ncpusame(c, nxc, nyc, nzc, nbc, tmp.view(), gf1.nxpn, gf1.nypn, gf1.nzpn, gf1, zlevel);
  field_to_more_cpus(as_components(tmp.view()), 0, gf1, as_components(f), gf0);
}

}  // namespace orv
