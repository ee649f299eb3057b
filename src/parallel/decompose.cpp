/*
 * Process counts come from halving the cells per process until all processes are used, and a
 * process then finds its place in the resulting layout. fill_nodeno_bcs needs the counts, the
 * local sizes and the rank already stored in its record. Numbers that do not fit together end the
 * run.
 */
#include "parallel/decompose.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/field_sizes.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

void parallel_decompose(int nx, int ny, int nz, int nb, int ncpus, int& ncx, int& ncy, int& ncz, int& ncb) {
  const long long npoints = static_cast<long long>(nx) * ny * nz * nb;
  if (npoints < ncpus)
    ORV_FAIL_EACH(without_newline(free_line("ERROR: More cpus than points !!", ncpus, static_cast<int>(npoints))));
  ncx = ncy = ncz = ncb = 1;
  if (ncpus == 1) return;
  if (ncpus < 1) ORV_FAIL(collective, "ERROR: check #cores is power of 2");

  int nxpc = nx, nypc = ny, nzpc = nz, nbpc = nb;
  int n = 1;
  auto halve = [](int& ext, const char* msg) {
    if (ext % 2 != 0) ORV_FAIL(collective, msg);
    ext /= 2;
  };
  // The longest local side is halved, x before y before z on a tie: 64 x 64 x 32 cells on 8
  // processes become 32 x 64 x 32, 32 x 32 x 32, then 16 x 32 x 32, so ncx, ncy, ncz are 4, 2, 1.
  if (!control.yinyang) {
    while (n < ncpus) {
      if (nxpc >= std::max(nypc, nzpc))
        halve(nxpc, "ERROR: nx not enough powers of 2");
      else if (nypc >= nzpc)
        halve(nypc, "ERROR: ny not enough powers of 2");
      else
        halve(nzpc, "ERROR: nz not enough powers of 2");
      n *= 2;
    }
  } else {
    bool xsplit = false;
    while (n < ncpus) {
      if (nbpc > 1) {
        nbpc /= 2;
        // The joint x-y split happens once and takes a factor of 4, so it needs that much left.
        // With 2 blocks and 16 processes the factors are 2 (blocks), 4 (x and y) and 2 (z).
        n *= 2;
      } else if (!xsplit && ncpus / n > 3) {
        halve(nxpc, "ERROR: nx not enough powers of 2");
        halve(nypc, "ERROR: ny not enough powers of 2");
        xsplit = true;
        n *= 4;
      } else {
        halve(nzpc, "ERROR: nz not enough powers of 2");
        n *= 2;
      }
    }
  }
  if (n != ncpus) ORV_FAIL(collective, "ERROR: check #cores is power of 2");
  ncx = nx / nxpc;
  ncy = ny / nypc;
  ncz = nz / nzpc;
  ncb = nb / nbpc;
  if (static_cast<long long>(ncpus) * nxpc * nypc * nzpc * nbpc != npoints) ORV_FAIL(collective, "ERROR in parallel_decompose");
}

void fill_nodeno_bcs(geominfo& g) {
  bool found = false;
  for (int ib = 0; ib < g.nnb; ++ib)
    for (int iz = 0; iz < g.nnz; ++iz)
      for (int iy = 0; iy < g.nny; ++iy)
        for (int ix = 0; ix < g.nnx; ++ix) {
          // Ranks count x fastest, then y, z and block: position (1, 0, 1, 0) of a 2 x 2 x 2
          // layout is rank 5.
          const int node = ix + g.nnx * (iy + g.nny * (iz + g.nnz * ib));
          g.nodeno(ix, iy, iz, ib) = node;
          if (node == g.me) {
            g.myxc = ix;
            g.myyc = iy;
            g.myzc = iz;
            g.mybc = ib;
            found = true;
          }
        }
  if (!found) ORV_FAIL(local, "ERROR in fill_nodeno_bcs: process rank outside the process layout");
  g.ix0 = g.myxc * g.nxpn;
  g.iy0 = g.myyc * g.nypn;
  g.iz0 = g.myzc * g.nzpn;
  g.ib0 = g.mybc * g.nbpn;
  g.xmside = g.myxc == 0;
  g.xpside = g.myxc == g.nnx - 1;
  g.ymside = g.myyc == 0;
  g.ypside = g.myyc == g.nny - 1;
  g.bot = g.myzc == 0;
  g.top = g.myzc == g.nnz - 1;
}

}  // namespace orv
