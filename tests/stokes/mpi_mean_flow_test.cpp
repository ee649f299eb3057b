// Removal of the undetermined mean flow under mpirun: the drift of a box
// whose x sides wrap around, nothing where a rigid top fixes it, and the
// rotation of a spherical patch about its polar axis.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/farray.hpp"
#include "multigrid/level_grid_fixture.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "conditions/mean_flow.hpp"
#include "parallel/field_layout.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

// Velocity whose vx is 3 plus a wave of zero mean and vy 2 everywhere.
FArray<double, 5> drifting_flow(const geominfo& g) {
  FArray<double, 5> u(vp_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        u(i, j, k, 1, 1) = 3.0 + std::sin(2 * M_PI * (g.ix0 + i) / grid.nxtot);
        u(i, j, k, 1, 2) = 2.0;
      }
  return u;
}

TEST(MeanFlowMpi, BoxDriftAlongPeriodicSidesOnly) {
  struct Row {
    const char* x_bc;
    bool top_rigid;
    double vx_after, vy_after;  // value of the wave-free part afterwards
  };
  // Periodic x with reflecting y: the x drift goes, y is fixed by its sides
  // and keeps its value; a rigid top fixes both.
  for (const Row& row : {Row{"ww", false, 0.0, 2.0}, Row{"ww", true, 3.0, 2.0}}) {
    build_grid("cartesian", 16, 8, 4);
    writable(bcs).x_bc = row.x_bc;
    writable(bcs).y_bc = "rr";
    writable(bcs).x_periodic = true;
    writable(bcs).top_rigid = row.top_rigid;
    const geominfo& g = grid.gl;
    FArray<double, 5> u = drifting_flow(g);
    rm_unconstrained_vh(u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, WallValues{});
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = 0; i < g.nxpn; ++i) {
          ASSERT_NEAR(u(i, j, k, 1, 1), row.vx_after + std::sin(2 * M_PI * (g.ix0 + i) / grid.nxtot), 1e-12);
          if (g.iy0 + j >= 1) { ASSERT_NEAR(u(i, j, k, 1, 2), row.vy_after, 1e-12); }  // the wall face is 0
        }
    writable(bcs).top_rigid = false;
    writable(bcs).x_periodic = false;
  }
}

TEST(MeanFlowMpi, PolarRotationOfSphericalPatch) {
  build_grid("spherical", 16, 16, 8);
  const geominfo& g = grid.gl;
  const double w3 = 0.7;
  FArray<double, 5> u(vp_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn; ++i) u(i, j, k, 1, 2) = w3 * g.rad(1, k) * g.sinth(1, i);
  double omega[3];
  writable(control).quiet = true;
  calc_netrotation(u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, false, omega);
  EXPECT_NEAR(omega[2], w3, 1e-12);
  double w[3] = {0.0, 0.0, w3};
  subtract_netrotation(u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, w);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn; ++j)
      for (int i = -1; i <= g.nxpn; ++i) ASSERT_NEAR(u(i, j, k, 1, 2), 0.0, 1e-12);
  writable(control).quiet = false;
}

}  // namespace
}  // namespace orv
