// mpi-procs: 1 2 4
// The buoyancy right-hand side and the static pressure on a box split over
// 1, 2 and 4 processes: the same profile everywhere, the mean buoyancy
// removed, and the pressure preset in total-pressure mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driver/buoyancy.hpp"
#include "driver/fields.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

class Buoyancy : public ::testing::Test {
 protected:
  void SetUp() override {
    deallocate_geom();
    writable(grid).gl = geominfo{};
    params::assign_defaults();
    writable(control).dimensional_units = false;
    writable(control).me0 = mynode_global() == 0;
    writable(grid).shape = "cartesian";
    writable(grid).nxtot = 8;
    writable(grid).nytot = 1;
    writable(grid).nztot = 8;
    writable(grid).aspect_ratio(1) = 1.0;
    writable(bcs).x_bc = "ww";
    writable(bcs).x_periodic = true;  // what the boundary check derives from the letters
    testing::internal::CaptureStdout();
    check_geom();
    grid_generation();
    testing::internal::GetCapturedStdout();
    writable(refstat).ra0 = 2;
    writable(refstat).grav0 = 1;
    writable(refstat).drho_thermal = 1;
    writable(refstat).gravity_3d = false;
    allocate_preset(rho, scalar_layout(grid.gl), 0.0);
    allocate_preset(rhs, vp_layout(grid.gl), 7.0);
    allocate_preset(u, vp_layout(grid.gl), 3.0);
    allocate_one(grav, 0.0);
    allocate_preset(p_static, {Range{-1, grid.nztot}}, 0.0);
  }
  // Density that depends on the global level only.
  void set_density(double (*r)(int)) {
    for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
      for (int iz = -1; iz <= grid.gl.nzpn; ++iz)
        for (int iy = -1; iy <= grid.gl.nypn; ++iy)
          for (int ix = -1; ix <= grid.gl.nxpn; ++ix) rho(ix, iy, iz, ib) = r(grid.gl.iz0 + iz);
  }
  // The static pressure the integration must give for a level density r.
  std::vector<double> expected_pstatic(double (*r)(int)) {
    const int nt = grid.nztot;
    const FArray<double, 2>& dzg = grid.dzg;
    auto b = [&](int k) { return 2.0 * (dzg(1, k - 1) * r(k - 1) + dzg(0, k) * r(k)) / (dzg(1, k - 1) + dzg(0, k)); };
    std::vector<double> p(nt + 2);
    auto at = [&](int k) -> double& { return p[k + 1]; };
    at(nt - 1) = dzg(1, nt - 1) * b(nt);
    at(nt) = -at(nt - 1);
    for (int k = nt - 2; k >= -1; --k) at(k) = at(k + 1) + (dzg(0, k + 1) + dzg(1, k)) * b(k + 1);
    return p;
  }
  FArray<double, 4> rho;
  FArray<double, 5> rhs, u, grav;
  FArray<double, 1> p_static;
};

double layered(int k) { return 1.0 + 0.5 * k; }
double uniform(int) { return 2.0; }

TEST_F(Buoyancy, MeanBuoyancyIsRemovedAndPressureIntegrated) {
  set_density(layered);
  setup_rhs_pstatic(rhs, rho, grav, p_static, u, true);
  const std::vector<double> p = expected_pstatic(layered);
  for (int k = -1; k <= grid.nztot; ++k) EXPECT_NEAR(p_static(k), p[k + 1], 1e-12) << "level " << k;
  double worst = 0, other = 0;
  // Every wall of every column of the scalar grid (ghost columns included).
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    for (int iz = 0; iz <= grid.gl.nzpn; ++iz)
      for (int iy = -1; iy <= grid.gl.nypn; ++iy)
        for (int ix = -1; ix <= grid.gl.nxpn; ++ix) {
          worst = std::fmax(worst, std::fabs(rhs(ix, iy, iz, ib, 3)));
          other = std::fmax(other, std::fabs(rhs(ix, iy, iz, ib, 1)) + std::fabs(rhs(ix, iy, iz, ib, 2)) +
                                       std::fabs(rhs(ix, iy, iz, ib, 4)));
        }
  EXPECT_LT(worst, 1e-12);
  EXPECT_EQ(other, 0.0);
  EXPECT_EQ(u(0, 0, 0, 1, 4), 3.0);  // no preset without total pressure
}

TEST_F(Buoyancy, UniformDensityGivesLinearPressure) {
  set_density(uniform);
  setup_rhs_pstatic(rhs, rho, grav, p_static, u, false);
  const double step = p_static(grid.nztot - 3) - p_static(grid.nztot - 2);
  EXPECT_GT(step, 0.0);
  for (int k = grid.nztot - 3; k >= -1; --k) EXPECT_NEAR(p_static(k) - p_static(k + 1), step, 1e-12);
  EXPECT_DOUBLE_EQ(p_static(grid.nztot), -p_static(grid.nztot - 1));
}

TEST_F(Buoyancy, TotalPressurePresetsPressureOnTheFirstPassOnly) {
  writable(control).total_pressure = true;
  set_density(layered);
  setup_rhs_pstatic(rhs, rho, grav, p_static, u, false);
  EXPECT_EQ(u(0, 0, 0, 1, 4), 3.0);
  setup_rhs_pstatic(rhs, rho, grav, p_static, u, true);
  const int iz0 = grid.gl.iz0;
  for (int iz = -1; iz <= grid.gl.nzpn; ++iz)
    for (int ix = -1; ix <= grid.gl.nxpn + 1; ++ix) EXPECT_EQ(u(ix, 0, iz, 1, 4), p_static(iz + iz0));
  // The full buoyancy stays in the right-hand side.
  const double rho_w = (layered(iz0) + layered(iz0 + 1)) / 2;  // wall above the first local cell
  EXPECT_NEAR(rhs(0, 0, 1, 1, 3), 2.0 * rho_w, 1e-12);
}

TEST_F(Buoyancy, BenchmarkFlowIsTheCellularFlowWithWallValues) {
  if (numnodes_global() > 1) GTEST_SKIP() << "the benchmark runs on one process";
  wqnbm_vel(u, WallValues{});
  const double a = 25.330295910584447, pi = std::acos(-1.0), dx = grid.gl.dx;
  for (int k = 0; k <= grid.nztot; ++k)
    for (int i = 0; i < grid.nxtot; ++i) {
      EXPECT_NEAR(u(i, 0, k, 1, 1), a * std::sin(pi * i * dx) * std::cos(pi * grid.gl.z(1, k)), 1e-12);
      EXPECT_NEAR(u(i, 0, k, 1, 3), -a * std::cos(pi * (i + 0.5) * dx) * std::sin(pi * grid.gl.z(0, k)), 1e-12);
      EXPECT_EQ(u(i, 0, k, 1, 2), 0.0);
    }
  // The periodic x halo holds the values of the other side.
  EXPECT_DOUBLE_EQ(u(-1, 0, 3, 1, 3), u(grid.nxtot - 1, 0, 3, 1, 3));
}

}  // namespace
}  // namespace orv
