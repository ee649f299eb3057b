// Geometry options check: shape flags, blocks, reconciled keys and banner.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "grid_setup_fixture.hpp"
#include "parallel/check_geom.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

// Returns what check_geom prints; its other results are changes to the global grid, bcs and
// control settings, which the tests read afterwards. Settings must therefore be reset and filled
// in before the call.
std::string run_check() {
  testing::internal::CaptureStdout();
  check_geom();
  return testing::internal::GetCapturedStdout();
}

// The output is compared as a whole, so any additional warning for the default settings would fail
// the test.
TEST(CheckGeom, DefaultsGiveThreeDimensionalBox) {
  gridtest::reset();
  const std::string out = run_check();
  EXPECT_EQ(out, "\n ********** Geometry **********\n   Cartesian geometry\n\n");
  EXPECT_TRUE(control.cartesian);
  EXPECT_FALSE(control.spherical || control.yinyang || control.twod_xz || control.twod_yz);
  EXPECT_EQ(grid.nbtot, 1);
  EXPECT_FALSE(grid.anti_squeeze);  // 3-D: off
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_vrc_theta, 1);
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_vrc_r, 0);
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_divvc_zr, 1.0 / 3);
  EXPECT_EQ(grid.domain_depth, 1.0);
}

TEST(CheckGeom, YinYangByName) {
  gridtest::reset();
  writable(grid).shape = "Yin-Yang";
  writable(grid).nxtot = writable(grid).nytot = 16;
  // Both this ratio and nytot = 16 are there to be overridden: the check sets nytot to 3 * 16 = 48
  // and the ratios to pi/2 and 3 pi/2.
  writable(grid).aspect_ratio(1) = 0.3;
  const std::string out = run_check();
  EXPECT_NE(out.find(" ****3D Spherical geometry\n"), std::string::npos);
  EXPECT_NE(out.find("   - Yin-Yang minimum overlap grid\n"), std::string::npos);
  EXPECT_NE(out.find("     - setting nytot=3*nxtot\n"), std::string::npos);
  EXPECT_NE(out.find("     - setting aspect ratios to pi/2 and 3*pi/2\n"), std::string::npos);
  EXPECT_EQ(grid.nytot, 48);
  EXPECT_DOUBLE_EQ(grid.aspect_ratio(1), pi / 2);
  EXPECT_DOUBLE_EQ(grid.aspect_ratio(2), 3 * pi / 2);
  EXPECT_EQ(bcs.x_bc, "yy");
  EXPECT_EQ(bcs.y_bc, "yy");
  EXPECT_EQ(grid.nbtot, 2);
  EXPECT_TRUE(grid.xyplus1 && control.yinyang && control.spherical && grid.yy_minoverlap);
  EXPECT_EQ(grid.theta_position, "equator_centered");
}

// The same ratios, pi by 2 pi, mean a whole sphere with 32 cells in y but a plain slice with one,
// so only the first case switches to the yin-yang grid.
TEST(CheckGeom, SphericalCases) {
  struct Case {
    std::string shape;
    int ny;
    double ar1, ar2;
    bool yinyang;
    bool warning;
    double ar1_after;
    std::string cut;  // the line that names a cut key ("" when nothing is cut)
  };
  const Case cases[] = {
      {"spherical", 32, pi, 2 * pi, true, true, pi / 2, ""},  // whole sphere
      {"spherical", 1, pi, 2 * pi, false, false, pi, ""},       // 2-D x-z slice stays
      {"spherical", 32, 4, 1, false, false, pi,                 // limited to pi
       "\n WARNING: aspect_ratio(1) = 4 is cut to 3.141592653589793 (the colatitude spans at most pi)\n"},
      {"spherical", 1, 6.28, 1, false, false, pi,  // a slice through the poles, not an annulus
       "\n WARNING: aspect_ratio(1) = 6.28 is cut to 3.141592653589793 (the colatitude spans at most pi: with "
       "nytot = 1 this slice reaches from pole to pole; a full annulus is nxtot = 1 with aspect_ratio(2) = "
       "6.283185307179586)\n"},
      {"sphericalshell", 32, 1, 1, false, false, 1, ""},  // trailing characters ignored
  };
  for (const auto& c : cases) {
    gridtest::reset();
    writable(grid).shape = c.shape;
    writable(grid).nytot = c.ny;
    writable(grid).aspect_ratio(1) = c.ar1;
    writable(grid).aspect_ratio(2) = c.ar2;
    const std::string out = run_check();
    EXPECT_EQ(control.yinyang, c.yinyang) << c.shape << " " << c.ar1;
    EXPECT_TRUE(control.spherical);
    EXPECT_EQ(out.find("WARNING: whole sphere so using YIN-YANG grid") != std::string::npos, c.warning);
    EXPECT_DOUBLE_EQ(grid.aspect_ratio(1), c.ar1_after) << c.shape << " " << c.ar1;
    // A case that cuts nothing must not print the cut warning at all.
    if (c.cut.empty())
      EXPECT_EQ(out.find("is cut to"), std::string::npos) << out;
    else
      EXPECT_NE(out.find(c.cut), std::string::npos) << out;
  }
}

TEST(CheckGeom, CylinderAndAnnulus) {
  gridtest::reset();
  writable(grid).shape = "cylindrical";
  // 7 is just above 2 pi, about 6.283, so the angle is cut and the warning names both numbers.
  writable(grid).aspect_ratio(1) = 7;
  writable(grid).nytot = 1;
  const std::string cylinder = run_check();
  EXPECT_NE(cylinder.find("   Cylindrical geometry\n"), std::string::npos);
  EXPECT_NE(cylinder.find(" WARNING: aspect_ratio(1) = 7 is cut to 6.283185307179586 (the angle of a cylinder spans "
                          "at most 2 pi)\n"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(grid.aspect_ratio(1), 2 * pi);
  EXPECT_FALSE(grid.anti_squeeze);  // 2-D x-z but not Cartesian

  gridtest::reset();
  writable(grid).shape = "spherical";
  writable(grid).nxtot = 1;
  writable(grid).nytot = 64;
  // The position and the x boundary rule are set to values the annulus cannot keep, so the checks
  // below show that check_geom replaces them.
  writable(grid).theta_position = "pole";
  writable(bcs).x_bc = "ww";
  const std::string out = run_check();
  EXPECT_NE(out.find("  Spherical annulus geometry with ANTI-SQUEEZE\n"), std::string::npos);
  EXPECT_EQ(grid.theta_position, "equator_centered");
  EXPECT_EQ(bcs.x_bc, "rr");
  EXPECT_DOUBLE_EQ(grid.aspect_ratio(1), 1.0 / 64);
  // With x missing the factor 1.5 goes to phi and the theta divergence term drops to 0; the x-z
  // slice in the next test has it the other way round.
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_vrc_phi, 1.5);
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_divvc_xtheta, 0);
}

TEST(CheckGeom, TwoDimensionalCartesianAndAxisymmetric) {
  gridtest::reset();
  writable(grid).nxtot = 64;
  writable(grid).nytot = 1;
  writable(grid).aspect_ratio(1) = 4;
  EXPECT_NE(run_check().find("  Two-dimensional Cartesian (Xz) geometry with ANTI-SQUEEZE\n"), std::string::npos);
  // The missing direction is made one cell wide, with the cell width of the direction that is
  // resolved: 4 / 64 = 0.0625.
  EXPECT_DOUBLE_EQ(grid.aspect_ratio(2), 4.0 / 64);
  EXPECT_EQ(bcs.y_bc, "rr");
  EXPECT_EQ(grid.theta_position, "pole");
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_vrc_theta, 1.5);
  EXPECT_DOUBLE_EQ(grid.anti_squeeze_divvc_yphi, 0);

  gridtest::reset();
  writable(grid).shape = "axisymmetric";
  // Axisymmetric runs are two-dimensional, so the 8 cells asked for in y are reduced to 1.
  writable(grid).nytot = 8;
  writable(bcs).x_bc = "ww";
  const std::string out = run_check();
  EXPECT_NE(out.find("  Axisymmetric mode - force 2D\n"), std::string::npos);
  EXPECT_EQ(grid.nytot, 1);
  // Only the first letter changes, from w to r; the rule for the other x side is kept.
  EXPECT_EQ(bcs.x_bc, "rw");
  EXPECT_TRUE(control.axisymmetric && control.cartesian && control.twod_xz);
}

// In a dimensional run the depth moves from d_dimensional into domain_depth and d_dimensional
// becomes 1, so the product of the two is still 2890000.
TEST(CheckGeom, DepthScale) {
  gridtest::reset();
  writable(control).dimensional_units = true;
  writable(grid).d_dimensional = 2890000;
  run_check();
  EXPECT_EQ(grid.domain_depth, 2890000.0);
  EXPECT_EQ(grid.d_dimensional, 1.0);
}

TEST(CheckGeom, Errors) {
  gridtest::reset();
  writable(grid).nxtot = writable(grid).nytot = 1;
  EXPECT_ENDS_RUN(check_geom(), "ERROR: nx,ny both 1\n");
  gridtest::reset();
  // Additional characters after a known name are accepted, as with "sphericalshell" above, but a
  // name that stops short, such as this one, is refused.
  writable(grid).shape = "sphere";
  EXPECT_ENDS_RUN(check_geom(), "\nERROR: Unrecognized shape\nshape = 'sphere' is none of 'cartesian', 'cylindrical', "
                                "'axisymmetric', 'spherical', 'yinyang'");
  gridtest::reset();
  writable(grid).shape = "yinyang";
  // The yin-yang grid needs both horizontal directions, so a single y cell ends the run and is not
  // raised to 3 * nxtot.
  writable(grid).nytot = 1;
  EXPECT_ENDS_RUN(check_geom(), "\nERROR: 2D not compatible with yinyang\n");
}

}  // namespace
}  // namespace orv
