// mpi-procs: 1 2 4
// Continental rafts move with the flow identically on every process layout:
// each step's raft velocities equal the mean of the top-layer velocities over
// each raft's columns (wrapped periodically), taken from the whole grid,
// whatever part of the grid and which layers each process holds.
#include <gtest/gtest.h>

#include <cmath>

#include "../parallel/halo_test_grid.hpp"
#include "conditions/continental_rafts.hpp"
#include "parallel/field_layout.hpp"
#include "state/contstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// A velocity component at global indices: multiples of 1/8, so that every
// sum is exact in any order.
double flow(int ixg, int iyg, int izg, int c) {
  const int n = grid.nxtot;
  const int ix = ((ixg % n) + n) % n, iy = ((iyg % grid.nytot) + grid.nytot) % grid.nytot;
  return ((3 * ix + 5 * iy + 7 * izg) % 11) * 0.125 - 0.5 + 0.25 * c;
}

// The raft velocity from the whole grid.
void expected_velocity(const RaftState& r, int i, double v[2]) {
  const geominfo& g = grid.gl;
  const double x = r.cont_xy(1, i), y = r.cont_xy(2, i), rad = r.cont_radius(i);
  const int ixl = static_cast<int>(std::lround((x - rad) / g.dx)), ixh = static_cast<int>(std::lround((x + rad) / g.dx));
  const int iyl = static_cast<int>(std::lround((y - rad) / g.dy)), iyh = static_cast<int>(std::lround((y + rad) / g.dy));
  double s[2] = {0, 0};
  for (int iy = iyl; iy <= iyh; ++iy)
    for (int ix = ixl; ix <= ixh; ++ix)
      for (int c = 0; c < 2; ++c) s[c] += flow(ix, iy, grid.nztot - 1, c + 1);
  const double n = double(ixh - ixl + 1) * (iyh - iyl + 1);
  v[0] = s[0] / n;
  v[1] = s[1] / n;
}

TEST(RaftsOnProcesses, MoveWithTheFlowOnEveryLayout) {
  testgrid::build({8, 8, 16, false, false, true, true});
  writable(control).cont_rafts = true;
  writable(control).quiet = true;
  writable(contstuff).rafts_move = true;
  writable(contstuff).cont_collideaction = "ignore";
  RaftState r;
  r.ncont = 3;
  const double start[3][3] = {{0.02, 0.3, 0.1}, {0.45, 0.2, 0.07}, {0.3, 0.48, 0.12}};
  for (int i = 1; i <= 3; ++i) {
    r.cont_xy(1, i) = start[i - 1][0];
    r.cont_xy(2, i) = start[i - 1][1];
    r.cont_radius(i) = start[i - 1][2];
  }
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g));
  const auto lb = u.view().lbound(1), ub = u.view().ubound(1);
  for (int c = 1; c <= 4; ++c)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = lb; iy <= u.view().ubound(2); ++iy)
        for (int ix = lb; ix <= ub; ++ix) u(ix, iy, iz, 1, c) = flow(ix + g.ix0, iy + g.iy0, iz + g.iz0, c);
  for (int step = 0; step < 6; ++step) {
    double want[3][2];
    for (int i = 1; i <= 3; ++i) expected_velocity(r, i, want[i - 1]);
    v_cont(r, u, g.nxpn, g.nypn, g.nzpn, g.nbpn, g);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(r.cont_v(1, i), want[i - 1][0]) << "step " << step << " raft " << i;
      EXPECT_EQ(r.cont_v(2, i), want[i - 1][1]) << "step " << step << " raft " << i;
    }
    adv_cont(r, 0.05);
  }
  // The rafts have moved (and the first has wrapped around x = 0 or 0.5).
  EXPECT_NE(r.cont_xy(1, 1), start[0][0]);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_GE(r.cont_xy(1, i), 0);
    EXPECT_LT(r.cont_xy(1, i), grid.aspect_ratio(1));
  }
}

}  // namespace
}  // namespace orv
