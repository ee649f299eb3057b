// Velocity wall rules: a table of top, bottom and side cases on one process
// holding every wall, on the finest and on a coarse level, with the curved
// free-slip factors, the plate modes, continental rafts and the corners.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "conditions/velocity_bcs.hpp"
#include "parallel/timing_table.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "wall_rules_support.hpp"

namespace orv {
namespace {

using namespace walltest;
using testsupport::literal;
using V5 = FArray<double, 5>;

// One row of the wall table. Both tests apply `shape` first, then the periodic side letters, then
// `set`, and build the record last, so `set` overrides the default sides and can't see the Shape.
// A size that lives both in the shape and in the global grid has to be changed in both places.
struct VCase {
  const char* name;
  std::function<void()> set;
  bool finest;
  // Checks the field after the rule; `in` is the field before it.
  std::function<void(const V5& u, const V5& in, const geominfo& g, const Shape& s)> check;
  // The default leaves the Shape as it is. It is the last member, so a row with the standard size
  // can leave it out of its braces.
  std::function<void(Shape&)> shape = [](Shape&) {};
};

class VelocityRule : public ::testing::TestWithParam<VCase> {};

// Runs the rule once on a filled field and hands the case the field before and after. Expected
// ghosts are then written in terms of the old inner values, so a case states the rule itself and
// not a list of numbers.
TEST_P(VelocityRule, WallValues) {
  const VCase& c = GetParam();
  reset_state();
  Shape s;
  s.finest = c.finest;
  c.shape(s);
  // Periodic sides unless a case sets letters, so that the top and bottom
  // rows are seen without the side rules over them.
  sides("ww", "ww");
  // Runs after the periodic default above, so the side letters a case picks are the ones that
  // hold.
  c.set();
  geominfo g = make_record(s);
  V5 u = vp_field(s);
  // Taken before the rule runs. Checks against `u` alone would compare ghosts with values that the
  // rule may also have written, such as the wall faces of the normal component.
  const V5 in = u;
  enforce_vbcs(u, g, ::testsupport::walls());
  // Component 4 must come through with the same bits, hence the exact comparison. The loop covers
  // interior cells only, so pressure ghosts aren't looked at. ASSERT stops here, since the
  // velocity checks would tell little once the rule has written to the wrong component.
  for (int iz = 0; iz < s.nz; ++iz)
    for (int iy = 0; iy < s.ny; ++iy)
      for (int ix = 0; ix < s.nx; ++ix) ASSERT_EQ(u(ix, iy, iz, 1, 4), in(ix, iy, iz, 1, 4)) << "pressure changed";
  c.check(u, in, g, s);
}

// Each component's rules read that component alone: once every wall is set,
// a change to one component's values needs only that component's walls set
// again, and they come out bit for bit as setting all three would make them.
TEST_P(VelocityRule, OneComponentAloneSetsWhatAllThreeWould) {
  const VCase& c = GetParam();
  reset_state();
  Shape s;
  s.finest = c.finest;
  c.shape(s);
  sides("ww", "ww");
  c.set();
  geominfo g = make_record(s);
  V5 u = vp_field(s);
  // Sets every wall first. The single-component call below leaves the other two components' walls
  // alone, so they must already hold their final values for the comparison to succeed.
  enforce_vbcs(u, g, ::testsupport::walls());
  for (int comp = 1; comp <= 3; ++comp) {
    SCOPED_TRACE(comp);
    // Each round starts again from the same walled field, so a change made for one component
    // doesn't reach the next round.
    V5 one = u;
    // Neighbouring cells get different offsets: 0.37 at (0,0,0), 0.74 at (1,0,0), 1.11 at (0,1,0)
    // and 1.48 at (0,0,1). The walls of this component are now stale, and a ghost taken from the
    // wrong neighbour would show.
    for (int iz = 0; iz < s.nz; ++iz)
      for (int iy = 0; iy < s.ny; ++iy)
        for (int ix = 0; ix < s.nx; ++ix) one(ix, iy, iz, 1, comp) += 0.37 * (ix + 2 * iy + 3 * iz + 1);
    // Copied after the change, so both fields enter the rule with identical values and identical
    // stale walls.
    V5 all = one;
    enforce_vbcs(one, g, ::testsupport::walls(), comp);
    enforce_vbcs(all, g, ::testsupport::walls());
    // Has to hold before the byte comparison, which reads the length of `one` from both buffers.
    ASSERT_EQ(one.size(), all.size());
    // Compares the whole storage: interior, ghosts, corners and all components. Bytes are stricter
    // than ==, because 0.0 and -0.0 differ here, so both paths must do the same arithmetic.
    EXPECT_EQ(std::memcmp(one.data(), all.data(), one.size() * sizeof(double)), 0);
  }
}

// f(ix, iy) for every interior column of the top ghost row of component c.
using ColFn = std::function<double(int ix, int iy)>;
// The wall faces vx(0) and vy(0) of a non-periodic side belong to the side rule.
void expect_top(const V5& u, const Shape& s, int c, const ColFn& f) {
  // With non-periodic x sides, vx at column 0 is a wall face that the side rule writes after the
  // top rule, so the loop starts at 1. The same goes for vy at row 0 with non-periodic y sides.
  const int ix0 = c == 1 && !bcs.x_periodic ? 1 : 0, iy0 = c == 2 && !bcs.y_periodic ? 1 : 0;
  for (int iy = iy0; iy < s.ny; ++iy)
    for (int ix = ix0; ix < s.nx; ++ix) EXPECT_DOUBLE_EQ(u(ix, iy, s.nz, 1, c), f(ix, iy)) << "c" << c << " " << ix << "," << iy;
}
// Takes the level as an argument because vz has two levels to check: the wall face at 0 and the
// ghost at -1. Unlike expect_top it starts at column 0 and row 0 for every component, so it suits
// a component whose own normal sides are periodic.
void expect_bottom(const V5& u, const Shape& s, int c, int iz, const ColFn& f) {
  for (int iy = 0; iy < s.ny; ++iy)
    for (int ix = 0; ix < s.nx; ++ix) EXPECT_DOUBLE_EQ(u(ix, iy, iz, 1, c), f(ix, iy)) << "c" << c << " " << ix << "," << iy;
}
// Inner values of the top and bottom rows.
double top_in(const V5& in, const Shape& s, int c, int ix, int iy) { return in(ix, iy, s.nz - 1, 1, c); }
// For vz the callers pass iz = 1: face 0 lies on the bottom wall, so face 1 is the first one
// inside and the mirror partner of face -1.
double bot_in(const V5& in, int c, int ix, int iy, int iz = 0) { return in(ix, iy, iz, 1, c); }

// A rigid top at rest: tangential ghosts mirror the top row, no vertical flow.
void expect_top_at_rest(const V5& u, const V5& in, const Shape& s) {
  // The wall lies midway between the ghost and the top row, so a ghost of minus the inner value
  // makes the mean at the wall zero: an inner 0.4 gives -0.4.
  expect_top(u, s, 1, [&](int ix, int iy) { return -top_in(in, s, 1, ix, iy); });
  expect_top(u, s, 2, [&](int ix, int iy) { return -top_in(in, s, 2, ix, iy); });
  // vz at level nz lies on the wall itself, so it is zero outright and not mirrored.
  expect_top(u, s, 3, [](int, int) { return 0.0; });
}

// Top x-velocity ghost of a prescribed surface speed vs(global face).
void expect_top_speed(const V5& u, const V5& in, const Shape& s, const std::function<double(int)>& vs) {
  // The wall value is the mean of ghost and inner value, so the ghost is 2 * vs - inner: a speed
  // of 1.5 over an inner 0.4 gives 2.6. The loops take in ghost columns and rows, since the speed
  // is prescribed by global face there too.
  for (int iy = -1; iy <= s.ny + 1; ++iy)
    for (int ix = -1; ix <= s.nx; ++ix)
      EXPECT_DOUBLE_EQ(u(ix, iy, s.nz, 1, 1), 2.0 * vs(ix) - in(ix, iy, s.nz - 1, 1, 1)) << ix << "," << iy;
  // The prescribed speed acts along x only; vy sees the same plate as a wall at rest.
  expect_top(u, s, 2, [&](int ix, int iy) { return -top_in(in, s, 2, ix, iy); });
  expect_top(u, s, 3, [](int, int) { return 0.0; });
}

// Fills the imposed plate velocities with one slope per direction and component, so swapped
// indices or components show up. At column 2, row 1, component 1 is 0.2 + 1 = 1.2 and component 2
// is -0.6 + 2 = 1.4.
void fill_vplates() {
  FArray<double, 4>& vp = ::testsupport::walls().vplates;
  // The ranges come from the global grid and include one ghost column or row at each end, so any
  // change to nxtot or nytot has to come before this call.
  vp.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}, Range{1, 1});
  for (int iy = -1; iy <= grid.nytot; ++iy)
    for (int ix = -1; ix <= grid.nxtot; ++ix) {
      vp(ix, iy, 1, 1) = 0.1 * ix + iy;
      vp(ix, iy, 2, 1) = -0.3 * ix + 2.0 * iy;
    }
}

// Fills the side inflow, first index 1 for the minus x side and 2 for the plus side. nz must reach
// the shape's nz, because the checks read levels -1 to nz. Over levels -1 to 3 side 1 runs from
// 0.5 to 2.5 and side 2 from -2.25 to -1.25, so no entry is zero and an expected zero can't come
// from the table.
void fill_vx_bc(int nz) {
  FArray<double, 2>& p = ::testsupport::walls().vx_bc;
  p.allocate(Range{1, 2}, Range{-1, nz});
  for (int iz = -1; iz <= nz; ++iz) {
    p(1, iz) = 1.0 + 0.5 * iz;
    p(2, iz) = -2.0 + 0.25 * iz;
  }
}

// Checkerboard sign of the 2 x 2 grid plates on the 4 x 4 grid, for global index i.
double plate_sign(int i) { return (i == 2 || i == 3) ? -1.0 : 1.0; }

// Window mean of vx or vy of the top cell row over global columns x0..x1, rows y0..y1.
double window_mean(const V5& in, const Shape& s, int c, int x0, int x1, int y0, int y1) {
  // Both bounds are inclusive, so columns 0..2 and rows 0..1 give 3 * 2 = 6 cells. Indices are not
  // wrapped, and an empty window would divide by zero.
  double sum = 0.0;
  for (int iy = y0; iy <= y1; ++iy)
    for (int ix = x0; ix <= x1; ++ix) sum += in(ix, iy, s.nz - 1, 1, c);
  return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
}

// With all_locked false only raft 1 carries the lock flag, which ties raft 2 to it and leaves raft
// 3 a group of its own; with true all three are one group. The windows fit edges divided by the
// cell size (0.5 by 1/3) and rounded to the nearest index: raft 3 spans 0.75..1.25 in x, giving
// 1.5 and 2.5, so columns 2..3, and 0.25..0.75 in y, giving 0.75 and 2.25, so rows 1..2.
void set_moving_rafts(bool all_locked) {
  writable(control).cont_rafts = true;
  writable(contstuff).rafts_move = true;
  ::testsupport::walls().rafts.ncont = 3;
  // Rafts 1 and 2 welded: window columns 0..1, rows 0..1. Raft 3: columns 2..3, rows 1..2.
  ::testsupport::walls().rafts.cont_xy(1, 1) = 0.1;
  ::testsupport::walls().rafts.cont_xy(2, 1) = 0.2;
  ::testsupport::walls().rafts.cont_radius(1) = 0.1;
  ::testsupport::walls().rafts.cont_xy(1, 2) = 0.35;
  ::testsupport::walls().rafts.cont_xy(2, 2) = 0.9;
  ::testsupport::walls().rafts.cont_radius(2) = 0.15;
  ::testsupport::walls().rafts.cont_xy(1, 3) = 1.0;
  ::testsupport::walls().rafts.cont_xy(2, 3) = 0.5;
  ::testsupport::walls().rafts.cont_radius(3) = 0.25;
  ::testsupport::walls().rafts.cont_locked(1) = true;
  ::testsupport::walls().rafts.cont_locked(2) = all_locked;
  ::testsupport::walls().rafts.cont_locked(3) = all_locked;
}

const auto kZeroFn = [](int, int) { return 0.0; };

// Each row runs through both VelocityRule tests. The row's name becomes part of the test name, so
// names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, VelocityRule,
    ::testing::Values(
        VCase{"FreeSlipCartesian", [] {}, true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Equal values on both sides of the wall mean no gradient across it, and so no
                // shear stress on a flat wall.
                expect_top(u, s, 1, [&](int ix, int iy) { return top_in(in, s, 1, ix, iy); });
                expect_top(u, s, 2, [&](int ix, int iy) { return top_in(in, s, 2, ix, iy); });
                expect_top(u, s, 3, kZeroFn);
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return bot_in(in, 1, ix, iy); });
                expect_bottom(u, s, 3, 0, kZeroFn);
                // Face -1 and face 1 lie on either side of the wall face 0, so opposite values
                // agree with zero flow through the wall.
                expect_bottom(u, s, 3, -1, [&](int ix, int iy) { return -bot_in(in, 3, ix, iy, 1); });
              }},
        VCase{"FreeSlipCylindricalScalesVxOnly", [] { writable(control).cylindrical = true; }, true,
              [](const V5& u, const V5& in, const geominfo& g, const Shape& s) {
                // On a curved wall zero shear stress means that v / r, not v, is the same on both
                // sides. The ghost is therefore the inner value times ghost radius over inner
                // radius, a factor above 1 at the top and below 1 at the bottom.
                const double rt = g.rad(1, s.nz) / g.rad(1, s.nz - 1), rb = g.rad(1, -1) / g.rad(1, 0);
                // Guards the case itself: with a ratio of 1 the curved rule and the flat one would
                // give the same ghosts.
                EXPECT_NE(rt, 1.0);
                expect_top(u, s, 1, [&](int ix, int iy) { return top_in(in, s, 1, ix, iy) * rt; });
                // vy keeps a factor of 1 here, while the spherical case scales it by the same
                // ratio as vx.
                expect_top(u, s, 2, [&](int ix, int iy) { return top_in(in, s, 2, ix, iy); });
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return bot_in(in, 1, ix, iy) * rb; });
                expect_bottom(u, s, 2, -1, [&](int ix, int iy) { return bot_in(in, 2, ix, iy); });
              },
              [](Shape& s) { s.r_cmb = 0.55; }},
        VCase{"FreeSlipSphericalScalesBothAndSides",
              [] {
                writable(control).spherical = true;
                writable(control).cartesian = false;
                writable(grid).theta0 = 0.6;
                // Replaces the periodic x sides by reflecting ones, so this case checks the side
                // factors along with the radial ones.
                sides("rr", "ww");
              },
              true,
              [](const V5& u, const V5& in, const geominfo& g, const Shape& s) {
                const double rt = g.rad(1, s.nz) / g.rad(1, s.nz - 1), rb = g.rad(1, -1) / g.rad(1, 0);
                expect_top(u, s, 1, [&](int ix, int iy) { return top_in(in, s, 1, ix, iy) * rt; });
                expect_top(u, s, 2, [&](int ix, int iy) { return top_in(in, s, 2, ix, iy) * rt; });
                expect_bottom(u, s, 2, -1, [&](int ix, int iy) { return bot_in(in, 2, ix, iy) * rb; });
                // The side walls of a spherical shell have the same kind of factor: vy /
                // sin(theta) is held equal across the wall, so the ghost scales with the sine at
                // the ghost column over that at the inner one.
                const double sm = g.sinth(1, -1) / g.sinth(1, 0), sp = g.sinth(1, s.nx) / g.sinth(1, s.nx - 1);
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int iy = 0; iy < s.ny; ++iy) {
                    EXPECT_DOUBLE_EQ(u(-1, iy, iz, 1, 2), in(0, iy, iz, 1, 2) * sm);
                    EXPECT_DOUBLE_EQ(u(s.nx, iy, iz, 1, 2), in(s.nx - 1, iy, iz, 1, 2) * sp);
                    // vx sits on faces, with 0 and nx on the walls, so these two are zero and face
                    // -1 mirrors face 1. vy and vz lie half a cell off the wall, so their ghost at
                    // -1 pairs with column 0.
                    EXPECT_EQ(u(0, iy, iz, 1, 1), 0.0);
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 1), 0.0);
                    EXPECT_EQ(u(-1, iy, iz, 1, 1), -in(1, iy, iz, 1, 1));
                    if (iz > 0) { EXPECT_EQ(u(-1, iy, iz, 1, 3), in(0, iy, iz, 1, 3)); }  // vz(0) is the bottom wall
                  }
              },
              [](Shape& s) { s.r_cmb = 1.2; }},
        VCase{"Rigid", [] { set_top("rigid"); }, true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) { expect_top_at_rest(u, in, s); }},
        VCase{"Moving",
              [] {
                set_top("moving");
                writable(bcs).v_spread = 1.5;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // The same speed holds at every face, ghosts included, so each ghost is 3.0 minus
                // the inner value.
                expect_top_speed(u, in, s, [](int) { return 1.5; });
              }},
        VCase{"MovingOnCoarseLevelIsAtRest",
              [] {
                set_top("moving");
                writable(bcs).v_spread = 1.5;
              },
              false, [](const V5& u, const V5& in, const geominfo&, const Shape& s) { expect_top_at_rest(u, in, s); }},
        VCase{"SpreadingDivergesFromFace",
              [] {
                set_top("spreading");
                writable(bcs).v_spread = 2.0;
                writable(bcs).x_spread = 1.0;  // face 2 of 4 in a width of 2
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // The face at the centre belongs to the right-hand side: faces -1 to 1 move at -2
                // and faces 2 to 4 at +2.
                expect_top_speed(u, in, s, [](int ixg) { return ixg < 2 ? -2.0 : 2.0; });
              }},
        VCase{"SpreadingAtFaceZero",
              [] {
                set_top("spreading");
                writable(bcs).v_spread = 2.0;
                writable(bcs).x_spread = 0.0;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Only the ghost face -1 lies left of the centre. It counts as -1 although the
                // sides are periodic; taken as its wrapped partner, face 3, it would move at +2.
                expect_top_speed(u, in, s, [](int ixg) { return ixg < 0 ? -2.0 : 2.0; });
              }},
        VCase{"Extension",
              [] {
                set_top("extension");
                writable(bcs).v_spread = 2.0;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // The speed grows linearly from the middle: face 0 moves at -2, face 2 rests, face
                // 4 moves at +2, and the ghost face -1 carries on to -3.
                expect_top_speed(u, in, s, [](int ixg) { return (ixg - 2) * 2.0 / 2.0; });
                // Repeats the two end faces with plain numbers, so that a slip in the formula
                // above can't hide one in the rule.
                EXPECT_DOUBLE_EQ(u(0, 0, s.nz, 1, 1), -2.0 * 2.0 - in(0, 0, s.nz - 1, 1, 1));
                EXPECT_DOUBLE_EQ(u(4, 0, s.nz, 1, 1), 2.0 * 2.0 - in(4, 0, s.nz - 1, 1, 1));
              }},
        VCase{"ExtensionOddGrid",
              [] {
                set_top("extension");
                writable(bcs).v_spread = 2.0;
                // Must agree with the nx of 5 that the shape function of this row sets.
                writable(grid).nxtot = 5;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // On five cells the resting face is 2, the whole part of 5 / 2, while the
                // half-width stays 2.5. The ends are therefore uneven: face 0 moves at -1.6 and
                // face 5 at 2.4.
                expect_top_speed(u, in, s, [](int ixg) { return (ixg - 2) * 2.0 / 2.5; });
              },
              [](Shape& s) { s.nx = 5; }},
        VCase{"ConvergenceBeyondTheGridIsAtRest",
              [] {
                set_top("convergence");
                writable(bcs).v_spread = 2.0;
                // Lies outside the domain, whose width is 2, so there is no face for the plates to
                // meet at.
                writable(bcs).x_spread = 3.0;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // With no such face the expected speed is zero everywhere, although v_spread is 2.
                expect_top_speed(u, in, s, [](int) { return 0.0; });
              }},
        VCase{"GridPlatesCheckerboard",
              [] {
                set_top("plates:grid");
                writable(bcs).v_spread = 3.0;
                writable(bcs).nx_plates = writable(bcs).ny_plates = 2;
                // Goes with the ny of 4 in the shape function, so that each of the two plate rows
                // covers two cells.
                writable(grid).nytot = 4;
              },
              true,
              [](const V5& u, const V5&, const geominfo&, const Shape& s) {
                for (int iy = -1; iy <= s.ny; ++iy)
                  for (int ix = -1; ix <= s.nx; ++ix) {
                    // Here the ghost holds the plate speed itself, not 2 * speed - inner, so the
                    // old field doesn't enter and the comparison is exact. Ghost columns take the
                    // sign that plate_sign gives them unwrapped: -1 and 4 both count as +1.
                    EXPECT_EQ(u(ix, iy, s.nz, 1, 1), plate_sign(ix) * plate_sign(iy) * 3.0) << ix << "," << iy;
                    EXPECT_EQ(u(ix, iy, s.nz, 1, 2), 0.0);
                    EXPECT_EQ(u(ix, iy, s.nz, 1, 3), 0.0);
                  }
                // One cell from each of the four plates with its sign written out, which checks
                // plate_sign as well as the rule.
                EXPECT_EQ(u(0, 0, s.nz, 1, 1), 3.0);
                EXPECT_EQ(u(2, 1, s.nz, 1, 1), -3.0);
                EXPECT_EQ(u(1, 2, s.nz, 1, 1), -3.0);
                EXPECT_EQ(u(3, 3, s.nz, 1, 1), 3.0);
              },
              [](Shape& s) { s.ny = 4; }},
        VCase{"GridPlatesOnCoarseLevelAtRest",
              [] {
                set_top("plates:grid");
                writable(bcs).v_spread = 3.0;
                writable(bcs).nx_plates = writable(bcs).ny_plates = 2;
              },
              false, [](const V5& u, const V5& in, const geominfo&, const Shape& s) { expect_top_at_rest(u, in, s); }},
        VCase{"ImposedPlatesVosk",
              [] {
                set_top("plates:Vosk");
                // Needed before the rule runs: in this mode unallocated plate velocities end the
                // run, as the VelocityStop table shows.
                fill_vplates();
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                const auto& vp = ::testsupport::walls().vplates;
                for (int iy = -1; iy <= s.ny; ++iy)
                  for (int ix = -1; ix <= s.nx; ++ix) {
                    // Unlike the grid plates, imposed velocities hold at the wall as the mean of
                    // ghost and inner value, for both vx and vy and in the ghost columns too.
                    EXPECT_DOUBLE_EQ(u(ix, iy, s.nz, 1, 1), 2.0 * vp(ix, iy, 1, 1) - in(ix, iy, s.nz - 1, 1, 1));
                    EXPECT_DOUBLE_EQ(u(ix, iy, s.nz, 1, 2), 2.0 * vp(ix, iy, 2, 1) - in(ix, iy, s.nz - 1, 1, 2));
                  }
                expect_top(u, s, 3, kZeroFn);
              }},
        VCase{"ImposedPlatesPannorOnCoarseLevelAtRest",
              [] {
                set_top("plates:Pannor");
                fill_vplates();
              },
              false, [](const V5& u, const V5& in, const geominfo&, const Shape& s) { expect_top_at_rest(u, in, s); }},
        VCase{"PermeableTop", [] { set_top("permeable"); }, true,
              [](const V5& u, const V5& in, const geominfo& g, const Shape& s) {
                // vz on the top face is the value one face below, reduced linearly by the two
                // spacings between them: if they add up to 0.25, the factor is 0.75. No distance
                // setting enters, unlike at the permeable bottom.
                const double f = 1.0 - g.dz(0, s.nz - 1) - g.dz(1, s.nz - 1);
                expect_top(u, s, 1, [&](int ix, int iy) { return top_in(in, s, 1, ix, iy); });
                expect_top(u, s, 3, [&](int ix, int iy) { return top_in(in, s, 3, ix, iy) * f; });
              }},
        VCase{"MovingBottom",
              [] {
                // Both flags are set: the bottom is rigid and, on the finest level, slides at
                // v_mantle.
                writable(bcs).bot_rigid = writable(bcs).moving_mantle = true;
                writable(bcs).v_mantle = 0.7;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // 1.4 is twice v_mantle, so the mean of ghost and inner vx at the wall is 0.7. vy
                // and vz see a wall at rest.
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return 1.4 - bot_in(in, 1, ix, iy); });
                expect_bottom(u, s, 2, -1, [&](int ix, int iy) { return -bot_in(in, 2, ix, iy); });
                expect_bottom(u, s, 3, 0, kZeroFn);
                expect_bottom(u, s, 3, -1, [&](int ix, int iy) { return -bot_in(in, 3, ix, iy, 1); });
              }},
        VCase{"MovingBottomOnCoarseLevelAtRest",
              [] {
                writable(bcs).bot_rigid = writable(bcs).moving_mantle = true;
                writable(bcs).v_mantle = 0.7;
              },
              false,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // v_mantle drops out on a coarse level and leaves the plain rigid mirror.
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return -bot_in(in, 1, ix, iy); });
              }},
        VCase{"ExtensionBottomInflow",
              [] {
                set_top("extension");
                ::testsupport::walls().botvz = 0.3;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return bot_in(in, 1, ix, iy); });
                // The inflow speed sits on the wall face itself. The ghost face below gets 0.6
                // minus face 1, so that faces -1 and 1 average to 0.3, the same mirror as at a
                // closed wall but about a nonzero value.
                expect_bottom(u, s, 3, 0, [](int, int) { return 0.3; });
                expect_bottom(u, s, 3, -1, [&](int ix, int iy) { return 0.6 - bot_in(in, 3, ix, iy, 1); });
              }},
        VCase{"ExtensionBottomOnCoarseLevel",
              [] {
                set_top("extension");
                ::testsupport::walls().botvz = 0.3;
              },
              false,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Without the inflow the bottom is closed again: zero on the wall face and an
                // opposite value at face -1.
                expect_bottom(u, s, 3, 0, kZeroFn);
                expect_bottom(u, s, 3, -1, [&](int ix, int iy) { return -bot_in(in, 3, ix, iy, 1); });
              }},
        VCase{"PermeableBottom",
              [] {
                writable(bcs).bot_permeable = true;
                writable(bcs).virtual_bndry_distance = 0.5;
              },
              true,
              [](const V5& u, const V5& in, const geominfo& g, const Shape& s) {
                // vz falls linearly to zero at the virtual boundary, 0.5 below the wall. If the
                // two spacings above the wall add up to 0.25, the factor is 0.5 / 0.75, or 2/3.
                const double f = 0.5 / (g.dz(0, 0) + 0.5 + g.dz(1, 0));
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return bot_in(in, 1, ix, iy); });
                expect_bottom(u, s, 3, 0, [&](int ix, int iy) { return bot_in(in, 3, ix, iy, 1) * f; });
                // The ghost face repeats the wall face value; it is neither mirrored nor reduced
                // further with depth.
                expect_bottom(u, s, 3, -1, [&](int ix, int iy) { return bot_in(in, 3, ix, iy, 1) * f; });
              }},
        VCase{"PermeableBottomUnderSpreadingTop",
              [] {
                set_top("spreading");
                writable(bcs).bot_permeable = true;
                ::testsupport::walls().botvz = -0.4;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Under a spreading top the permeable bottom changes character: vx is mirrored to
                // no slip, where the plain permeable bottom copies it.
                expect_bottom(u, s, 1, -1, [&](int ix, int iy) { return -bot_in(in, 1, ix, iy); });
                // Wall face and ghost face both take botvz directly, so neither the distance
                // factor nor the inner vz plays a part.
                expect_bottom(u, s, 3, 0, [](int, int) { return -0.4; });
                expect_bottom(u, s, 3, -1, [](int, int) { return -0.4; });
              }},
        VCase{"XNoSlipAndPermeable", [] { sides("np", "ww"); }, true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int iy = 0; iy < s.ny; ++iy) {
                    // The first letter is the minus side, the second the plus side. On the no-slip
                    // side the normal face is zero and all ghosts change sign, vx about face 0 and
                    // the others about the wall half a cell away.
                    EXPECT_EQ(u(0, iy, iz, 1, 1), 0.0);
                    EXPECT_EQ(u(-1, iy, iz, 1, 1), -in(1, iy, iz, 1, 1));
                    EXPECT_EQ(u(-1, iy, iz, 1, 2), -in(0, iy, iz, 1, 2));
                    // Level 0 is left out because the bottom rule has already set vz there to
                    // zero, so the old value in `in` no longer applies.
                    if (iz > 0) { EXPECT_EQ(u(-1, iy, iz, 1, 3), -in(0, iy, iz, 1, 3)); }
                    // A permeable side leaves its wall face as the solver had it and sets the
                    // tangential ghosts to zero. Those zeros also hold at vz level 0, so no guard
                    // is needed there.
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 1), in(s.nx, iy, iz, 1, 1));
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 2), 0.0);
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 3), 0.0);
                  }
              }},
        VCase{"XPermeableAndNoSlip", [] { sides("pn", "ww"); }, true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int iy = 0; iy < s.ny; ++iy) {
                    EXPECT_EQ(u(0, iy, iz, 1, 1), in(0, iy, iz, 1, 1));
                    // The minus side has a further ghost beyond its wall face, and it repeats the
                    // wall face, so vx has no gradient across the opening.
                    EXPECT_EQ(u(-1, iy, iz, 1, 1), in(0, iy, iz, 1, 1));
                    EXPECT_EQ(u(-1, iy, iz, 1, 2), 0.0);
                    EXPECT_EQ(u(-1, iy, iz, 1, 3), 0.0);
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 1), 0.0);
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 2), -in(s.nx - 1, iy, iz, 1, 2));
                    if (iz > 0) { EXPECT_EQ(u(s.nx, iy, iz, 1, 3), -in(s.nx - 1, iy, iz, 1, 3)); }
                  }
              }},
        VCase{"XSideInflow",
              [] {
                sides("sl", "ww");
                fill_vx_bc(3);
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Runs over the top and bottom ghost levels too: the inflow table has entries
                // there, and the side rule must win over the top and bottom rules in the edges.
                for (int iz = -1; iz <= s.nz; ++iz)
                  for (int iy = 0; iy < s.ny; ++iy) {
                    EXPECT_EQ(u(0, iy, iz, 1, 1), ::testsupport::walls().vx_bc(1, iz));
                    EXPECT_EQ(u(-1, iy, iz, 1, 1), ::testsupport::walls().vx_bc(1, iz));
                    EXPECT_EQ(u(s.nx, iy, iz, 1, 1), ::testsupport::walls().vx_bc(2, iz));
                  }
                // The tangential components are treated as on a no-slip wall; one cell from each
                // side stands for the rest.
                EXPECT_EQ(u(-1, 1, 1, 1, 2), -in(0, 1, 1, 1, 2));
                EXPECT_EQ(u(s.nx, 1, 1, 1, 3), -in(s.nx - 1, 1, 1, 1, 3));
              }},
        VCase{"XSideInflowReversedUnderExtension",
              [] {
                sides("ss", "ww");
                set_top("extension");
                fill_vx_bc(3);
              },
              true,
              [](const V5& u, const V5&, const geominfo&, const Shape& s) {
                for (int iz = -1; iz <= s.nz; ++iz) {
                  // Under an extending top the minus side changes sign, so its table entry 1.0 at
                  // level 0 becomes -1.0, while the plus side keeps its entry of -2.0.
                  EXPECT_EQ(u(0, 1, iz, 1, 1), -::testsupport::walls().vx_bc(1, iz));
                  EXPECT_EQ(u(s.nx, 1, iz, 1, 1), ::testsupport::walls().vx_bc(2, iz));
                }
              }},
        VCase{"XSideInflowOnCoarseLevelIsZero",
              [] {
                sides("sl", "ww");
                fill_vx_bc(3);
              },
              false,
              [](const V5& u, const V5&, const geominfo&, const Shape& s) {
                for (int iz = -1; iz <= s.nz; ++iz) {
                  // The table is nonzero at all of these levels, so a zero shows that a coarse
                  // level doesn't read it.
                  EXPECT_EQ(u(0, 1, iz, 1, 1), 0.0);
                  EXPECT_EQ(u(s.nx, 1, iz, 1, 1), 0.0);
                }
              }},
        VCase{"YLetters",
              [] {
                sides("ww", "np");
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int ix = 0; ix < s.nx; ++ix) {
                    // The same letters as in x with the roles turned: vy is now the normal
                    // component, with its wall faces at rows 0 and ny, while vx and vz are
                    // mirrored or zeroed as tangential ones.
                    EXPECT_EQ(u(ix, -1, iz, 1, 1), -in(ix, 0, iz, 1, 1));
                    EXPECT_EQ(u(ix, 0, iz, 1, 2), 0.0);
                    EXPECT_EQ(u(ix, -1, iz, 1, 2), -in(ix, 1, iz, 1, 2));
                    if (iz > 0) { EXPECT_EQ(u(ix, -1, iz, 1, 3), -in(ix, 0, iz, 1, 3)); }
                    EXPECT_EQ(u(ix, s.ny, iz, 1, 1), 0.0);
                    EXPECT_EQ(u(ix, s.ny, iz, 1, 2), in(ix, s.ny, iz, 1, 2));
                    EXPECT_EQ(u(ix, s.ny, iz, 1, 3), 0.0);
                  }
              }},
        VCase{"YReflectingAndPermeableMinus",
              [] {
                sides("ww", "pr");
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                for (int iz = 0; iz < s.nz; ++iz)
                  for (int ix = 0; ix < s.nx; ++ix) {
                    EXPECT_EQ(u(ix, -1, iz, 1, 1), 0.0);
                    EXPECT_EQ(u(ix, 0, iz, 1, 2), in(ix, 0, iz, 1, 2));
                    // The ghost face repeats the wall face, as on the permeable minus x side.
                    EXPECT_EQ(u(ix, -1, iz, 1, 2), in(ix, 0, iz, 1, 2));
                    EXPECT_EQ(u(ix, -1, iz, 1, 3), 0.0);
                    // Reflection keeps the sign of the tangential components and sets only the
                    // normal face to zero; with flat geometry no sine factor enters.
                    EXPECT_EQ(u(ix, s.ny, iz, 1, 1), in(ix, s.ny - 1, iz, 1, 1));
                    EXPECT_EQ(u(ix, s.ny, iz, 1, 2), 0.0);
                    if (iz > 0) { EXPECT_EQ(u(ix, s.ny, iz, 1, 3), in(ix, s.ny - 1, iz, 1, 3)); }
                  }
              }},
        VCase{"CornersFollowTheSideRule", [] { sides("nn", "ww"); }, true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // The free-slip top ghost row, then the no-slip x wall over it.
                for (int iy = 0; iy < s.ny; ++iy) {
                  // The corner depends on the order. The top rule first copies the inner value,
                  // say 0.4, into the ghost row, then the side rule negates it to -0.4. With the
                  // sides done first, the corner would be built from a ghost row not yet set.
                  EXPECT_EQ(u(-1, iy, s.nz, 1, 2), -in(0, iy, s.nz - 1, 1, 2));
                  EXPECT_EQ(u(s.nx, iy, s.nz, 1, 2), -in(s.nx - 1, iy, s.nz - 1, 1, 2));
                  EXPECT_EQ(u(-1, iy, -1, 1, 2), -in(0, iy, 0, 1, 2));
                }
              }},
        VCase{"TwoDyzReflectsWhateverTheLetter",
              [] {
                sides("nn", "ww");
                writable(control).twod_yz = true;
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // The letter asks for no slip, which would give a minus sign; the plus sign shows
                // that the 2D mode overrides it.
                EXPECT_EQ(u(-1, 1, 1, 1, 2), in(0, 1, 1, 1, 2));
                EXPECT_EQ(u(s.nx, 1, 1, 1, 3), in(s.nx - 1, 1, 1, 1, 3));
              }},
        VCase{"PeriodicAndYinYangSidesUntouched",
              [] {
                sides("ww", "yy");
                writable(control).yinyang = writable(control).spherical = true;
                writable(grid).theta0 = 0.7;
              },
              true,
              [](const V5& u, const V5&, const geominfo&, const Shape& s) {
                for (int c = 1; c <= 3; ++c)
                  for (int iz = c == 3 ? 1 : 0; iz < s.nz; ++iz) {  // vz(0) is the bottom wall
                    // Periodic and yin-yang sides have no wall, so the rule must leave their
                    // ghosts alone; finding kGhost still there shows that nothing was written.
                    for (int iy = 0; iy < s.ny; ++iy) EXPECT_EQ(u(-1, iy, iz, 1, c), kGhost);
                    for (int ix = 0; ix < s.nx; ++ix) EXPECT_EQ(u(ix, -1, iz, 1, c), kGhost);
                  }
              }},
        VCase{"FixedRaftWrapsAroundTheDomain",
              [] {
                writable(bcs).x_bc = writable(bcs).y_bc = "ww";
                writable(bcs).x_periodic = writable(bcs).y_periodic = true;
                // rafts_move is not set here, so the raft stays at its start position, which is
                // why cont_startpos is filled and not cont_xy.
                writable(control).cont_rafts = true;
                ::testsupport::walls().rafts.ncont = 1;
                // Columns -1..1 (wrapping to 3) and rows 1..2 in cells of 0.5 by 1/3.
                writable(contstuff).cont_startpos(1, 1) = 0.0;
                // The raft spans -0.25..0.25 in x, or -0.5 to 0.5 cells, which rounds outward to
                // -1..1. In y it spans 0.25..0.75, or 0.75 to 2.25 cells, which rounds to rows
                // 1..2.
                writable(contstuff).cont_startpos(2, 1) = 0.5;
                ::testsupport::walls().rafts.cont_radius(1) = 0.25;
              },
              false,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                for (int iy = 0; iy < s.ny; ++iy)
                  for (int ix = 0; ix < s.nx; ++ix) {
                    // Column -1 wraps to 3, so of the four columns only 2 is clear of the raft.
                    const bool under = ix != 2 && iy >= 1;
                    const double t = top_in(in, s, 1, ix, iy);
                    // Under the raft the top is a wall at rest, with the mirrored sign; beside it
                    // the free-slip copy remains. vz is zero in both places.
                    EXPECT_EQ(u(ix, iy, s.nz, 1, 1), under ? -t : t) << ix << "," << iy;
                    EXPECT_EQ(u(ix, iy, s.nz, 1, 3), 0.0);
                  }
                // Ghost columns showing a raft column across the wrap.
                EXPECT_EQ(u(-1, 1, s.nz, 1, 1), -in(-1, 1, s.nz - 1, 1, 1));
                // Column nx shows column 0, which is under the raft, so it is mirrored as well.
                // Its partner is the inner value in the same ghost column, not the one in column
                // 0.
                EXPECT_EQ(u(s.nx, 1, s.nz, 1, 2), -in(s.nx, 1, s.nz - 1, 1, 2));
              }},
        VCase{"MovingRaftGroups",
              [] {
                writable(bcs).x_bc = writable(bcs).y_bc = "ww";
                writable(bcs).x_periodic = writable(bcs).y_periodic = true;
                set_moving_rafts(false);
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Each group moves at the mean velocity of the top cell row inside its window,
                // taken from the field before the rule and separately for vx and vy.
                const double g12x = window_mean(in, s, 1, 0, 1, 0, 1), g12y = window_mean(in, s, 2, 0, 1, 0, 1);
                const double g3x = window_mean(in, s, 1, 2, 3, 1, 2), g3y = window_mean(in, s, 2, 2, 3, 1, 2);
                for (int iy = 0; iy < s.ny; ++iy)
                  for (int ix = 0; ix < s.nx; ++ix) {
                    const double tx = top_in(in, s, 1, ix, iy), ty = top_in(in, s, 2, ix, iy);
                    double wx = tx, wy = ty;
                    if (ix <= 1 && iy <= 1) {
                      // The wall value becomes the group's mean: with a mean of 0.6, a cell at 0.4
                      // gets a ghost of 0.8. The four cells outside both windows, (2,0), (3,0),
                      // (0,2) and (1,2), stay free slip.
                      wx = 2.0 * g12x - tx;
                      wy = 2.0 * g12y - ty;
                    } else if (ix >= 2 && iy >= 1) {
                      wx = 2.0 * g3x - tx;
                      wy = 2.0 * g3y - ty;
                    }
                    EXPECT_DOUBLE_EQ(u(ix, iy, s.nz, 1, 1), wx) << ix << "," << iy;
                    EXPECT_DOUBLE_EQ(u(ix, iy, s.nz, 1, 2), wy) << ix << "," << iy;
                  }
              }},
        VCase{"AllRaftsWeldedMoveAsOneGroup",
              [] {
                writable(bcs).x_bc = writable(bcs).y_bc = "ww";
                writable(bcs).x_periodic = writable(bcs).y_periodic = true;
                set_moving_rafts(true);
              },
              true,
              [](const V5& u, const V5& in, const geominfo&, const Shape& s) {
                // Group from raft 1: half-width 0.5 about x = 0.5, rows of raft 1
                // (0.1..0.3): columns 0..2 and rows 0..1.
                const double mx = window_mean(in, s, 1, 0, 2, 0, 1);
                // The half-width 0.5 is the sum of the three radii, 0.1 + 0.15 + 0.25, laid out
                // from raft 1's left edge at 0. Cell (2,1) is the far corner of that window; the
                // next two checks lie just past it in x and in y, and cell (3,1) is one that raft
                // 3 covers when it moves alone.
                EXPECT_DOUBLE_EQ(u(2, 1, s.nz, 1, 1), 2.0 * mx - top_in(in, s, 1, 2, 1));
                EXPECT_DOUBLE_EQ(u(3, 1, s.nz, 1, 1), top_in(in, s, 1, 3, 1));
                EXPECT_DOUBLE_EQ(u(0, 2, s.nz, 1, 1), top_in(in, s, 1, 0, 2));
              }}),
    [](const ::testing::TestParamInfo<VCase>& i) { return std::string(i.param.name); });

// On a coarse level the field is a correction: every prescribed top is a top
// at rest, and a permeable bottom under a spreading or extending top takes no
// inflow.
TEST(VelocityRuleCoarse, EveryPrescribedMotionIsZero) {
  // Runs through the prescribed top modes with nonzero speeds, so an expected zero comes from the
  // coarse level and not from the settings.
  for (const char* mode :
       {"moving", "spreading", "extension", "convergence", "plates:grid", "plates:Vosk", "plates:Pannor"}) {
    SCOPED_TRACE(mode);
    // Needed in every round, since the flags that one mode sets would otherwise still be on for
    // the next.
    reset_state();
    Shape s;
    s.finest = false;
    sides("ww", "ww");
    set_top(mode);
    writable(bcs).v_spread = 1.5;
    writable(bcs).x_spread = 0.5;
    writable(bcs).bot_permeable = true;
    ::testsupport::walls().botvz = 0.3;
    fill_vplates();
    geominfo g = make_record(s);
    V5 u = vp_field(s);
    const V5 in = u;
    enforce_vbcs(u, g, ::testsupport::walls());
    expect_top_at_rest(u, in, s);
    // Restricted to the modes in which botvz governs the bottom. In the others the permeable rule
    // scales the inner vz, so the wall face need not be zero.
    if (bcs.spreading_centre || bcs.extension) expect_bottom(u, s, 3, 0, kZeroFn);
  }
}

TEST(VelocityRuleTiming, EachCallCountsInItsSlot) {
  reset_state();
  Shape s;
  geominfo g = make_record(s);
  V5 u = vp_field(s);
  // The totals belong to the whole process and may already hold calls from other tests, so only
  // the difference counts.
  const int before = timing_totals().nt(timing_t::vbc);
  enforce_vbcs(u, g, ::testsupport::walls());
  enforce_vbcs(u, g, ::testsupport::walls());
  EXPECT_EQ(timing_totals().nt(timing_t::vbc), before + 2);
  // Checks no more than the sign, as two calls on so small a field may take less time than the
  // clock can resolve.
  EXPECT_GE(timing_totals().ti(timing_t::vbc), 0.0);
}

TEST(VelocityRuleRafts, TwoBlocksWarnAndCarryOn) {
  reset_state();
  writable(control).cont_rafts = true;
  ::testsupport::walls().rafts.ncont = 1;
  Shape s;
  // Rafts are handled for a single block, so a second one is enough to bring up the warning.
  s.nb = 2;
  geominfo g = make_record(s);
  V5 u = vp_field(s);
  ::testing::internal::CaptureStdout();
  enforce_vbcs(u, g, ::testsupport::walls());
  // The whole output is compared, so the warning must appear exactly once for the call, not once
  // per block, and the run must go on past it.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " cont_rafts not compatible with nb>1\n");
}

// One row of the table of settings that end the run; the message is given without its closing
// newline, which the test adds.
struct VStop {
  const char* name;
  std::function<void()> set;
  std::string message;
};

class VelocityStop : public ::testing::TestWithParam<VStop> {};

TEST_P(VelocityStop, StopsWithMessage) {
  const VStop& c = GetParam();
  reset_state();
  c.set();
  Shape s;
  geominfo g = make_record(s);
  V5 u = vp_field(s);
  // Only this call is expected to end the run; settings, record and field are ready before it. The
  // text is matched through `literal` because one message contains parentheses, which a regular
  // expression would read as a group.
  EXPECT_ENDS_RUN(enforce_vbcs(u, g, ::testsupport::walls()), literal(c.message + "\n"));
}

// The plates row sets the mode but leaves out fill_vplates, so it relies on reset_state leaving
// vplates unallocated even after other tests have filled it.
INSTANTIATE_TEST_SUITE_P(
    Table, VelocityStop,
    ::testing::Values(VStop{"MovingRaftsInTwoDyz",
                            [] {
                              set_moving_rafts(false);
                              // The rafts are otherwise valid, as in MovingRaftGroups, so the 2D
                              // mode is what ends the run.
                              writable(control).twod_yz = true;
                            },
                            "continents not updated for 2D-YZ mode"},
                      VStop{"ImposedPlatesWithoutVelocities", [] { set_top("plates:Vosk"); },
                            "ERROR in enforce_vbcs: imposed plate velocities (vplates) are not allocated"}),
    [](const ::testing::TestParamInfo<VStop>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv
