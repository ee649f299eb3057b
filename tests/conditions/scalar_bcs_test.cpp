// Wall rules of advected scalars, pressure, the Poisson auxiliary field and
// the potential field (a table of letter and flag cases), the mean surface
// pressure and the tensor placeholder.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conditions/scalar_bcs.hpp"
#include "support/death_test_output.hpp"
#include "wall_rules_support.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using namespace walltest;
using testsupport::literal;

// Checks the ghost values that four wall rules write around a small box, then the removal of the
// mean surface pressure and the stop for tensors. A table row changes the settings, its Rule
// selects the function and the array it works on, and one Want per wall says what expect_ghost
// should find there. The settings are shared globals, so each test calls reset_state before it
// makes its own changes, builds the geometry record and fills the arrays. The marker kGhost shows
// whether a rule wrote to a wall.
enum class Rule { abcs, pbcs, wbcs, gbcs };

// Expected ghost of one wall: a copy of the inner value, zero, a value, or untouched.
struct Want {
  enum Kind { copy, zero, value, keep } kind = copy;
  // Read for the kind value alone; the other kinds leave it at 0.
  double v = 0.0;
};
// Naming just the kind leaves v at 0. kKeep relies on the arrays being filled with kGhost in their
// ghosts before the rule runs.
constexpr Want kCopy{Want::copy}, kZero{Want::zero}, kKeep{Want::keep};
constexpr Want val(double v) { return Want{Want::value, v}; }

// Rows are filled by position, and the six walls share one type, so two swapped entries would
// compile and test the wrong wall.
struct SCase {
  // Becomes part of the gtest name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  Rule rule;
  // Runs between reset_state and make_record, so a row states just its differences from the reset
  // settings.
  std::function<void()> set;
  // With 0.5 an open wall expects that number as its ghost; with -1.0 the rows expect an open wall
  // to copy the inner value instead.
  double outside_val;  // enforce_abcs only
  Want xm, xp, ym, yp, top, bot;
};

class ScalarRule : public ::testing::TestWithParam<SCase> {};

// The comparisons are exact because the rules checked here copy or assign a number and do no
// arithmetic that could round.
void expect_ghost(double ghost, double inner, const Want& w, const char* where) {
  switch (w.kind) {
    case Want::copy:
      EXPECT_EQ(ghost, inner) << where;
      break;
    case Want::zero:
      EXPECT_EQ(ghost, 0.0) << where;
      break;
    case Want::value:
      EXPECT_EQ(ghost, w.v) << where;
      break;
    case Want::keep:
      EXPECT_EQ(ghost, kGhost) << where;
      break;
  }
}

TEST_P(ScalarRule, GhostValues) {
  const SCase& c = GetParam();
  // Without this reset, the letters and flags of the previous row would leak into this one.
  reset_state();
  c.set();
  Shape s;
  geominfo g = make_record(s);
  const int nx = s.nx, ny = s.ny, nz = s.nz;
  // One 4-index view per rule: the pressure is component 4 of a
  // velocity-pressure array and runs one further in x and y.
  FArray<double, 4> a = scalar_field(s);
  FArray<double, 5> u = vp_field(s);
  FView<double, 4> f;
  // Both arrays exist for each row, but one rule runs on one of them; f then gives the checks
  // below a common way to index the result.
  switch (c.rule) {
    case Rule::abcs:
      enforce_abcs(a, g, c.outside_val);
      f = a.view();
      break;
    case Rule::pbcs:
      enforce_pbcs(u, g, 4);
      // The view starts at the lowest corner of component 4, and its ranges must equal the extents
      // of u. With x ending at nx instead of nx + 1 the strides would be too short, and rows after
      // the first would be read from the wrong place.
      f = FView<double, 4>(&u(-1, -1, -1, 1, 4), Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, 1});
      break;
    case Rule::wbcs:
      enforce_wbcs(a, g);
      f = a.view();
      break;
    case Rule::gbcs:
      enforce_gbcs(a, g);
      f = a.view();
      break;
  }
  // Side ghosts of the interior levels, top and bottom ghosts of the interior columns.
  // The bottom rule of the auxiliary field also writes level 0 (the wall face).
  for (int iz = c.rule == Rule::wbcs ? 1 : 0; iz < nz; ++iz) {
    // Corner ghosts are left out, since iy and ix stay within the interior columns.
    for (int iy = 0; iy < ny; ++iy) {
      expect_ghost(f(-1, iy, iz, 1), f(0, iy, iz, 1), c.xm, "x minus");
      expect_ghost(f(nx, iy, iz, 1), f(nx - 1, iy, iz, 1), c.xp, "x plus");
    }
    for (int ix = 0; ix < nx; ++ix) {
      expect_ghost(f(ix, -1, iz, 1), f(ix, 0, iz, 1), c.ym, "y minus");
      expect_ghost(f(ix, ny, iz, 1), f(ix, ny - 1, iz, 1), c.yp, "y plus");
    }
  }
  // The return at the end of this branch keeps these rows out of the shared top and bottom check,
  // so their vertical expectations are set here and not by their top and bot entries.
  if (c.rule == Rule::wbcs) {
    // Levels nz and 0 are the wall faces of the auxiliary field.
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        EXPECT_EQ(f(ix, iy, nz, 1), 0.0);
        // An open bottom keeps a free value on the wall face and copies it down to level -1. The
        // second check shows that the face was not zeroed, which the first check alone would let
        // through.
        if (bcs.bot_permeable) {
          EXPECT_EQ(f(ix, iy, -1, 1), f(ix, iy, 0, 1));
          EXPECT_NE(f(ix, iy, 0, 1), 0.0);
        } else {
          // A closed bottom holds zero on the face at level 0, and level -1 mirrors level 1 across
          // it.
          EXPECT_EQ(f(ix, iy, 0, 1), 0.0);
          EXPECT_EQ(f(ix, iy, -1, 1), f(ix, iy, 1, 1));
        }
      }
    return;
  }
  for (int iy = 0; iy < ny; ++iy)
    for (int ix = 0; ix < nx; ++ix) {
      expect_ghost(f(ix, iy, nz, 1), f(ix, iy, nz - 1, 1), c.top, "top");
      expect_ghost(f(ix, iy, -1, 1), f(ix, iy, 0, 1), c.bot, "bottom");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScalarRule,
    ::testing::Values(
        SCase{"AbcsPermeableWithoutValueIsZeroGradient", Rule::abcs, [] { writable(bcs).x_bc = "pr"; }, -1.0, kCopy, kCopy,
              kCopy, kCopy, kCopy, kCopy},
        SCase{"AbcsInflowLetters", Rule::abcs,
              [] {
                // The first letter is the minus wall and the second the plus wall. With 0.5
                // outside, "lp" gives 0.5 at both x walls, while "np" copies at y minus and gives
                // 0.5 at y plus.
                writable(bcs).x_bc = "lp";
                writable(bcs).y_bc = "np";
              },
              0.5, val(0.5), val(0.5), kCopy, val(0.5), kCopy, kCopy},
        SCase{"AbcsPlusLIsZeroGradient", Rule::abcs, [] { writable(bcs).x_bc = "sl"; }, 0.5, val(0.5), kCopy, kCopy, kCopy,
              kCopy, kCopy},
        SCase{"AbcsPermeableBottomWithValue", Rule::abcs, [] { writable(bcs).bot_permeable = true; }, 0.5, kCopy, kCopy, kCopy,
              kCopy, kCopy, val(0.5)},
        SCase{"AbcsPermeableBottomWithoutValue", Rule::abcs, [] { writable(bcs).bot_permeable = true; }, -1.0, kCopy, kCopy,
              kCopy, kCopy, kCopy, kCopy},
        SCase{"AbcsPeriodicSidesUntouched", Rule::abcs,
              [] {
                writable(bcs).x_bc = writable(bcs).y_bc = "ww";
                writable(bcs).x_periodic = writable(bcs).y_periodic = true;
              },
              0.5, kKeep, kKeep, kKeep, kKeep, kCopy, kCopy},
        SCase{"AbcsYinYangSidesUntouched", Rule::abcs,
              [] {
                writable(control).yinyang = writable(control).spherical = true;
                writable(bcs).x_bc = writable(bcs).y_bc = "yy";
              },
              0.5, kKeep, kKeep, kKeep, kKeep, kCopy, kCopy},
        SCase{"PbcsNoSlipCopiesInXZeroInY", Rule::pbcs,
              [] {
                // The same letter acts differently by direction: 'n' copies in x but gives zero in
                // y, so the x and y expectations cannot be exchanged.
                writable(bcs).x_bc = "nn";
                writable(bcs).y_bc = "nn";
              },
              0, kCopy, kCopy, kZero, kZero, kCopy, kCopy},
        SCase{"PbcsPermeableX", Rule::pbcs,
              [] {
                // The side matters too: 'p' gives zero at x minus and a copy at x plus, while at y
                // plus it gives zero.
                writable(bcs).x_bc = "pp";
                writable(bcs).y_bc = "rp";
              },
              0, kZero, kCopy, kCopy, kZero, kCopy, kCopy},
        SCase{"PbcsShearX", Rule::pbcs, [] { writable(bcs).x_bc = "ss"; }, 0, kZero, kZero, kCopy, kCopy, kCopy, kCopy},
        SCase{"PbcsOpenTopAndBottom", Rule::pbcs,
              [] {
                writable(bcs).top_permeable = writable(bcs).bot_permeable = true;
              },
              0, kCopy, kCopy, kCopy, kCopy, kZero, kZero},
        SCase{"PbcsPeriodic", Rule::pbcs,
              [] {
                writable(bcs).x_bc = writable(bcs).y_bc = "ww";
                writable(bcs).x_periodic = writable(bcs).y_periodic = true;
              },
              0, kKeep, kKeep, kKeep, kKeep, kCopy, kCopy},
        SCase{"WbcsLetters", Rule::wbcs,
              [] {
                // Here 'p' at x minus and 'n' at y plus give zero, and 'r' copies on either side.
                writable(bcs).x_bc = "pr";
                writable(bcs).y_bc = "rn";
              },
              0, kZero, kCopy, kCopy, kZero, kCopy, kCopy},
        SCase{"WbcsTwoDxzCopiesY", Rule::wbcs,
              [] {
                // In the row WbcsLetters 'n' gives zero at y plus; the flag twod_xz has to
                // override the letter and turn both y walls into copies.
                writable(bcs).y_bc = "nn";
                writable(control).twod_xz = true;
              },
              0, kCopy, kCopy, kCopy, kCopy, kCopy, kCopy},
        SCase{"WbcsPermeableBottom", Rule::wbcs, [] { writable(bcs).bot_permeable = true; }, 0, kCopy, kCopy, kCopy, kCopy,
              kCopy, kCopy},
        SCase{"WbcsYinYang", Rule::wbcs,
              [] {
                writable(control).yinyang = writable(control).spherical = true;
                writable(bcs).x_bc = writable(bcs).y_bc = "yy";
              },
              0, kKeep, kKeep, kKeep, kKeep, kCopy, kCopy},
        SCase{"GbcsLetters", Rule::gbcs,
              [] {
                // The open top and bottom flags are set to show that they do not change this rule:
                // both walls still copy, and just the 'p' sides become zero.
                writable(bcs).x_bc = "np";
                writable(bcs).y_bc = "pr";
                writable(bcs).top_permeable = writable(bcs).bot_permeable = true;
              },
              0, kCopy, kZero, kZero, kCopy, kCopy, kCopy}),
    [](const ::testing::TestParamInfo<SCase>& i) { return std::string(i.param.name); });

TEST(ScalarRuleRanges, PressureSidesSweepTheExtraPlanes) {
  reset_state();
  // Both letters copy the inner value at the minus walls tested here, so the planted numbers must
  // reappear in the ghosts.
  writable(bcs).x_bc = "nn";
  writable(bcs).y_bc = "rr";
  Shape s;
  geominfo g = make_record(s);
  FArray<double, 5> u = vp_field(s);
  // The two numbers sit beside a wall but in the extra planes ny + 1 and nx + 1. A sweep that
  // ended at ny or nx would leave the ghosts next to them unwritten.
  u(0, s.ny + 1, 1, 1, 4) = 9.0;
  u(s.nx + 1, 0, 1, 1, 4) = 8.0;
  enforce_pbcs(u, g, 4);
  EXPECT_EQ(u(-1, s.ny + 1, 1, 1, 4), 9.0);     // x wall along y up to ny+1
  EXPECT_EQ(u(s.nx + 1, -1, 1, 1, 4), 8.0);     // y wall along x up to nx+1
  EXPECT_EQ(u(0, 0, 1, 1, 1), interior_value(1, 0, 0, 1, 1));  // other components untouched
}

// Off expects no change at all, Constant has a result known in advance, and Varying needs the mean
// worked out again.
struct PCase {
  const char* name;
  bool total_pressure;
  bool constant;
};

class PZeroSurf : public ::testing::TestWithParam<PCase> {};

TEST_P(PZeroSurf, RemovesTheMeanSurfacePressure) {
  const PCase& c = GetParam();
  reset_state();
  writable(control).total_pressure = c.total_pressure;
  Shape s;
  geominfo g = make_record(s);
  FArray<double, 5> u = vp_field(s);
  // Fills the velocities as well, which is why the constant case looks at component 4 alone.
  if (c.constant) u.fill(4.25);
  // Keeps the values from before the call, for the comparisons below.
  const FArray<double, 5> in = u;
  enforce_pzerosurf(u, g);
  const int nz = s.nz;
  if (!c.total_pressure) {
    // Covers ghosts and velocities too, and compares exactly because a switched-off rule has
    // nothing to round.
    for (std::size_t k = 0; k < u.size(); ++k) ASSERT_EQ(u.flat(k), in.flat(k));
    return;
  }
  if (c.constant) {
    // Extrapolating a constant returns it: (1 + o) * 4.25 - o * 4.25 = 4.25. The mean is therefore
    // 4.25, and subtracting it leaves zero up to rounding, ghosts included.
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= s.ny + 1; ++iy)
        for (int ix = -1; ix <= s.nx + 1; ++ix) ASSERT_NEAR(u(ix, iy, iz, 1, 4), 0.0, 1e-14);
    return;
  }
  // The area mean of the pressure extrapolated to the top wall is now zero,
  // every value moved by the same constant, and the top ghosts mirror the top row.
  const double o = g.dz(1, nz - 1) / (g.dz(1, nz - 2) + g.dz(0, nz - 1));
  // Extends the line through the top two levels to the wall. Were o 0.5 and the pressures 3 at the
  // top level and 5 below it, the wall value would be 1.5 * 3 - 0.5 * 5 = 2.
  double mean = 0.0;
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix)
      mean += g.darea(ix, iy) * ((1.0 + o) * u(ix, iy, nz - 1, 1, 4) - o * u(ix, iy, nz - 2, 1, 4));
  EXPECT_NEAR(mean / g.garea, 0.0, 1e-12);
  // One cell gives the shift, and the loop then holds the others to the same number.
  const double shift = in(0, 0, 0, 1, 4) - u(0, 0, 0, 1, 4);
  // Makes sure the input had a mean to remove, so that the checks below do not pass on an
  // unchanged field.
  EXPECT_NE(shift, 0.0);
  for (int iy = -1; iy <= s.ny + 1; ++iy)
    for (int ix = -1; ix <= s.nx + 1; ++ix) {
      EXPECT_NEAR(u(ix, iy, 1, 1, 4), in(ix, iy, 1, 1, 4) - shift, 1e-12);
      // The sign flip makes the average of ghost and inner value zero at the top wall.
      EXPECT_EQ(u(ix, iy, nz, 1, 4), -u(ix, iy, nz - 1, 1, 4));
    }
  EXPECT_EQ(u(1, 1, 1, 1, 1), in(1, 1, 1, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Table, PZeroSurf,
                         ::testing::Values(PCase{"Off", false, false}, PCase{"Constant", true, true},
                                           PCase{"Varying", true, false}),
                         [](const ::testing::TestParamInfo<PCase>& i) { return std::string(i.param.name); });

// An empty view is enough, because the call is expected to end the run with this message instead
// of working on the array.
TEST(TensorBcs, AlwaysStops) {
  reset_state();
  Shape s;
  geominfo g = make_record(s);
  EXPECT_ENDS_RUN(enforce_tensorbcs(FView<double, 5>(), 9, g), literal("TENSORBCS: may be faulty\n"));
}

}  // namespace
}  // namespace orv
