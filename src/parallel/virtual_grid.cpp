/*
 * Splits the finest grid among all processes and records the result in the shared grid state.
 * Sizes are validated first, then the process count is compared with what the grid can support,
 * and only then is the decomposition chosen and its tables filled. The report and the per-process
 * counts at the end depend on the sizes found by that step.
 */
#include "parallel/virtual_grid.hpp"

#include <limits>
#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/decompose.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/field_sizes.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"

namespace orv {

void setup_virtual_grid() {
  auto& grid = writable(orv::grid);
  geominfo& gl = grid.gl;
  gl.nnodes = numnodes_global();
  gl.me = mynode_global();
  gl.idle = false;
  gl.comm_mesh = comm_global();
  gl.finest_grid = true;

  if (grid.nxtot < 1 || grid.nytot < 1 || grid.nztot < 1)
    ORV_FAIL(collective, "ERROR: #points in each direction must be >=1 !");
  // Cell counts are 32-bit integers throughout; a total that does not fit
  // would wrap and corrupt every count derived from it.
  const double total = static_cast<double>(grid.nxtot) * grid.nytot * grid.nztot * grid.nbtot;
  if (total > std::numeric_limits<int>::max())
    ORV_FAIL(collective, without_newline(free_line("ERROR: too many grid cells for 32-bit cell counts:", grid.nxtot,
                                         grid.nytot, grid.nztot, grid.nbtot)));
  grid.nctot = grid.nxtot * grid.nytot * grid.nztot * grid.nbtot;

  long long ncpus_max;
  if (control.yinyang)
    ncpus_max = 8LL * factors_of_2(grid.nztot);
  else
    ncpus_max = factors_of_2(grid.nxtot) * factors_of_2(grid.nytot) * factors_of_2(grid.nztot);
  if (multig.matrix_dep_pinterp) ncpus_max /= 2;
  // Halving a count without factors of two would forbid even a one-process run.
  if (ncpus_max < 1) ncpus_max = 1;

  if (gl.nnodes > ncpus_max) {
    gflush();
    ORV_FAIL(collective, without_newline(free_line("ERROR: Too many cpus for grid size: max=", ncpus_max)));
  }

  parallel_decompose(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, gl.nnodes, gl.nnx, gl.nny, gl.nnz, gl.nnb);
  // Integer division drops any remainder, so the cell counts add up to the totals only if each
  // process count divides its direction: 64 cells over 4 processes give 16 each.
  gl.nxpn = grid.nxtot / gl.nnx;
  gl.nypn = grid.nytot / gl.nny;
  gl.nzpn = grid.nztot / gl.nnz;
  gl.nbpn = grid.nbtot / gl.nnb;

  // Storage is allocated once; a repeated call refills the existing tables.
  if (!gl.allocated) allocate_geominfo(gl);
  fill_nodeno_bcs(gl);

  std::string out = free_line("Parallel decomposition - finest grid");
  if (control.yinyang) out += free_line("   yinyang set to b first then xy then z");
  out += fformat("(a,4i6)", "    total nx,ny,nz,nb   : ", grid.nxtot, grid.nytot, grid.nztot, grid.nbtot);
  out += fformat("(a,i5)", "           .....# cores : ", gl.nnodes);
  // On one process these lines would only repeat the totals, so they are left out.
  if (gl.nnodes > 1) {
    out += fformat("(a,4i6)", "    ncores x,y,z,b      : ", gl.nnx, gl.nny, gl.nnz, gl.nnb);
    out += fformat("(a,4i6)", "    nxpn,nypn,nzpn,nbpn : ", gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn);
  }
  out += fformat("(a,i10)", "       TOTAL GRID CELLS : ", grid.nctot);
  console::text(console::always, out);

  // Interior cells only, a share of nctot, so the product fits an int once the total has passed
  // the check above.
  grid.nppnf = gl.nxpn * gl.nypn * gl.nzpn * gl.nbpn;
  grid.nppn2f = ngridpoints(gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn);
  grid.nvppnf = nvppoints(gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn);
}

}  // namespace orv
