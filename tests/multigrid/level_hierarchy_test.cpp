// Multigrid level hierarchy on one process: level sizes, stops and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_grid_fixture.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

std::vector<int> global_x(const LevelTable& h) {
  std::vector<int> v;
  for (int l = 0; l <= h.ngrid; ++l) v.push_back(h.nxm(l) * h.nnxm(l));
  return v;
}
std::vector<int> global_z(const LevelTable& h) {
  std::vector<int> v;
  for (int l = 0; l <= h.ngrid; ++l) v.push_back(h.nzm(l) * h.nnzm(l));
  return v;
}

TEST(LevelHierarchy, LevelSizesAndTable) {
  build_grid("cartesian", 256, 1, 64);
  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  testing::internal::CaptureStdout();
  setup_multi(false, h);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(h.ngrid, 4);
  EXPECT_EQ(global_x(h), (std::vector<int>{256, 128, 64, 32, 16}));
  EXPECT_EQ(global_z(h), (std::vector<int>{64, 32, 16, 8, 4}));
  for (int l = 0; l <= 4; ++l) {
    EXPECT_EQ(h.nym(l), 1);  // no y extent: never coarsened
    EXPECT_EQ(gm(l, 0).nxpn, h.nxm(l));
    EXPECT_TRUE(gm(l, 0).allocated);
    EXPECT_FALSE(gm(l, 1).allocated);  // one process on every level
    EXPECT_DOUBLE_EQ(gm(l, 0).dx, grid.dx * (1 << l));
  }
  EXPECT_EQ(out,
            "    Multigrid coarse levels and #cpus:\n"
            "global: 256x   1y  64z   1b; per node: 256x   1y  64z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global: 128x   1y  32z   1b; per node: 128x   1y  32z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global:  64x   1y  16z   1b; per node:  64x   1y  16z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global:  32x   1y   8z   1b; per node:  32x   1y   8z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global:  16x   1y   4z   1b; per node:  16x   1y   4z   1b on   1 cpus:  1x  1y  1z  1b\n");
  free_level_records(h);
  EXPECT_FALSE(gm(0, 0).allocated);

  // Horizontal coarsening keeps z; 96 cells stop at 6 with nhmin 4.
  build_grid("cartesian", 96, 1, 16);
  writable(control).quiet = true;
  setup_multi(true, h);
  EXPECT_EQ(global_x(h), (std::vector<int>{96, 48, 24, 12, 6}));
  EXPECT_EQ(global_z(h), (std::vector<int>{16, 16, 16, 16, 16}));
  free_level_records(h);
}

// A hierarchy is built once and kept while the grid, the process layout
// and the direction of coarsening stay; any of them changing rebuilds it.
TEST(LevelHierarchy, BuiltOnceUntilTheGridChanges) {
  writable(control).quiet = true;
  build_grid("cartesian", 64, 1, 32);
  LevelHierarchy h;
  EXPECT_TRUE(ensure_levels(false, h));
  const int comm = h.gm(1, 0).comm_mesh;
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(ensure_levels(false, h));
  EXPECT_EQ(h.builds, 1);
  EXPECT_EQ(h.gm(1, 0).comm_mesh, comm);
  EXPECT_EQ(global_z(h), (std::vector<int>{32, 16, 8, 4}));

  EXPECT_TRUE(ensure_levels(true, h));  // coarsened horizontally only
  EXPECT_EQ(global_z(h), (std::vector<int>{32, 32, 32, 32, 32}));
  build_grid("cartesian", 128, 1, 32);
  EXPECT_TRUE(ensure_levels(true, h));
  EXPECT_EQ(global_x(h), (std::vector<int>{128, 64, 32, 16, 8, 4}));
  writable(multig).nhmin = 8;  // a setting that shapes the levels
  EXPECT_TRUE(ensure_levels(true, h));
  EXPECT_EQ(global_x(h), (std::vector<int>{128, 64, 32, 16, 8}));
  EXPECT_FALSE(ensure_levels(true, h));
  EXPECT_EQ(h.builds, 4);
  free_level_records(h);
  EXPECT_FALSE(h.gm(0, 0).allocated);
  EXPECT_TRUE(ensure_levels(true, h));  // released: built again
}

TEST(LevelHierarchy, Errors) {
  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  build_grid("cartesian", 100, 1, 64);  // 100, 50, 25, then 12 does not halve 25
  EXPECT_ENDS_RUN(setup_multi(false, h), "Multigrid - check nx has enough powers of 2");
  build_grid("cartesian", 64, 64, 6);  // nz below 2*nzmin, even without z coarsening
  EXPECT_ENDS_RUN(setup_multi(true, h), "^Multigrid error: Coarsest level = finest level!\n");
  build_grid("cartesian", 64, 1, 64);
  writable(multig).nppcpu_opt_xnode = 0;
  EXPECT_ENDS_RUN(setup_multi(false, h), "ERROR: nppcpu_opt_xnode must be at least 1");
}

}  // namespace
}  // namespace orv
