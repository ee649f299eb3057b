// Vertical spacing modes, the grid-density function and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid_setup_fixture.hpp"
#include "parallel/vertical_grid.hpp"
#include "parallel/vertical_levels.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// Builds the grid from reset settings, so nothing set by an earlier call carries over. It
// overwrites the global grid.
void levels(const std::string& mode, int nz, double depth) {
  gridtest::reset();
  writable(grid).zspacing_mode = mode;
  writable(grid).nztot = nz;
  writable(grid).domain_depth = depth;
  setup_vertical_levels();
}

// In zg(c, k), c = 0 is the lower face of cell k and c = 1 a point inside it. The two dzg values
// of a cell add up to its height, whatever the spacing mode.
TEST(VerticalGrid, EveryModeBuildsAnOrderedGridUpToTheTop) {
  struct Case {
    std::string mode;
    double dresl_surf, dresl_topbot;
  };
  const std::vector<Case> cases = {{"constant", 1, 1},        {"Chebyshev", 1, 1},    {"cubic", 3, 1},
                                   {"function_tanh", 2, 1.5}, {"function_exp", 2, 1}, {"function_exp_x", 1, 3}};
  for (const auto& c : cases) {
    gridtest::reset();
    writable(grid).zspacing_mode = c.mode;
    writable(grid).nztot = 24;
    writable(grid).domain_depth = 2890000.0;
    writable(grid).dresl_surf = c.dresl_surf;
    writable(grid).dresl_topbot = c.dresl_topbot;
    writable(grid).dresl_cmb = 1.5;
    setup_vertical_levels();
    // Exact equality: the end faces must lie on the walls without rounding error, even for a depth
    // of 2890000.
    EXPECT_EQ(grid.zg(0, 0), 0.0) << c.mode;
    EXPECT_EQ(grid.zg(0, 24), 2890000.0) << c.mode;
    EXPECT_EQ(grid.variable_zspacing, c.mode != "constant") << c.mode;
    for (int k = 0; k < 24; ++k) {
      EXPECT_LT(grid.zg(0, k), grid.zg(1, k)) << c.mode << " " << k;
      EXPECT_LT(grid.zg(1, k), grid.zg(0, k + 1)) << c.mode << " " << k;
      EXPECT_DOUBLE_EQ(grid.dzg(0, k) + grid.dzg(1, k), grid.zg(0, k + 1) - grid.zg(0, k));
    }
    // Ghosts mirrored about the bottom and the top walls.
    EXPECT_DOUBLE_EQ(grid.zg(1, -1), -grid.zg(1, 0));
    EXPECT_DOUBLE_EQ(grid.zg(0, -1), -grid.zg(0, 1));
    // Reflection about the top wall: a point at distance d below it has its ghost at depth + d.
    EXPECT_DOUBLE_EQ(grid.zg(1, 24), 2 * 2890000.0 - grid.zg(1, 23));
    EXPECT_EQ(grid.dzg(0, 24), grid.dzg(1, 24));
    // The flattened arrays hold the same values.
    EXPECT_EQ(grid.zg2(2 * 5 + 1), grid.zg(1, 5));
    // The flattened index is 2 * k + c, so entry 14 is dzg(0, 7).
    EXPECT_EQ(grid.dzg2(2 * 7), grid.dzg(0, 7));
  }
}

TEST(VerticalGrid, ConstantAndItsEquivalents) {
  levels("constant", 16, 2.0);
  // Kept as the reference, because the levels() calls below rebuild grid.zg.
  const FArray<double, 2> constant = grid.zg;
  for (int k = 0; k < 16; ++k) {
    EXPECT_DOUBLE_EQ(grid.zg(0, k), k * 2.0 / 16);
    EXPECT_DOUBLE_EQ(grid.zg(1, k), (k + 0.5) * 2.0 / 16);
  }
  for (int k = -1; k <= 16; ++k) {
    // dzg holds half-cell steps: the cell height is 2.0 / 16 = 0.125, so each half is 0.0625,
    // ghost cells included.
    EXPECT_NEAR(grid.dzg(0, k), 1.0 / 16, 1e-15) << k;
    EXPECT_NEAR(grid.dzg(1, k), 1.0 / 16, 1e-15) << k;
  }
  // "cubic" with factor 1 and the tanh function without refinement give the
  // constant grid (the latter to the bisection tolerance).
  levels("cubic", 16, 2.0);
  for (int k = -1; k <= 16; ++k)
    for (int c = 0; c <= 1; ++c) EXPECT_NEAR(grid.zg(c, k), constant(c, k), 1e-14);
  levels("function_tanh", 16, 2.0);
  for (int k = -1; k <= 16; ++k)
    for (int c = 0; c <= 1; ++c) EXPECT_NEAR(grid.zg(c, k), constant(c, k), 2 * 2e-6);
}

TEST(VerticalGrid, RefinementFactors) {
  // Cubic: boundary spacing 1/dresl_surf of the mid-depth spacing.
  gridtest::reset();
  writable(grid).zspacing_mode = "cubic";
  writable(grid).nztot = 64;
  writable(grid).dresl_surf = 4;
  setup_vertical_levels();
  // The tolerance is wide because these steps have a finite size and lie near, not exactly at, the
  // wall and mid-depth. Cell 32 is the first above the middle of 64.
  EXPECT_NEAR(grid.dzg(0, 32) / grid.dzg(0, 0), 4, 0.25);
  EXPECT_NEAR(grid.dzg(0, 32) / grid.dzg(1, 63), 4, 0.25);
  // Function modes: top cells dresl_topbot times smaller than bottom cells.
  gridtest::reset();
  writable(grid).zspacing_mode = "function_exp";
  writable(grid).nztot = 64;
  writable(grid).dresl_topbot = 2;
  setup_vertical_levels();
  // Bottom cell height over top cell height.
  EXPECT_NEAR((grid.zg(0, 1) - grid.zg(0, 0)) / (grid.zg(0, 64) - grid.zg(0, 63)), 2, 0.05);
  // A transition of the first phase system gets its own refined zone.
  gridtest::reset();
  writable(grid).zspacing_mode = "function_tanh";
  writable(grid).nztot = 64;
  writable(control).phase_changes = true;
  writable(phase_change).nphase(1) = 1;
  // The transition is placed 0.25 below the top, so its refined zone is looked for around height
  // 0.75.
  writable(phase_change).dp0(1, 1) = 0.25;
  writable(grid).dresl_660 = 4;
  writable(grid).wresl_660 = 0.05;
  setup_vertical_levels();
  // near collects the thinnest cell around the transition and far the thickest in the lowest
  // quarter. If no cell centre falls within 0.01 of 0.75, near stays at 1e9 and the final check
  // fails.
  double near = 1e9, far = 0;
  for (int k = 0; k < 64; ++k) {
    const double h = grid.zg(0, k + 1) - grid.zg(0, k);
    if (std::abs(grid.zg(1, k) - 0.75) < 0.01) near = std::min(near, h);
    if (k < 16) far = std::max(far, h);
  }
  // A factor of 4 is requested; asking for 3 leaves room for the finite width of the zone.
  EXPECT_LT(near * 3, far);
}

TEST(VerticalGrid, DensityFunctionHelpers) {
  gridtest::reset();
  writable(grid).zspacing_mode = "function_tanh";
  // The end points must be exact, while a value between them is only as good as the bisection,
  // hence the 1e-6 below.
  EXPECT_EQ(z_of_gnorm(0.0), 0.0);
  EXPECT_EQ(z_of_gnorm(1.0), 1.0);
  EXPECT_NEAR(g_of_z(0.3), 0.3, 1e-15);  // no refinement: g(z) = z
  EXPECT_NEAR(z_of_gnorm(0.37), 0.37, 1e-6);
  // expint is the integral of exp(-|t|) from minus infinity to x: exp(x) below zero and 2 -
  // exp(-x) above. Both branches give 1 at zero, so it is continuous there.
  EXPECT_DOUBLE_EQ(expint(-1.0), std::exp(-1.0));
  EXPECT_DOUBLE_EQ(expint(1.0), 2 - std::exp(-1.0));
  EXPECT_DOUBLE_EQ(expint(0.0), 1.0);
}

TEST(VerticalGrid, Errors) {
  // Settings are reset before each case, so that the expected message comes from the one bad value
  // and not from an earlier case.
  gridtest::reset();
  writable(grid).zspacing_mode = "linear";
  EXPECT_ENDS_RUN(setup_vertical_levels(), "^zspacing mode not recognised\n");
  gridtest::reset();
  // An unknown function_ name is refused with a different message from the one for "linear".
  writable(grid).zspacing_mode = "function_sinh";
  EXPECT_ENDS_RUN(setup_vertical_levels(), "^ERROR: unrecognised zspacing_mode\n");
  gridtest::reset();
  writable(grid).zspacing_mode = "cubic";
  // The wall spacing is 1/dresl_surf of the mid-depth spacing, which has no meaning for zero.
  writable(grid).dresl_surf = 0;
  EXPECT_ENDS_RUN(setup_vertical_levels(), "ERROR: dresl_surf must be positive for zspacing_mode cubic");
  gridtest::reset();
  writable(grid).zspacing_mode = "function_tanh";
  writable(grid).wresl_cmb = 0;
  EXPECT_ENDS_RUN(setup_vertical_levels(), "ERROR: wresl_cmb must be positive for zspacing_mode function_tanh");
  gridtest::reset();
  writable(grid).zspacing_mode = "function_exp";
  // The air layer is switched on together with its bad factor, so that dresl_air applies.
  writable(bcs).air_layer = true;
  writable(grid).dresl_air = -2;
  EXPECT_ENDS_RUN(setup_vertical_levels(), "ERROR: dresl_air must be positive");
  // A density spike too sharp to resolve: the bisection gives up with an error.
  gridtest::reset();
  writable(grid).zspacing_mode = "function_tanh";
  writable(control).phase_changes = true;
  writable(phase_change).nphase(1) = 1;
  writable(phase_change).dp0(1, 1) = 0.5;
  // The spike weighs about 1e20 * 1e-12 = 1e8 against about 1 for the rest of the depth. Nearly
  // the whole range of the normalised function, 0.3 included, is thus crossed within about 1e-12
  // of height.
  writable(grid).dresl_660 = 1e20;
  writable(grid).wresl_660 = 1e-12;
  EXPECT_ENDS_RUN(z_of_gnorm(0.3), "ERROR in z_of_gnorm");
}

}  // namespace
}  // namespace orv
