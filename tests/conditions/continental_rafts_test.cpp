// Continental rafts: raft velocities from the top cell layer, collisions in
// a periodic box (lock gives the radius-weighted mean at once), none in a
// box that is not periodic, merging (the cyclic neighbour keeps index 1),
// locked groups including a closed ring, advection with wrapping, start
// positions, the history file of a continued run, and the stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "conditions/continental_rafts.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/init.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using testsupport::literal;

// A 16 x 1 x 4 slice of width 1 (dx = 1/16) whose top-layer x velocity is 2
// left of x = 0.5 and 1 right of it; raft 1 (r 0.1) at 0.3, raft 2 (r 0.15)
// with its left edge half a cell right of raft 1's right edge.
class Rafts : public ::testing::Test {
 protected:
  void SetUp() override {
    gridtest::reset();
    writable(grid).shape = "cartesian";
    writable(grid).nxtot = 16;
    writable(grid).nytot = 1;
    writable(grid).nztot = 4;
    writable(grid).aspect_ratio(1) = 1;
    writable(grid).aspect_ratio(2) = 1;
    gridtest::build();
    writable(control).cont_rafts = true;
    writable(control).me0 = true;
    writable(bcs).x_periodic = true;
    // The settings give two rafts of these radii; the rafts as they stand
    // are the run's, r_.
    writable(contstuff).ncont = 2;
    writable(contstuff).cont_radius(1) = 0.1;
    writable(contstuff).cont_radius(2) = 0.15;
    r_ = RaftState{};
    r_.ncont = 2;
    writable(contstuff).rafts_move = true;
    writable(contstuff).cont_collideaction = "lock";
    r_.cont_radius(1) = 0.1;
    r_.cont_radius(2) = 0.15;
    r_.cont_xy(1, 1) = 0.3;
    r_.cont_xy(1, 2) = 0.4 + 0.5 / 16 + 0.15;
    r_.cont_xy(2, 1) = r_.cont_xy(2, 2) = 0;
    const geominfo& g = grid.gl;
    u_.allocate(vp_layout(g));
    u_.fill(0.0);
    for (int ix = -1; ix <= g.nxpn + 1; ++ix) u_(ix, 0, g.nzpn - 1, 1, 1) = ix < 8 ? 2.0 : 1.0;
  }
  std::string v_cont_out() {
    const geominfo& g = grid.gl;
    testing::internal::CaptureStdout();
    v_cont(r_, u_, g.nxpn, g.nypn, g.nzpn, g.nbpn, g);
    return testing::internal::GetCapturedStdout();
  }
  FArray<double, 5> u_;
  RaftState r_;
};

TEST_F(Rafts, CollisionLocksWithTheWeightedMean) {
  const std::string out = v_cont_out();
  EXPECT_NE(out.find("CONTINENTS           1  AND           2  COLLIDING"), std::string::npos) << out;
  EXPECT_NE(out.find("...LOCKED"), std::string::npos) << out;
  // Raft 1 sees 2 in columns 3..6, raft 2 sees (2 + 5)/6 in 7..12; locked,
  // both move with (0.1*2 + 0.15*7/6)/0.25 = 1.5.
  EXPECT_TRUE(r_.cont_locked(1));
  EXPECT_FALSE(r_.cont_locked(2));
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 2), 1.5);
  EXPECT_NE(out.find("Continent & velocity:"), std::string::npos);
}

TEST_F(Rafts, NoCollisionWithoutPeriodicX) {
  writable(bcs).x_periodic = false;
  r_.cont_locked(1) = true;
  const std::string out = v_cont_out();
  EXPECT_EQ(out.find("COLLIDING"), std::string::npos) << out;
  EXPECT_FALSE(r_.cont_locked(1));
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 1), 2.0);
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 2), 7.0 / 6.0);
}

TEST_F(Rafts, CollisionMerges) {
  writable(contstuff).cont_collideaction = "merge";
  const std::string out = v_cont_out();
  EXPECT_NE(out.find("...MERGED"), std::string::npos) << out;
  EXPECT_EQ(r_.ncont, 1);
  EXPECT_DOUBLE_EQ(r_.cont_radius(1), 0.25);
  EXPECT_DOUBLE_EQ(r_.cont_xy(1, 1), 0.3 + 0.15);
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 1), 1.5);
}

TEST_F(Rafts, MergeAndGroups) {
  r_.ncont = 3;
  r_.cont_radius(3) = 0.05;
  r_.cont_xy(1, 3) = 0.97;
  r_.cont_xy(2, 3) = 0.5;
  r_.cont_v(1, 1) = 1;
  r_.cont_v(1, 3) = 3;
  // Raft ncont with its cyclic neighbour 1: index 1 stays, at mod(x3 + r1, W).
  merge_continents(r_, 3, 1, 1.0);
  EXPECT_EQ(r_.ncont, 2);
  EXPECT_DOUBLE_EQ(r_.cont_xy(1, 1), 0.07);
  EXPECT_DOUBLE_EQ(r_.cont_radius(1), 0.15);
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 1), (0.05 * 3 + 0.1 * 1) / 0.15);
  // Rafts 1 and 2 of three: entry 3 moves down (position and radius only).
  r_.ncont = 3;
  r_.cont_v(1, 3) = 9;
  merge_continents(r_, 1, 2, 1.0);
  EXPECT_DOUBLE_EQ(r_.cont_xy(2, 2), 0.5);
  EXPECT_DOUBLE_EQ(r_.cont_radius(2), 0.05);
  EXPECT_EQ(r_.cont_v(1, 3), 9);

  struct C {
    bool l1, l2, l3;
    std::vector<std::pair<int, int>> groups;
  };
  const C cases[] = {
      {false, false, false, {{3, 1}, {1, 1}, {2, 1}}},
      {true, false, false, {{3, 1}, {1, 2}}},
      {false, false, true, {{3, 2}, {2, 1}}},
      {true, true, true, {{1, 3}}},  // a closed ring is one group
  };
  r_.ncont = 3;
  for (const C& c : cases) {
    r_.cont_locked(1) = c.l1;
    r_.cont_locked(2) = c.l2;
    r_.cont_locked(3) = c.l3;
    std::vector<std::pair<int, int>> got;
    for (const raft_group& g : raft_groups(r_)) got.emplace_back(g.first, g.count);
    EXPECT_EQ(got, c.groups) << c.l1 << c.l2 << c.l3;
  }
}

TEST_F(Rafts, AdvectionAndStartPositions) {
  r_.cont_v(1, 1) = 1;
  r_.cont_v(1, 2) = -1;
  r_.cont_xy(1, 1) = 0.95;
  r_.cont_xy(1, 2) = 0.02;
  r_.cont_v(2, 1) = r_.cont_v(2, 2) = 0;
  adv_cont(r_, 0.1);
  EXPECT_NEAR(r_.cont_xy(1, 1), 0.05, 1e-15);
  EXPECT_NEAR(r_.cont_xy(1, 2), 0.92, 1e-15);
  EXPECT_EQ(r_.cont_xy(2, 1), 0);
  // Start positions: y is 0 in an x-z slice.
  writable(contstuff).cont_startpos(1, 2) = 0.7;
  writable(contstuff).cont_startpos(2, 2) = 0.6;
  writable(init).continue_run = false;
  testing::internal::CaptureStdout();
  init_cont(r_, "unused", 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Initializing continents"), std::string::npos);
  EXPECT_NE(out.find("   continent and initial pos:           2"), std::string::npos) << out;
  EXPECT_EQ(r_.cont_xy(1, 2), 0.7);
  EXPECT_EQ(r_.cont_xy(2, 2), 0);
  // Continents on tracers: a regular pattern (2 x 1 in an x-z slice).
  writable(control).cont_rafts = false;
  writable(control).cont_tracers = true;
  testing::internal::CaptureStdout();
  init_cont(r_, "unused", 0);
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(r_.cont_xy(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(r_.cont_xy(1, 2), 0.75);
  writable(control).cont_tracers = false;
}

TEST_F(Rafts, ContinuedRunReadsTheHistory) {
  const ::testsupport::ScratchDir dir;
  const std::string name = dir.file("run_cont.dat");
  ::testsupport::write_file(name, " 0 1 2 3 4 5 6 7 8\n 10 1 2 0.1 0 5 6 0.6 0\n 20 -1 -2 0.2 0 -5 -6 0.7 0\n");
  writable(init).continue_run = true;
  testing::internal::CaptureStdout();
  init_cont(r_, name, 15);  // the first record whose time is at least 15
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r_.cont_v(1, 1), -1);
  EXPECT_EQ(r_.cont_xy(1, 1), 0.2);
  EXPECT_EQ(r_.cont_v(2, 2), -6);
  EXPECT_EQ(r_.cont_xy(1, 2), 0.7);
  EXPECT_NE(out.find("20"), std::string::npos) << out;
  EXPECT_ENDS_RUN(continue_cont(r_, name, 25), literal("ERROR reading file " + name + ": end of file"));
  EXPECT_ENDS_RUN(continue_cont(r_, dir.file("none"), 0), literal("ERROR opening file " + dir.file("none")));
  writable(init).continue_run = false;
}

TEST_F(Rafts, Stops) {
  writable(contstuff).rafts_move = false;
  const geominfo& g = grid.gl;
  EXPECT_ENDS_RUN(v_cont(r_, u_, g.nxpn, g.nypn, g.nzpn, g.nbpn, g), literal("must set rafts_move=.true. with ncont>1"));
  // A single fixed raft moves against the mean flow of the volume.
  r_.ncont = 1;
  writable(bcs).x_bc = writable(bcs).y_bc = "pp";
  testing::internal::CaptureStdout();
  v_cont(r_, u_, g.nxpn, g.nypn, g.nzpn, g.nbpn, g);
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(r_.cont_v(1, 1), -(8 * 2.0 + 8 * 1.0) / 16 / 4);
  EXPECT_ENDS_RUN(v_cont(r_, u_, g.nxpn, g.nypn, g.nzpn, 2, g), literal("ERROR: v_cont only works with 1 block"));
}

}  // namespace
}  // namespace orv
