// Multigrid level hierarchy under mpirun: process counts per level, the
// records of the intermediate layouts, idle duplicates and the table.
// mpi-procs: 1 2 4 8
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "level_grid_fixture.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

int total(const LevelTable& h, int l) { return h.nnxm(l) * h.nnym(l) * h.nnzm(l) * h.nnbm(l); }

TEST(LevelHierarchyMpi, TwoDimensionalBox) {
  build_grid("cartesian", 256, 1, 64);
  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  testing::internal::CaptureStdout();
  setup_multi(false, h);
  const std::string out = testing::internal::GetCapturedStdout();
  const int p = numnodes_global();
  ASSERT_EQ(h.ngrid, 4);
  // Fewer points per process on coarse levels: at most 8, 8, 4 and 1 processes.
  const int bound[5] = {p, 8, 8, 4, 1};
  for (int l = 0; l <= 4; ++l) EXPECT_EQ(total(h, l), std::min(p, bound[l])) << l;
  if (p == 4 && mynode_global() == 0) {
    EXPECT_EQ(out,
              "    Multigrid coarse levels and #cpus:\n"
              "global: 256x   1y  64z   1b; per node:  64x   1y  64z   1b on   4 cpus:  4x  1y  1z  1b\n"
              "global: 128x   1y  32z   1b; per node:  32x   1y  32z   1b on   4 cpus:  4x  1y  1z  1b\n"
              "global:  64x   1y  16z   1b; per node:  16x   1y  16z   1b on   4 cpus:  4x  1y  1z  1b\n"
              "global:  32x   1y   8z   1b; per node:   8x   1y   8z   1b on   4 cpus:  4x  1y  1z  1b\n"
              "global:  16x   1y   4z   1b; per node:  16x   1y   4z   1b on   1 cpus:  1x  1y  1z  1b\n");
  }
  // Only one process works on the coarsest level once the idle duplicates
  // of every level are left out.
  bool works = true;
  for (int l = 0; l <= 4; ++l) works = works && !gm(l, 0).idle;
  int working = works ? 1 : 0;
  gisum(&working, 1, grid.gl);
  EXPECT_EQ(working, 1);
  EXPECT_EQ(gm(4, 0).nnodes, 1);
  EXPECT_EQ(gm(3, 1).allocated, p > 1);
  EXPECT_EQ(gm(4, 2).allocated, p > 1);
  if (p > 1) {
    // Level 3 on level 4's processes and level 4 on level 3's processes.
    EXPECT_EQ(gm(3, 1).nxpn * gm(3, 1).nnx, 32);
    EXPECT_EQ(gm(4, 2).nxpn * gm(4, 2).nnx, 16);
    EXPECT_EQ(gm(4, 2).nnx, h.nnxm(3));
  }
  // Every level's areas and volumes add up to the totals over one copy of its layout.
  for (int l = 0; l <= 4; ++l) {
    const geominfo& g = gm(l, 0);
    double s[2] = {0, 0};
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i) {
        s[0] += g.darea(i, j);
        for (int k = 0; k < g.nzpn; ++k) s[1] += g.dvol(i, j, k);
      }
    grsum(s, 2, g);
    EXPECT_NEAR(s[0], grid.garea, 1e-12) << l;
    EXPECT_NEAR(s[1], grid.gvolume, 1e-12) << l;
  }
  free_level_records(h);
}

TEST(LevelHierarchyMpi, YinYangEightGoesToTwo) {
  build_grid("yinyang", 16, 48, 16);
  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  writable(control).quiet = true;
  setup_multi(false, h);
  const int p = numnodes_global();
  ASSERT_EQ(h.ngrid, 2);
  EXPECT_EQ(total(h, 1), p);
  // A level that would go from 8 processes to 4 gets 2.
  EXPECT_EQ(total(h, 2), p == 8 ? 2 : p);
  free_level_records(h);
}

}  // namespace
}  // namespace orv
