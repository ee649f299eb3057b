// Temperature wall rules: a table of top, bottom and side cases on one
// process holding every wall, the collective "iso0flux" bottom, rafts, the
// Yin-Yang cases, the stops, and the benchmark wall-temperature history.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "conditions/temperature_bcs.hpp"
#include "parallel/utilities.hpp"
#include "parallel/yinyang_tables.hpp"
#include "support/death_test_output.hpp"
#include "wall_rules_support.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using namespace walltest;
using testsupport::literal;
using T4 = FArray<double, 4>;

// Checks the temperature ghosts that enforce_tbcs writes for the wall modes, the settings it must
// refuse, and the wall temperatures of clb_topbot. A TCase row changes the reset settings,
// GhostValues runs the rule on a filled field and proves the interior unchanged, and the row's own
// check then works out the expected ghosts from the inner values. Separate tests cover the cases
// that need a special field or geometry: a uniform lowest level, two Yin-Yang blocks and a raft.
// For a fixed wall temperature w the expected ghost is 2w minus the inner value, so that the two
// average to w.
struct TCase {
  const char* name;
  std::function<void()> set;
  // Checks the field after the rule; `in` is the field before it.
  std::function<void(const T4& t, const T4& in, const Shape& s)> check;
};

class TemperatureRule : public ::testing::TestWithParam<TCase> {
 protected:
  // Settings and wall maps outlive a test, so the reset has to come before the row's set function.
  void SetUp() override { reset_state(); }
};

// Every ghost of the x and y walls (top and bottom rows excluded) still holds kGhost.
void expect_sides_untouched(const T4& t, const Shape& s) {
  // Levels -1 and nz are left out because the top and bottom rules write there in the ghost
  // columns too.
  for (int iz = 0; iz < s.nz; ++iz) {
    // Running from -1 to ny takes in the corner ghosts, which a periodic or Yin-Yang side must
    // also leave alone.
    for (int iy = -1; iy <= s.ny; ++iy) {
      EXPECT_EQ(t(-1, iy, iz, 1), kGhost);
      EXPECT_EQ(t(s.nx, iy, iz, 1), kGhost);
    }
    for (int ix = -1; ix <= s.nx; ++ix) {
      EXPECT_EQ(t(ix, -1, iz, 1), kGhost);
      EXPECT_EQ(t(ix, s.ny, iz, 1), kGhost);
    }
  }
}

// Top ghost row against f(inner) for every interior column.
void expect_top(const T4& t, const Shape& s, const std::function<double(int, int, double)>& f) {
  // The inner value passed to f is read after the rule ran. That is sound in GhostValues, which
  // has already shown that the interior did not change.
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix)
      EXPECT_DOUBLE_EQ(t(ix, iy, s.nz, 1), f(ix, iy, t(ix, iy, s.nz - 1, 1))) << ix << "," << iy;
}
// The same scheme one wall down: level -1 is the ghost and level 0 the inner value.
void expect_bottom(const T4& t, const Shape& s, const std::function<double(int, int, double)>& f) {
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix)
      EXPECT_DOUBLE_EQ(t(ix, iy, -1, 1), f(ix, iy, t(ix, iy, 0, 1))) << ix << "," << iy;
}

TEST_P(TemperatureRule, GhostValues) {
  const TCase& c = GetParam();
  c.set();
  Shape s;
  geominfo g = make_record(s);
  T4 t = scalar_field(s);
  // Taken before the rule runs, both for the interior check and for rows that average the original
  // field.
  const T4 in = t;
  enforce_tbcs(t, g, ::testsupport::walls());
  // An ASSERT, so a changed interior ends the test before check derives expectations from altered
  // values.
  for (int iz = 0; iz < s.nz; ++iz)
    for (int iy = 0; iy < s.ny; ++iy)
      for (int ix = 0; ix < s.nx; ++ix) ASSERT_EQ(t(ix, iy, iz, 1), in(ix, iy, iz, 1)) << "interior changed";
  c.check(t, in, s);
}

// Height of the centre of global level iz in the fixture's grid.
double centre_height(int iz, int nz) { return 0.5 * (wall_height(iz, nz) + wall_height(iz + 1, nz)); }

// Gives grid.zg the cell-centre heights that the depth-dependent inflow needs. Just row 1 is
// filled, so code under test that read row 0 would find no height there.
void use_global_zg(const Shape& s) {
  writable(grid).zg.allocate(Range{0, 1}, Range{-1, s.nz});
  for (int k = -1; k <= s.nz; ++k) writable(grid).zg(1, k) = centre_height(k, s.nz);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemperatureRule,
    ::testing::Values(
        TCase{"DefaultsPeriodic",
              [] {
                // The sides are periodic here, so the rule must write the top and bottom and leave
                // the side ghosts to keep their marker.
                writable(bcs).x_bc = writable(bcs).y_bc = "ww";
                writable(bcs).x_periodic = writable(bcs).y_periodic = true;
              },
              [](const T4& t, const T4&, const Shape& s) {
                // The reset top temperature is 300: an inner value of 250 gives a ghost of 350,
                // and the two average to 300.
                expect_top(t, s, [](int, int, double in) { return 600.0 - in; });
                // A bottom wall at 0 makes the ghost the negative of the inner value.
                expect_bottom(t, s, [](int, int, double in) { return -in; });
                expect_sides_untouched(t, s);
              }},
        TCase{"TopIso0fluxIsIsothermal", [] { writable(bcs).topt_mode = "iso0flux"; },
              [](const T4& t, const T4&, const Shape& s) {
                // At the top this mode does not use a mean as it does at the bottom; the wall is
                // held at 300 in each column.
                expect_top(t, s, [](int, int, double in) { return 600.0 - in; });
              }},
        TCase{"UnknownTopIsInsulating",
              [] {
                writable(bcs).topt_mode = "flux";
                // Must be set to 0, since the row ZeroFluxTopNeedsZero expects a stop for the same
                // mode with 300.
                writable(bcs).topt_val = 0.0;
              },
              [](const T4& t, const T4&, const Shape& s) {
                expect_top(t, s, [](int, int, double in) { return in; });
              }},
        TCase{"TopPermeableWritesOuttVal",
              [] {
                writable(bcs).topt_mode = "permeable";
                writable(bcs).outt_val = -2.0;  // no special meaning at the top
              },
              [](const T4& t, const T4&, const Shape& s) {
                // The ghost takes the number itself and is not reflected about it, so the inner
                // value plays no part.
                expect_top(t, s, [](int, int, double) { return -2.0; });
              }},
        TCase{"TidallyLockedAndRadiativeMaps",
              [] {
                writable(bcs).topt_mode = "TidallyLocked";
                ::testsupport::walls().tsurf.allocate(Range{-1, 4}, Range{-1, 3}, Range{1, 1});
                // Gives each interior column its own temperature, so swapped indices show up:
                // column (1, 2) holds 12 and its ghost must be 24 minus the inner value, while (2,
                // 1) holds 21.
                for (int iy = -1; iy <= 3; ++iy)
                  for (int ix = -1; ix <= 4; ++ix) ::testsupport::walls().tsurf(ix, iy, 1) = 10.0 * ix + iy;
              },
              [](const T4& t, const T4&, const Shape& s) {
                expect_top(t, s, [](int ix, int iy, double in) { return 2.0 * (10.0 * ix + iy) - in; });
                // The ghost ring of the map serves the ghost columns.
                EXPECT_DOUBLE_EQ(t(-1, -1, s.nz, 1), 2.0 * (-10.0 - 1.0) - t(-1, -1, s.nz - 1, 1));
              }},
        TCase{"Radiative",
              [] {
                // This mode reads the map tsurfm, where the tidally locked mode reads tsurf.
                writable(bcs).topt_mode = "radiative";
                ::testsupport::walls().tsurfm.allocate(Range{-1, 4}, Range{-1, 3}, Range{1, 1});
                // Swapping ix and iy changes the sign of the offset: column (2, 1) holds 1001 and
                // column (1, 2) holds 999.
                for (int iy = -1; iy <= 3; ++iy)
                  for (int ix = -1; ix <= 4; ++ix) ::testsupport::walls().tsurfm(ix, iy, 1) = 1000.0 + ix - iy;
              },
              [](const T4& t, const T4&, const Shape& s) {
                expect_top(t, s, [](int ix, int iy, double in) { return 2.0 * (1000.0 + ix - iy) - in; });
              }},
        TCase{"SideLettersAndInflow",
              [] {
                writable(bcs).x_bc = "ll";  // minus wall inflow, plus wall 'l' zero gradient
                writable(bcs).y_bc = "pn";
                // An ordinary number is written as it stands; the rows below use -1 and -2, which
                // act as codes at the sides.
                writable(bcs).outt_val = 5.0;
              },
              [](const T4& t, const T4&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int iy = 0; iy < s.ny; ++iy) {
                    EXPECT_EQ(t(-1, iy, iz, 1), 5.0);
                    EXPECT_EQ(t(s.nx, iy, iz, 1), t(s.nx - 1, iy, iz, 1));
                  }
                // The y walls are checked over the x ghosts as well. At the corner (-1, ny) the
                // ghost must equal its neighbour (-1, ny - 1), which is 5.0 from the x wall, so
                // the y copy has to see x ghosts that are already filled.
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int ix = -1; ix <= s.nx; ++ix) {
                    EXPECT_EQ(t(ix, -1, iz, 1), 5.0);
                    EXPECT_EQ(t(ix, s.ny, iz, 1), t(ix, s.ny - 1, iz, 1));
                  }
              }},
        TCase{"InflowZeroGradientCode",
              [] {
                writable(bcs).x_bc = "sp";
                // With -1 the open plus wall copies its inner value, and no ghost becomes -1.
                writable(bcs).outt_val = -1.0;
              },
              [](const T4& t, const T4&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int iy = 0; iy < s.ny; ++iy) {
                    EXPECT_EQ(t(-1, iy, iz, 1), t(0, iy, iz, 1));
                    EXPECT_EQ(t(s.nx, iy, iz, 1), t(s.nx - 1, iy, iz, 1));
                  }
              }},
        TCase{"CooledLithosphereInflow",
              [] {
                writable(bcs).x_bc = "pr";
                // With -2 the inflow temperature follows from the depth below the surface instead
                // of being one number.
                writable(bcs).outt_val = -2.0;
                writable(init).blthick = 0.2;
                // The default Shape must match the one in GhostValues, so that the heights cover
                // the same levels as the field.
                use_global_zg(Shape{});
              },
              [](const T4& t, const T4&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz) {
                  // The argument is depth divided by blthick: a centre at height 0.9 gives (1 -
                  // 0.9) / 0.2 = 0.5. The value does not depend on iy.
                  const double want = erfnr((1.0 - centre_height(iz, s.nz)) / 0.2);
                  for (int iy = 0; iy < s.ny; ++iy) EXPECT_DOUBLE_EQ(t(-1, iy, iz, 1), want);
                }
                // Height 1 is the surface, so the depth is 0. The tolerance leaves room for an
                // erfnr that is not exactly 0 there.
                EXPECT_NEAR(a_outside(7.0, -3.0, 1.0), 0.0, 1e-7);
                // Height 0.5 gives 0.5 / 0.2 = 2.5. The first two arguments do not enter the
                // expected value.
                EXPECT_DOUBLE_EQ(a_outside(7.0, -3.0, 0.5), erfnr(2.5));
              }},
        TCase{"BottomFluxIsInsulating", [] { writable(bcs).bott_mode = "flux"; },
              [](const T4& t, const T4&, const Shape& s) {
                // The row sets no bott_val and so relies on a reset value of 0;
                // FluxBottomNeedsZero expects 1.0 to stop the run.
                expect_bottom(t, s, [](int, int, double in) { return in; });
              }},
        TCase{"BottomExt",
              [] {
                writable(bcs).bott_mode = "ext";
                writable(bcs).outt_val = 0.25;
              },
              [](const T4& t, const T4&, const Shape& s) {
                // The ghost becomes the outside value itself, whatever the inner value is.
                expect_bottom(t, s, [](int, int, double) { return 0.25; });
              }},
        TCase{"PlainPatch",
              [] {
                // Centre of column (1, 1); radius reaches the four neighbours only.
                writable(bcs).bott_mode = "patch";
                writable(bcs).bott_val = 0.6;
                writable(bcs).x_patch = 0.375;
                writable(bcs).y_patch = 0.5;
                // Column centres are 0.25 apart in x and 1/3 in y. The x neighbours give 0.0625 /
                // 0.0676 = 0.92 and lie inside, while the y neighbours give 0.1111 / 0.0676 = 1.64
                // and lie outside.
                writable(bcs).r_patch = 0.26;
              },
              [](const T4& t, const T4&, const Shape& s) {
                expect_bottom(t, s, [](int ix, int iy, double in) {
                  const double dx = (ix + 0.5) * 0.25 - 0.375, dy = (iy + 0.5) / 3.0 - 0.5;
                  const bool inside = (dx * dx + dy * dy) / (0.26 * 0.26) <= 1.0;
                  // Inside, the wall is held at 0.6; outside, the copied value makes it
                  // insulating.
                  return inside ? 2.0 * 0.6 - in : in;
                });
                // These two fixed columns guard against a patch that covers nothing or everything:
                // the centre must be reflected about 0.6, and column 3, two cells away, must be a
                // copy.
                EXPECT_DOUBLE_EQ(t(1, 1, -1, 1), 1.2 - t(1, 1, 0, 1));
                EXPECT_DOUBLE_EQ(t(3, 1, -1, 1), t(3, 1, 0, 1));
              }},
        TCase{"GaussianPatch",
              [] {
                // r_patch = dx / 2: column (1, 1) at q = 0, (2, 1) at q = 4, (2, 2)
                // at q = 4 + (dy/r)^2 > 5.
                writable(bcs).bott_mode = "patchg";
                // The background value. The wall temperature rises from it to 1 at the centre as
                // 0.2 + 0.8 * exp(-q), where q is the squared distance divided by r_patch squared.
                writable(bcs).bott_val = 0.2;
                writable(bcs).x_patch = 0.375;
                writable(bcs).y_patch = 0.5;
                writable(bcs).r_patch = 0.125;
              },
              [](const T4& t, const T4&, const Shape&) {
                EXPECT_DOUBLE_EQ(t(1, 1, -1, 1), 2.0 * 1.0 - t(1, 1, 0, 1));
                // One cell away in x, q = (0.25 / 0.125)^2 = 4, and the wall value is 0.2 + 0.8 *
                // 0.0183 = 0.2147.
                const double f4 = 0.2 + 0.8 * std::exp(-4.0);
                EXPECT_DOUBLE_EQ(t(2, 1, -1, 1), 2.0 * f4 - t(2, 1, 0, 1));
                EXPECT_DOUBLE_EQ(t(0, 1, -1, 1), 2.0 * f4 - t(0, 1, 0, 1));
                // One cell further in y adds (0.3333 / 0.125)^2 = 7.11, so q is about 11.1. That
                // is beyond the patch, and the ghost is a plain copy.
                EXPECT_DOUBLE_EQ(t(2, 2, -1, 1), t(2, 2, 0, 1));
              }},
        TCase{"GaussianPatchOnPermeableBottom",
              [] {
                writable(bcs).bott_mode = "patchg";
                writable(bcs).bott_val = 0.2;
                writable(bcs).x_patch = 0.375;
                writable(bcs).y_patch = 0.5;
                writable(bcs).r_patch = 0.125;
                // The open bottom changes how the profile is applied: the ghost holds the wall
                // value itself, not its reflection about the inner value.
                writable(bcs).bot_permeable = true;
              },
              [](const T4& t, const T4&, const Shape&) {
                EXPECT_DOUBLE_EQ(t(1, 1, -1, 1), 1.0);
                EXPECT_DOUBLE_EQ(t(2, 1, -1, 1), 0.2 + 0.8 * std::exp(-4.0));
              }},
        TCase{"Iso0fluxHoldsTheAreaMean",
              [] { writable(bcs).bott_mode = "iso0flux"; },
              [](const T4& t, const T4& in, const Shape& s) {
                // The lowest level varies, so compare against the area mean.
                double sum = 0.0, area = 0.0;
                for (int iy = 0; iy < s.ny; ++iy)
                  for (int ix = 0; ix < s.nx; ++ix) {
                    // Must repeat the cell areas that make_record sets up, such as 1.16 for column
                    // (1, 2); if those change, this formula has to follow.
                    const double a = 1.0 + 0.1 * ix + 0.03 * iy;
                    // Uses the field from before the rule, so the mean does not depend on anything
                    // the rule wrote.
                    sum += a * in(ix, iy, 0, 1);
                    area += a;
                  }
                const double m = sum / area;
                // Each column is held at the mean m. The area-weighted sum of ghost minus inner is
                // then zero, so heat passes through single columns but the net flux vanishes.
                expect_bottom(t, s, [m](int, int, double inner) { return 2.0 * m - inner; });
              }},
        TCase{"YinYangSidesUntouched",
              [] {
                writable(control).yinyang = writable(control).spherical = true;
                writable(bcs).x_bc = writable(bcs).y_bc = "yy";
              },
              [](const T4& t, const T4&, const Shape& s) { expect_sides_untouched(t, s); }}),
    [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.name); });

TEST(TemperatureRuleIso0flux, UniformLowestLevelKeepsGhostsEqualToInner) {
  reset_state();
  writable(bcs).bott_mode = "iso0flux";
  Shape s;
  geominfo g = make_record(s);
  T4 t = scalar_field(s);
  // Sets the interior columns alone; the ghost columns of level 0 have to get 3.5 from the side
  // rules.
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix) t(ix, iy, 0, 1) = 3.5;
  enforce_tbcs(t, g, ::testsupport::walls());
  // The ghost is 2 * 3.5 minus the inner value, which equals the inner value just when that is
  // 3.5. In the ghost columns this needs the sides filled before the bottom.
  for (int iy = -1; iy <= s.ny; ++iy)
    for (int ix = -1; ix <= s.nx; ++ix) EXPECT_DOUBLE_EQ(t(ix, iy, -1, 1), t(ix, iy, 0, 1));
}

TEST(TemperatureRuleMercury, SecondYinYangBlockSeesTheFirstBlocksLatitude) {
  reset_state();
  writable(control).yinyang = writable(control).spherical = true;
  writable(bcs).x_bc = writable(bcs).y_bc = "yy";
  writable(bcs).topt_mode = "Mercury";
  // Divides the dimensional temperatures: at the equator (150 + 225) / 2 = 187.5, at a pole 150 /
  // 2 = 75.
  writable(refstat).deltat_dimensional = 2.0;
  // A non-zero origin makes the test notice a rule that measures angles from the block's corner.
  writable(grid).theta0 = 0.4;
  writable(grid).phi0 = -1.1;
  Shape s;
  // Must be set before make_record and scalar_field, which take the number of blocks from s.
  s.nb = 2;
  s.dx = 0.3;
  s.dy = 0.45;
  geominfo g = make_record(s);
  T4 t = scalar_field(s);
  enforce_tbcs(t, g, ::testsupport::walls());
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix) {
      // Cell centres, with ix running along theta and iy along phi.
      const double theta = grid.theta0 + (ix + 0.5) * s.dx, phi = grid.phi0 + (iy + 0.5) * s.dy;
      const double ts1 = (150.0 + 225.0 * std::sqrt(std::fabs(std::sin(theta)))) / 2.0;
      EXPECT_DOUBLE_EQ(t(ix, iy, s.nz, 1), 2.0 * ts1 - t(ix, iy, s.nz - 1, 1));
      // The same column of block 2 lies at the point whose block-1 coordinates yintoyang gives.
      double th1, ph1;
      // ph1 is not used afterwards, because the surface temperature depends on theta alone.
      yintoyang(theta, phi, th1, ph1);
      const double ts2 = (150.0 + 225.0 * std::sqrt(std::fabs(std::sin(th1)))) / 2.0;
      // Looser than the check of block 1, because the angle passes through a coordinate change
      // that rounds.
      EXPECT_NEAR(t(ix, iy, s.nz, 2), 2.0 * ts2 - t(ix, iy, s.nz - 1, 2), 1e-9);
    }
}

TEST(TemperatureRuleRafts, BiotConditionUnderTheSquareWrapsAroundTheDomain) {
  reset_state();
  // Periodic sides let the raft continue across x = 0 to the far end of the domain.
  writable(bcs).x_bc = writable(bcs).y_bc = "ww";
  writable(bcs).x_periodic = writable(bcs).y_periodic = true;
  writable(control).cont_rafts = true;
  ::testsupport::walls().rafts.ncont = 1;
  writable(contstuff).cont_biot = 2.0;
  // Square over global columns -1..1 (wraps to column 3) and rows 0..1.
  ::testsupport::walls().rafts.cont_xy(1, 1) = 0.0;
  ::testsupport::walls().rafts.cont_xy(2, 1) = 0.2;
  ::testsupport::walls().rafts.cont_radius(1) = 0.2;
  Shape s;
  geominfo g = make_record(s);
  T4 t = scalar_field(s);
  enforce_tbcs(t, g, ::testsupport::walls());
  // The weight of the gradient term in the raft condition. The 1e-15 is too small to matter at
  // 2.0, but it would keep the quotient finite for a cont_biot of 0.
  const double a = 1.0 / (g.dz(1, s.nz - 1) * (2.0 + 1e-15));
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix) {
      const double in = t(ix, iy, s.nz - 1, 1);
      // With four columns, column -1 of the square is column 3, so the raft covers columns 3, 0
      // and 1 in the first two rows.
      const bool under = (ix == 0 || ix == 1 || ix == 3) && iy <= 1;
      // Solves (ghost + in) / 2 + a * (ghost - in) / 2 = 300 for the ghost. With a = 0 this is the
      // plain fixed wall, 600 - in; with a = 1 the ghost is 300; for a large a it tends to in, an
      // insulating wall.
      const double want = under ? (600.0 - (1.0 - a) * in) / (1.0 + a) : 600.0 - in;
      EXPECT_DOUBLE_EQ(t(ix, iy, s.nz, 1), want) << ix << "," << iy;
    }
  // Ghost columns that show a raft cell across the periodic wrap agree with it.
  EXPECT_DOUBLE_EQ(t(-1, 0, s.nz, 1), (600.0 - (1.0 - a) * t(-1, 0, s.nz - 1, 1)) / (1.0 + a));
}

struct TStop {
  const char* name;
  std::function<void()> set;
  // Plain text without the final newline, which the test adds before it compares.
  std::string message;
  // One block unless a row says otherwise; the raft row needs two to reach its stop.
  int nb = 1;
};

class TemperatureStop : public ::testing::TestWithParam<TStop> {};

TEST_P(TemperatureStop, StopsWithMessage) {
  const TStop& c = GetParam();
  reset_state();
  c.set();
  Shape s;
  // Has to come before make_record, so that the record and the field are built for the same number
  // of blocks.
  s.nb = c.nb;
  geominfo g = make_record(s);
  T4 t = scalar_field(s);
  // literal lets messages with characters such as dots and parentheses match as plain text, not as
  // a pattern.
  EXPECT_ENDS_RUN(enforce_tbcs(t, g, ::testsupport::walls()), literal(c.message + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemperatureStop,
    ::testing::Values(
        TStop{"ZeroFluxTopNeedsZero",
              [] {
                // The counterpart of UnknownTopIsInsulating, where the same mode with 0 is
                // accepted.
                writable(bcs).topt_mode = "flux";
                writable(bcs).topt_val = 300.0;
              },
              "ERROR in top heat flux boundary condition for T: must be 0"},
        TStop{"FluxBottomNeedsZero",
              [] {
                // BottomFluxIsInsulating accepts this mode with the reset value, so it is the 1.0
                // that must cause the stop.
                writable(bcs).bott_mode = "flux";
                writable(bcs).bott_val = 1.0;
              },
              "abcs"},
        TStop{"UnknownBottom", [] { writable(bcs).bott_mode = "hot"; }, " bottom T bc not recognisedhot             "},
        TStop{"RaftsOnTwoBlocks", [] { writable(control).cont_rafts = true; }, "ERROR: cont_rafts tbcs not implemented for nb>1",
              2},
        TStop{"MercuryNeedsSphere", [] { writable(bcs).topt_mode = "Mercury"; },
              "ERROR: topT_mode Mercury needs a spherical grid"}),
    [](const ::testing::TestParamInfo<TStop>& i) { return std::string(i.param.name); });

// Takes one point at the start of the polynomials, one inside and one at 0.14, then times past
// that where the result must stay constant.
TEST(ClbTopbot, PolynomialsThenHeldValues) {
  double top, bot;
  clb_topbot(0.0, top, bot);
  EXPECT_EQ(top, 0.0);
  EXPECT_EQ(bot, 1.0);
  clb_topbot(0.1, top, bot);
  EXPECT_NEAR(top, 0.8937, 1e-12);
  EXPECT_NEAR(bot, 1.5456, 1e-12);
  clb_topbot(0.14, top, bot);
  EXPECT_NEAR(top, 0.9394168, 1e-12);
  EXPECT_NEAR(bot, 1.613312, 1e-12);
  // A NaN compares false with every limit, so it reaches the held values just when the code tests
  // for the polynomial range and treats the rest as held.
  for (double t : {0.15, 7.0, std::numeric_limits<double>::quiet_NaN()}) {
    clb_topbot(t, top, bot);
    // Exact, since the held values are constants. They agree with the results at 0.14 to 1e-12, so
    // the history has no jump where the polynomials end.
    EXPECT_EQ(top, 0.9394168000000004);
    EXPECT_EQ(bot, 1.6133119999999996);
  }
}

}  // namespace
}  // namespace orv
