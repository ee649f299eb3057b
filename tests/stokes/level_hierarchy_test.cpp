// Multigrid level hierarchy on one process: level sizes, stops and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_grid_fixture.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"
#include "stokes/level_hierarchy.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

// Global cell counts along x, finest level first: cells per process times processes in that
// direction. The loop includes multig.ngrid, which is the index of the coarsest level, so ngrid 4
// gives five entries. The values are those the latest setup_multi left in multig.
std::vector<int> global_x() {
  std::vector<int> v;
  for (int l = 0; l <= multig.ngrid; ++l) v.push_back(multig.nxm(l) * multig.nnxm(l));
  return v;
}
std::vector<int> global_z() {
  std::vector<int> v;
  for (int l = 0; l <= multig.ngrid; ++l) v.push_back(multig.nzm(l) * multig.nnzm(l));
  return v;
}

TEST(LevelHierarchy, LevelSizesAndTable) {
  build_grid("cartesian", 256, 1, 64);
  geominfo_levels gm = make_geominfo_levels();
  testing::internal::CaptureStdout();
  setup_multi(false, gm);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(multig.ngrid, 4);
  EXPECT_EQ(global_x(), (std::vector<int>{256, 128, 64, 32, 16}));
  EXPECT_EQ(global_z(), (std::vector<int>{64, 32, 16, 8, 4}));
  for (int l = 0; l <= 4; ++l) {
    EXPECT_EQ(multig.nym(l), 1);  // no y extent: never coarsened
    EXPECT_EQ(gm(l, 0).nxpn, multig.nxm(l));
    EXPECT_TRUE(gm(l, 0).allocated);
    EXPECT_FALSE(gm(l, 1).allocated);  // one process on every level
    // Spacing doubles per level while the box keeps its length: level 3 has 32 cells of 8 *
    // grid.dx, which is again 256 * grid.dx.
    EXPECT_DOUBLE_EQ(gm(l, 0).dx, grid.dx * (1 << l));
  }
  // The whole table is compared, padding included, so a change of column width fails here too. On
  // one process the global and per-node sizes coincide.
  EXPECT_EQ(out,
            "    Multigrid coarse levels and #cpus:\n"
            "global: 256x   1y  64z   1b; per node: 256x   1y  64z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global: 128x   1y  32z   1b; per node: 128x   1y  32z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global:  64x   1y  16z   1b; per node:  64x   1y  16z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global:  32x   1y   8z   1b; per node:  32x   1y   8z   1b on   1 cpus:  1x  1y  1z  1b\n"
            "global:  16x   1y   4z   1b; per node:  16x   1y   4z   1b on   1 cpus:  1x  1y  1z  1b\n");
  // The same gm serves the second hierarchy below, so its records are released first.
  free_level_records(gm);
  EXPECT_FALSE(gm(0, 0).allocated);

  // Horizontal coarsening keeps z; 96 cells stop at 6 with nhmin 4.
  build_grid("cartesian", 96, 1, 16);
  control.quiet = true;
  setup_multi(true, gm);
  EXPECT_EQ(global_x(), (std::vector<int>{96, 48, 24, 12, 6}));
  EXPECT_EQ(global_z(), (std::vector<int>{16, 16, 16, 16, 16}));
  free_level_records(gm);
}

// The cases after each stop still run, so the stop must happen in a child process; gm is never
// filled here and needs no release.
TEST(LevelHierarchy, Errors) {
  geominfo_levels gm = make_geominfo_levels();
  build_grid("cartesian", 100, 1, 64);  // 100, 50, 25, then 12 does not halve 25
  EXPECT_ENDS_RUN(setup_multi(false, gm), "Multigrid - check nx has enough powers of 2");
  build_grid("cartesian", 64, 64, 6);  // nz below 2*nzmin, even without z coarsening
  // The caret ties this message to the start of the output, unlike the other two patterns.
  EXPECT_ENDS_RUN(setup_multi(true, gm), "^Multigrid error: Coarsest level = finest level!\n");
  build_grid("cartesian", 64, 1, 64);
  // 64 halves evenly in x and z, so neither stop above applies and the zero alone ends the run.
  multig.nppcpu_opt_xnode = 0;
  EXPECT_ENDS_RUN(setup_multi(false, gm), "ERROR: nppcpu_opt_xnode must be at least 1");
}

}  // namespace
}  // namespace orv
