// Global grid, finest grid record, level records and the printed summary,
// on one process.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/format.hpp"
#include "grid_setup_fixture.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

using gridtest::build;

// A 2 x 1 x 1 box of 32 x 16 x 16 cells has cubic cells of side 1/16, so both printed cell aspect
// ratios are 1 and area and volume are both 2.
TEST(GlobalGrid, CartesianBoxSummaryAndFinestRecord) {
  gridtest::reset();
  writable(grid).nxtot = 32;
  writable(grid).nytot = 16;
  writable(grid).nztot = 16;
  writable(grid).aspect_ratio(1) = 2;
  const std::string out = build();
  const std::string summary =
      "     Resolution enhancement (factor, equivalent #points, grid spacing):\n"
      "      Surface =     1.0000   16      0.06\n"
      "        CMB   =     1.0000   16      0.06\n"
      "    Cartesian geometry\n"
      "    Max cell aspect ratio  =     1.0000\n"
      "    Min cell aspect ratio  =     1.0000\n";
  EXPECT_EQ(out.substr(0, 40), "\n ********** grid generation *********\n ");
  EXPECT_NE(out.find(summary), std::string::npos) << out;
  // Free-format line: compared by value.
  const auto at = out.find(" Vertical grid spacing:\n     Mean spacing = ");
  ASSERT_NE(at, std::string::npos);
  // The two matched lines are 44 characters long, so this starts at the blank after the equals
  // sign, which stod skips.
  EXPECT_DOUBLE_EQ(std::stod(out.substr(at + 43)), 1.0 / 16);
  EXPECT_DOUBLE_EQ(grid.dx, 2.0 / 32);
  EXPECT_DOUBLE_EQ(grid.garea, 2.0);
  EXPECT_DOUBLE_EQ(grid.gvolume, 2.0);
  // The finest record equals the matching slices of the global grid.
  const geominfo& gl = grid.gl;
  // One process holds the whole grid, so local and global indices coincide, ghost levels -1 and 16
  // included. Index c = 0 holds the walls, c = 1 the points between them.
  for (int k = -1; k <= 16; ++k)
    for (int c = 0; c <= 1; ++c) {
      EXPECT_EQ(gl.z(c, k), grid.zg(c, k));
      EXPECT_EQ(gl.dz(c, k), grid.dzg(c, k));
      EXPECT_EQ(grid.zl(c, k), grid.zg(c, k));
    }
  double area = 0, vol = 0;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 32; ++i) {
      area += gl.darea(i, j);
      for (int k = 0; k < 16; ++k) vol += gl.dvol(i, j, k);
    }
  EXPECT_NEAR(area, grid.garea, 1e-13);
  EXPECT_NEAR(vol, grid.gvolume, 1e-13);
  // Ghost columns beyond the side carry no area or volume.
  EXPECT_EQ(gl.darea(-1, 3), 0.0);
  EXPECT_EQ(gl.dvol(-1, 0, 0), 0.0);
  EXPECT_TRUE(gl.finest_grid);
}

TEST(GlobalGrid, TwoDimensionalAndAxisymmetricWidths) {
  gridtest::reset();
  writable(grid).nxtot = 64;
  writable(grid).nytot = 1;
  writable(grid).nztot = 16;
  writable(grid).aspect_ratio(1) = 4;
  build();
  // With a single cell in y, its width is taken from dx, and the y aspect ratio follows as 4 / 64
  // at unit depth.
  EXPECT_DOUBLE_EQ(grid.dy, grid.dx);
  EXPECT_DOUBLE_EQ(grid.aspect_ratio(2), 4.0 / 64);
  EXPECT_DOUBLE_EQ(grid.gl.dy, grid.gl.dx);

  gridtest::reset();
  writable(grid).shape = "axisymmetric";
  writable(grid).nxtot = 16;
  writable(grid).nztot = 8;
  build();
  // Cell 3 lies between radii 3 dx and 4 dx, so its area per radian is (16 - 9) / 2 = 3.5 times dx
  // squared.
  EXPECT_DOUBLE_EQ(grid.dareag(3, 0), 3.5 * grid.dx * grid.dx);
}

TEST(GlobalGrid, YinYangAreaConvergesToTheSphere) {
  // Each doubling of n must bring the area strictly closer to the sphere. The start value 1 lets
  // the first resolution pass this comparison, leaving it to the 2 % bound.
  double previous = 1;
  for (int n : {8, 16, 32, 64}) {
    gridtest::reset();
    writable(grid).shape = "yinyang";
    writable(grid).nxtot = n;
    writable(grid).nztot = 8;
    const std::string out = build();
    EXPECT_DOUBLE_EQ(grid.theta0, pi / 4);
    EXPECT_DOUBLE_EQ(grid.phi0, -3 * pi / 4);
    const double area = grid.garea / (4 * pi);
    // The shell is one unit thick because reset sets the domain depth to 1.
    const double r_surf = grid.r_cmb + 1, r_cmb = grid.r_cmb;
    const double volume = grid.gvolume / (4 * pi / 3 * (r_surf * r_surf * r_surf - r_cmb * r_cmb * r_cmb));
    EXPECT_NEAR(area, 1, 0.02) << n;
    EXPECT_NEAR(volume, 1, 0.02) << n;
    EXPECT_LT(std::abs(area - 1), previous) << n;
    previous = std::abs(area - 1);
    EXPECT_NE(out.find(fformat("(a,f10.6)", "   Surface area / (4pi) = ", area)), std::string::npos) << out;
    EXPECT_NE(out.find(fformat("(a,f10.6)", "   Global volume / ideal =", volume)), std::string::npos) << out;
    EXPECT_NE(out.find("   YY area correction (tracers) = "), std::string::npos);
    EXPECT_NE(out.find("    Spherical geometry\n"), std::string::npos);
    // The overlap weights are symmetric in both directions.
    const int ny = 3 * n;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < n; ++i) {
        // Mirrored cells are compared exactly, without tolerance, so they must come out identical
        // to the last bit.
        EXPECT_EQ(grid.dareag(i, j), grid.dareag(n - 1 - i, j));
        EXPECT_EQ(grid.dareag(i, j), grid.dareag(i, ny - 1 - j));
      }
  }
}

TEST(GlobalGrid, AirLayerRow) {
  gridtest::reset();
  writable(grid).nxtot = writable(grid).nytot = 8;
  writable(grid).nztot = 20;
  writable(bcs).air_layer = true;
  writable(bcs).air_thickness = 0.1;
  writable(grid).zspacing_mode = "function_tanh";
  writable(grid).dresl_air = 3;
  const std::string out = build();
  EXPECT_NE(out.find("        Top   = "), std::string::npos);
  const auto at = out.find(" Free surface = ");
  // The scan below finds the wall closest to the surface at 1 - 0.1; on a tie the lower one stays.
  ASSERT_NE(at, std::string::npos);
  // The row refers to the wall nearest to height 0.9, whose spacing is refined.
  int kfs = 0;
  for (int k = 1; k < 20; ++k)
    if (std::abs(grid.zg(0, k) - 0.9) < std::abs(grid.zg(0, kfs) - 0.9)) kfs = k;
  const double s = grid.dzg(0, kfs);
  // A uniform grid of 20 layers has half-steps of 0.05 / 2 = 0.025, and dividing by the actual
  // half-step gives the refinement factor. The 26 characters are the label's 16 plus the 10 of the
  // number.
  EXPECT_EQ(out.substr(at, 26), fformat("(a,f10.4,$)", " Free surface = ", (0.05 / 2) / s));
  EXPECT_GT((0.05 / 2) / s, 1.5);
}

TEST(GlobalGrid, TransitionRowsFollowTheRefinedZones) {
  gridtest::reset();
  writable(grid).nxtot = writable(grid).nytot = 8;
  writable(grid).nztot = 40;
  writable(grid).zspacing_mode = "function_tanh";
  writable(control).phase_changes = true;
  writable(phase_change).nphase(1) = 3;  // post-perovskite, 660 and 400 of the first system
  // These are depths, so with unit thickness the second and third transitions lie at heights 0.75
  // and 0.85, where the rows are looked up below.
  writable(phase_change).dp0(1, 1) = 0.9;
  writable(phase_change).dp0(2, 1) = 0.25;
  writable(phase_change).dp0(3, 1) = 0.15;
  writable(grid).dresl_660 = 3;
  writable(grid).dresl_400 = 2;
  const std::string out = build();
  // Rebuilds the expected row from the wall nearest to the given height: the uniform half-step of
  // 40 layers, 0.0125, over the one found there.
  auto factor = [&](const char* label, double height) {
    int k = 0;
    for (int i = 1; i < 40; ++i)
      if (std::abs(grid.zg(0, i) - height) < std::abs(grid.zg(0, k) - height)) k = i;
    return fformat("(a,f10.4,$)", label, (0.025 / 2) / grid.dzg(0, k));
  };
  EXPECT_NE(out.find(factor("        400   = ", 0.85)), std::string::npos) << out;
  EXPECT_NE(out.find(factor("        670   = ", 0.75)), std::string::npos) << out;
  // The rows run downward from the surface, so the shallower transition is printed first.
  EXPECT_LT(out.find("        400   = "), out.find("        670   = "));
}

TEST(GlobalGrid, SphericalPatchErrors) {
  const struct {
    double aspect_ratio;
    const char* theta_position;
    const char* message;
  } cases[] = {
      {pi, "equator_centered", "\nERROR: spherical patch grid extends to the pole\n"},
      {1.0, "pole", "\nERROR: Spherical patch cannot start at the pole\n"},
      {1.0, "north", "\n ERROR: unrecognised theta_position inputnorth           \n"},
  };
  for (const auto& c : cases) {
    gridtest::reset();
    writable(grid).shape = "spherical";
    writable(grid).aspect_ratio(1) = c.aspect_ratio;  // 1 is the built-in default
    writable(grid).theta_position = c.theta_position;
    // check_geom runs outside the death check and has to accept these settings; the error must
    // come from grid_generation.
    testing::internal::CaptureStdout();
    check_geom();
    testing::internal::GetCapturedStdout();
    EXPECT_ENDS_RUN(grid_generation(), c.message);
  }
}

TEST(LevelRecords, CoarseLevelSamplesTheFineGrid) {
  gridtest::reset();
  writable(grid).nxtot = 16;
  writable(grid).nytot = 8;
  writable(grid).nztot = 8;
  // Uneven spacing makes the level checks meaningful: on a uniform grid, recomputed heights could
  // agree with sampled ones.
  writable(grid).zspacing_mode = "Chebyshev";
  build();
  geominfo g;
  // Halves 16 x 8 x 8 to 8 x 4 x 4 on a one-process layout, using the finest record as source, so
  // the grid must be built first.
  coarse_geominfo(8, 4, 4, 1, 1, 1, 1, 1, g, grid.gl);
  EXPECT_FALSE(g.finest_grid);
  EXPECT_DOUBLE_EQ(g.dx, 2 * grid.dx);
  for (int k = 0; k <= 4; ++k) EXPECT_EQ(g.z(0, k), grid.zg(0, 2 * k));      // every second fine wall
  for (int k = 0; k < 4; ++k) EXPECT_EQ(g.z(1, k), grid.zg(0, 2 * k + 1));   // the fine walls in between
  // The ghost points mirror the nearest inner point at the walls: about the top wall here, and
  // about height 0 below, where only the sign changes.
  EXPECT_DOUBLE_EQ(g.z(1, 4), 2 * g.z(0, 4) - g.z(1, 3));
  EXPECT_DOUBLE_EQ(g.z(1, -1), -g.z(1, 0));
  // Coarsening must keep the totals: area and volume of the coarse cells add up to those of the
  // global grid.
  double area = 0, vol = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 8; ++i) {
      area += g.darea(i, j);
      for (int k = 0; k < 4; ++k) vol += g.dvol(i, j, k);
    }
  EXPECT_NEAR(area, grid.garea, 1e-13);
  EXPECT_NEAR(vol, grid.gvolume, 1e-13);
  // The test owns this record; the finest one stays in grid until the next reset.
  deallocate_geominfo(g);
}

}  // namespace
}  // namespace orv
