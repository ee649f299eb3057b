// Scalar Poisson solver under mpirun: the multigrid solve inverts a known
// wall-located field to its tolerance, the horizontal solve keeps the
// layers apart, and the single-grid iteration converges, on any process
// layout (coarse levels gathering onto fewer processes included).
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/farray.hpp"
#include "conditions/sidesbcs.hpp"
#include "multigrid/level_grid_fixture.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "stokes/poisson.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

struct Case {
  int nx, ny, nz;
};

class Poisson : public testing::TestWithParam<Case> {};

// A smooth field with the boundary values of the wall-located problem:
// zero on the bottom and top walls.
double known(const geominfo& g, int i, int j, int k) {
  const double pi = std::numbers::pi;
  const double x = (g.ix0 + i + 0.5) / grid.nxtot, y = (g.iy0 + j + 0.5) / grid.nytot;
  const double z = static_cast<double>(g.iz0 + k) / grid.nztot;
  return std::sin(pi * z) * (1.0 + 0.5 * std::cos(pi * x) + 0.25 * std::cos(2 * pi * y) * (grid.nytot > 1));
}

// The right-hand side L(a*) of the known field a*: the residual of a*
// against zero.
void right_hand_side(FArray<double, 4>& astar, FArray<double, 4>& rhs, int zlevel, bool horizontal) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 4> zero(scalar_layout(g));
  double r;
  res_poisson(astar.view(), zero.view(), rhs.view(), nx, ny, nz, nb, g, r, zlevel, horizontal);
}

double global_max(double v) {
  grhigh(&v, 1, grid.gl);
  return v;
}

TEST_P(Poisson, MultigridInvertsAKnownWallField) {
  const Case cs = GetParam();
  build_grid("cartesian", cs.nx, cs.ny, cs.nz);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 4> astar(scalar_layout(g)), rhs(scalar_layout(g)), a(scalar_layout(g)), res(scalar_layout(g));
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) astar(i, j, k, 1) = known(g, i, j, k);
  w_sidesbcs(astar, g);
  right_hand_side(astar, rhs, 0, false);

  testing::internal::CaptureStdout();
  LevelHierarchy levels;
  poisson_multi(a.view(), rhs.view(), nx, ny, nz, nb, g, 1e-7, 60, 0, false, levels,
                poisson_smoothing_of_settings(stokes_settings_of_records()));
  const std::string out = testing::internal::GetCapturedStdout();
  double rrms, rhsrms;
  res_poisson(a.view(), rhs.view(), res.view(), nx, ny, nz, nb, g, rrms, 0, false);
  FArray<double, 4> zero(scalar_layout(g));
  res_poisson(zero.view(), rhs.view(), res.view(), nx, ny, nz, nb, g, rhsrms, 0, false);
  // The solve also ends once a cycle gains less than the tolerance, so the
  // residual ends within a small multiple of it (cycles gain 0.3 to 0.7).
  EXPECT_LE(rrms / rhsrms, 5e-7) << out;
  double err = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) err = std::max(err, std::abs(a(i, j, k, 1) - astar(i, j, k, 1)));
  EXPECT_LT(global_max(err), 1e-5);
  if (control.me0) {
    EXPECT_NE(out.find("   Poisson V-cycle:"), std::string::npos) << out;
  }
}

// Right-hand side in one layer only: the other layers stay exactly zero,
// and the solve meets the horizontal solve's tolerance.
TEST_P(Poisson, HorizontalSolveKeepsLayersApart) {
  const Case cs = GetParam();
  build_grid("cartesian", cs.nx, cs.ny, cs.nz);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int layer = 3;
  FArray<double, 4> astar(scalar_layout(g)), rhs(scalar_layout(g)), a(scalar_layout(g)), res(scalar_layout(g));
  for (int k = 0; k < nz; ++k)
    if (g.iz0 + k == layer)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) astar(i, j, k, 1) = known(g, i, j, 2);
  scalar_sidesbcs(astar, g, -1.0);
  right_hand_side(astar, rhs, 1, true);

  testing::internal::CaptureStdout();
  LevelHierarchy levels;
  horz_poisson_solve(a.view(), rhs.view(), g, nx, ny, nz, nb, levels, poisson_smoothing_of_settings(stokes_settings_of_records()));
  testing::internal::GetCapturedStdout();
  double rrms, rhsrms;
  res_poisson(a.view(), rhs.view(), res.view(), nx, ny, nz, nb, g, rrms, 1, true);
  FArray<double, 4> zero(scalar_layout(g));
  res_poisson(zero.view(), rhs.view(), res.view(), nx, ny, nz, nb, g, rhsrms, 1, true);
  EXPECT_LE(rrms / rhsrms, 1e-4);
  double elsewhere = 0;
  for (int k = 0; k < nz; ++k)
    if (g.iz0 + k != layer)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) elsewhere = std::max(elsewhere, std::abs(a(i, j, k, 1)));
  EXPECT_EQ(global_max(elsewhere), 0.0);
}

TEST_P(Poisson, SingleGridIterationConverges) {
  const Case cs = GetParam();
  build_grid("cartesian", cs.nx / 4, std::max(cs.ny / 4, 1), cs.nz / 2);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 4> astar(scalar_layout(g)), rhs(scalar_layout(g)), a(scalar_layout(g)), res(scalar_layout(g));
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) astar(i, j, k, 1) = known(g, i, j, k);
  w_sidesbcs(astar, g);
  right_hand_side(astar, rhs, 0, false);
  testing::internal::CaptureStdout();
  poisson_iter_solve(a.view(), rhs.view(), nx, ny, nz, nb, g, 1e-6, 5000, 0, false,
                     poisson_smoothing_of_settings(stokes_settings_of_records()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("RMS RHS = "), std::string::npos);
  double rrms, rhsrms;
  res_poisson(a.view(), rhs.view(), res.view(), nx, ny, nz, nb, g, rrms, 0, false);
  FArray<double, 4> zero(scalar_layout(g));
  res_poisson(zero.view(), rhs.view(), res.view(), nx, ny, nz, nb, g, rhsrms, 0, false);
  // Blocks of ten sweeps gain about 10 %: the no-progress stop ends the
  // solve within ten times the tolerance.
  EXPECT_LE(rrms / rhsrms, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Grids, Poisson, testing::Values(Case{64, 1, 32}, Case{16, 16, 16}));

}  // namespace
}  // namespace orv
