/*
 * Builds the grid records of the multigrid levels from the global fine-grid arrays, which must be
 * filled beforehand. The main coarse_geominfo stores the layout, splits communicators from a
 * parent record, then derives spacing, heights, angles, areas and volumes. geom_multi runs it down
 * the hierarchy, each level taking the one before as parent, so the levels must be filled in
 * ascending order.
 */
#include "parallel/level_records.hpp"

#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "parallel/decompose.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"
#include "parallel/vertical_grid.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "state/multig.hpp"

namespace orv {

geominfo_levels make_geominfo_levels() { return geominfo_levels(Range{0, 20}, Range{0, 2}); }

void coarse_geominfo(int nxc, int nyc, int nzc, int nbc, int nnx, int nny, int nnz, int nnb, geominfo& g,
                     const geominfo& gcomm) {
  coarse_geominfo(nxc, nyc, nzc, nbc, nnx, nny, nnz, nnb, g, gcomm, multig.idle_duplicates);
}

void coarse_geominfo(int nxc, int nyc, int nzc, int nbc, int nnx, int nny, int nnz, int nnb, geominfo& g,
                     const geominfo& gcomm, bool idle_duplicates) {
  g.nxpn = nxc;
  g.nypn = nyc;
  g.nzpn = nzc;
  g.nbpn = nbc;
  g.nnx = nnx;
  g.nny = nny;
  g.nnz = nnz;
  g.nnb = nnb;
  g.nnodes = nnx * nny * nnz * nnb;
  // Total cells decide, not the process layout: 64 cells in x match as 32 * 2 or as 16 * 4. The
  // flag is only raised here, never cleared.
  if (nxc * nnx == grid.nxtot && nyc * nny == grid.nytot && nzc * nnz == grid.nztot && nbc * nnb == grid.nbtot)
    g.finest_grid = true;

  // A record that already has arrays keeps them, so a refill relies on unchanged cell counts per
  // process.
  if (!g.allocated) allocate_geominfo(g);

  // Going from 4 processes along x to 2, parent positions 0 and 1 share a comm_duplicate, and each
  // belongs to a different comm_mesh of 2 processes.
  coarse_communicators(gcomm, g);
  g.me = mynode(g.comm_mesh);
  g.idle_duplicates = idle_duplicates;
  g.idle = mynode(g.comm_duplicate) >= 1 && idle_duplicates;

  // Catches process counts that do not divide: from 3 processes to 2 the integer ratio is 1, and
  // the mesh keeps 3 members.
  const int size = numnodes(g.comm_mesh);
  if (size != g.nnodes) {
    console::line(console::each_always, g.nnodes, size, nnx, nny, nnz, nnb);
    ORV_FAIL(local, "nnodes error in coarse_geominfo");
  }

  fill_nodeno_bcs(g);

  // Fine cells per cell of this level in each direction.
  const int fx = grid.nxtot / (nxc * nnx);
  const int fy = grid.nytot / (nyc * nny);
  const int fz = grid.nztot / (nzc * nnz);

  g.dx = fx * grid.dx;
  g.dy = fy * grid.dy;
  // A direction with a single cell in the whole level (a 2-D run) takes
  // the width of the other direction.
  if (nxc * nnx == 1) g.dx = g.dy;
  if (nyc * nny == 1) g.dy = g.dx;

  const auto& zg2 = grid.zg2;
  // zg2 is indexed in half cells, so a cell of this level spans 2 * fz entries. With fz = 2, iz0 =
  // 8 and k = 1 the lower face is entry 36 and the centre entry 38.
  for (int k = 0; k <= nzc; ++k) g.z(0, k) = zg2(2 * fz * (g.iz0 + k));
  for (int k = 0; k <= nzc - 1; ++k) g.z(1, k) = zg2(2 * fz * (g.iz0 + k) + fz);
  // Below the bottom the ghost heights are mirrored about z = 0: a first centre at 0.05 gives
  // -0.05.
  if (g.bot) {
    g.z(1, -1) = -g.z(1, 0);
    g.z(0, -1) = -g.z(0, 1);
  } else {
    g.z(1, -1) = zg2(2 * fz * g.iz0 - fz);
    g.z(0, -1) = zg2(2 * fz * g.iz0 - 2 * fz);
  }
  // The ghost centre is reflected about the top face: face 1.0 and centre 0.95 give 1.05.
  if (g.top)
    g.z(1, nzc) = 2 * g.z(0, nzc) - g.z(1, nzc - 1);
  else
    g.z(1, nzc) = zg2(2 * fz * (g.iz0 + nzc) + fz);
  for (int k = -1; k <= nzc; ++k) {
    g.rad(0, k) = g.z(0, k) + grid.r_cmb;
    g.rad(1, k) = g.z(1, k) + grid.r_cmb;
  }
  g.radmean = grid.r_cmb + grid.domain_depth / 2;
  calc_dz(nzc, g.z, g.dz);
  g.x0 = g.ix0 * g.dx;
  g.y0 = g.iy0 * g.dy;
  g.z0 = g.z(0, 0);

  yy_edgeposition(g);

  if (control.spherical) {
    // Index 0 holds the cell edge and index 1 the centre, with one ghost cell on either side.
    for (int i = -1; i <= nxc; ++i) {
      const double th = grid.theta0 + (g.ix0 + i) * g.dx;
      const double thc = th + g.dx / 2;
      g.sinth(0, i) = std::sin(th);
      g.coth(0, i) = std::cos(th) / std::sin(th);
      g.sinth(1, i) = std::sin(thc);
      g.coth(1, i) = std::cos(thc) / std::sin(thc);
    }
  }

  g.darea.fill(0.0);
  g.dvol.fill(0.0);  // ghost volumes are not used; keep them defined
  for (int j = 0; j < nyc; ++j)
    for (int i = 0; i < nxc; ++i) {
      double a = 0;
      // With fx = 2, ix0 = 4 and i = 1 this sums fine columns 10 and 11.
      for (int jj = fy * (g.iy0 + j); jj <= fy * (g.iy0 + j) + fy - 1; ++jj)
        for (int ii = fx * (g.ix0 + i); ii <= fx * (g.ix0 + i) + fx - 1; ++ii) a += grid.dareag(ii, jj);
      g.darea(i, j) = a;
    }
  g.garea = grid.garea;
  for (int k = 0; k < nzc; ++k) {
    double v = 0;
    for (int kk = fz * (g.iz0 + k); kk <= fz * (g.iz0 + k + 1) - 1; ++kk) v += grid.dvolxg(kk);
    for (int j = 0; j < nyc; ++j)
      for (int i = 0; i < nxc; ++i) g.dvol(i, j, k) = g.darea(i, j) * v;
  }
  g.gvolume = grid.gvolume;

  if (control.yinyang) setup_yinyang_interp(g);
}

void geom_multi(const LevelTable& m, geominfo_levels& gm, bool idle) {
  coarse_geominfo(m.nxm(0), m.nym(0), m.nzm(0), m.nbm(0), m.nnxm(0), m.nnym(0), m.nnzm(0), m.nnbm(0), gm(0, 0),
                  grid.gl, idle);
  for (int l = 0; l < m.ngrid; ++l) {
    const int c = l + 1;
    coarse_geominfo(m.nxm(c), m.nym(c), m.nzm(c), m.nbm(c), m.nnxm(c), m.nnym(c), m.nnzm(c), m.nnbm(c), gm(c, 0),
                    gm(l, 0), idle);
    // A change in process count needs both levels on each other's layout, so that data can be
    // redistributed without changing resolution.
    if (gm(l, 0).nnodes != gm(c, 0).nnodes) {
      // Total cells stay fixed: 16 cells on 4 processes become 32 on 2.
      coarse_geominfo(m.nxm(l) * m.nnxm(l) / m.nnxm(c), m.nym(l) * m.nnym(l) / m.nnym(c),
                      m.nzm(l) * m.nnzm(l) / m.nnzm(c), m.nbm(l) * m.nnbm(l) / m.nnbm(c), m.nnxm(c), m.nnym(c),
                      m.nnzm(c), m.nnbm(c), gm(l, 1), gm(l, 0), idle);
      // The reverse case: 16 cells on 2 processes become 8 on 4. The parent gm(l, 0) already has
      // this layout, so the split creates no duplicates.
      coarse_geominfo(m.nxm(c) * m.nnxm(c) / m.nnxm(l), m.nym(c) * m.nnym(c) / m.nnym(l),
                      m.nzm(c) * m.nnzm(c) / m.nnzm(l), m.nbm(c) * m.nnbm(c) / m.nnbm(l), m.nnxm(l), m.nnym(l),
                      m.nnzm(l), m.nnbm(l), gm(c, 2), gm(l, 0), idle);
    }
  }
}

// No level record can be filled after this, since coarse_geominfo reads these arrays.
void deallocate_geom() {
  // The grid's owner releases its arrays when the run ends.
  auto& grid = writable(orv::grid);
  deallocate_geominfo(grid.gl);
  grid.zg.deallocate();
  grid.dzg.deallocate();
  grid.zg2.deallocate();
  grid.dzg2.deallocate();
  grid.zl.deallocate();
  grid.dzl.deallocate();
  grid.dareag.deallocate();
  grid.dvolxg.deallocate();
  grid.sinthg.deallocate();
  grid.cotg.deallocate();
  grid.sinthg2.deallocate();
  grid.cotg2.deallocate();
}

}  // namespace orv
