// Scalar grid transfers under mpirun: a linear field restricted to every
// coarser level is the same linear field at the coarse points, and a coarse
// linear field prolonged gives each fine cell its parent's value
// (cell-centred) or the linear values between coinciding walls
// (wall-located), whatever the process layout, including the levels that
// gather onto fewer processes; in full and horizontal hierarchies.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <string>

#include "base/farray.hpp"
#include "level_grid_fixture.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "multigrid/scalar_transfer.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

double linear(double x, double y, double z) { return 0.25 + 0.3 * x - 0.2 * y + 0.7 * z; }

// Finest cells per cell of record g in each direction.
struct Scale {
  int x, y, z;
};
Scale scale(const geominfo& g) {
  return {grid.nxtot / (g.nxpn * g.nnx), grid.nytot / (g.nypn * g.nny), grid.nztot / (g.nzpn * g.nnz)};
}

// Value of the linear field at point (i, j, k) of record g, in finest-cell
// units: cell centres horizontally, centres or the wall below vertically.
double at(const geominfo& g, double i, double j, double k, int zlevel) {
  const Scale s = scale(g);
  return linear(s.x * (g.ix0 + i + 0.5), s.y * (g.iy0 + j + 0.5), s.z * (g.iz0 + k + (zlevel != 0 ? 0.5 : 0.0)));
}

void fill(FArray<double, 4>& a, const geominfo& g, int zlevel) {
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn; ++j)
        for (int i = -1; i <= g.nxpn; ++i) a(i, j, k, ib) = at(g, i, j, k, zlevel);
}

struct Case {
  int nx, ny, nz;
  bool horizontal;
  int zlevel;
};

class ScalarTransfer : public testing::TestWithParam<Case> {};

TEST_P(ScalarTransfer, LinearFields) {
  const Case cs = GetParam();
  build_grid("cartesian", cs.nx, cs.ny, cs.nz);
  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  testing::internal::CaptureStdout();
  setup_multi(cs.horizontal, h);
  testing::internal::GetCapturedStdout();
  ASSERT_GE(h.ngrid, 2);
  int gathering = 0;

  for (int lf = 0; lf < h.ngrid; ++lf) {
    const geominfo& gf = gm(lf, 0);
    const geominfo& gc = gm(lf + 1, 0);
    SCOPED_TRACE("levels " + std::to_string(lf) + " to " + std::to_string(lf + 1));
    gathering += gf.nnodes != gc.nnodes;
    if (cs.horizontal) {
      ASSERT_EQ(gf.nzpn * gf.nnz, gc.nzpn * gc.nnz);
    }
    const int nzc = gc.nzpn;

    // Restriction. Wall-located values on the bottom and top walls are
    // boundary values that the ghost rule sets to zero.
    FArray<double, 4> f(scalar_layout(gf)), c(scalar_layout(gc));
    fill(f, gf, cs.zlevel);
    scalar_to_coarse(f.view(), gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn, gf, gm(lf, 1), c.view(), gc.nxpn, gc.nypn, nzc,
                     gc.nbpn, gc, cs.zlevel);
    for (int k = 0; k < nzc; ++k)
      for (int j = 0; j < gc.nypn; ++j)
        for (int i = 0; i < gc.nxpn; ++i) {
          const bool wall = cs.zlevel == 0 && k == 0 && gc.bot;
          ASSERT_NEAR(c(i, j, k, 1), wall ? 0.0 : at(gc, i, j, k, cs.zlevel), 1e-12) << i << " " << j << " " << k;
        }
    if (gc.xmside && cs.zlevel != 0) {
      EXPECT_EQ(c(-1, 0, nzc - 1, 1), c(0, 0, nzc - 1, 1));  // zero gradient at the wall
    }

    // Prolongation of a coarse linear field (its ghosts as a halo exchange
    // would leave them).
    fill(c, gc, cs.zlevel);
    f.fill(-7.0);
    scalar_to_fine(c.view(), gc.nxpn, gc.nypn, nzc, gc.nbpn, gc, f.view(), gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn, gf,
                   gm(lf, 1), cs.zlevel);
    const Scale sf = scale(gf), sc = scale(gc);
    for (int k = 0; k < gf.nzpn; ++k)
      for (int j = 0; j < gf.nypn; ++j)
        for (int i = 0; i < gf.nxpn; ++i) {
          // The parent cell, in finest-cell units; vertically the fine
          // point itself between coinciding walls.
          const int gi = gf.ix0 + i, gj = gf.iy0 + j, gk = gf.iz0 + k;
          const double x = sc.x * (gi * sf.x / sc.x + 0.5), y = sc.y * (gj * sf.y / sc.y + 0.5);
          const double z = cs.zlevel != 0 ? sc.z * (gk * sf.z / sc.z + 0.5) : sf.z * gk;
          const bool wall = cs.zlevel == 0 && gk == 0;
          ASSERT_NEAR(f(i, j, k, 1), wall ? 0.0 : linear(x, y, z), 1e-12) << i << " " << j << " " << k;
        }
  }
  if (numnodes_global() == 4 && cs.ny == 1) {
    EXPECT_GT(gathering, 0);  // some level runs on fewer processes
  }
  free_level_records(h);
}

INSTANTIATE_TEST_SUITE_P(Hierarchies, ScalarTransfer,
                         testing::Values(Case{128, 1, 32, false, 1}, Case{128, 1, 32, false, 0},
                                         Case{128, 1, 32, true, 1}, Case{32, 32, 16, false, 1},
                                         Case{32, 32, 16, false, 0}, Case{32, 32, 16, true, 1}));

}  // namespace
}  // namespace orv
