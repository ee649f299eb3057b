// Side-inflow profile: the linear "l" profile of both walls, the
// stress-driven profile of a constant viscosity (linear in height, v_spread
// at the top wall), the side flux and the balancing bottom velocity, and
// the shift to a process's own levels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "../rheology/rheology_setup.hpp"
#include "base/format.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"
#include "conditions/side_inflow.hpp"
#include "rheology/vx_edge.hpp"
#include "state/bcs.hpp"
#include "state/init.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

class SideInflow : public ::testing::Test {
 protected:
  void SetUp() override {
    gridtest::reset();
    writable(grid).shape = "cartesian";
    writable(grid).nxtot = 8;
    writable(grid).nytot = 1;
    writable(grid).nztot = 10;
    writable(grid).aspect_ratio(1) = 2;
    gridtest::build();
    writable(init).blthick = 0.1;
    writable(bcs).v_spread = 1;
    writable(bcs).extension = false;
  }
  std::string run(const std::function<double(int)>& eta) {
    testing::internal::CaptureStdout();
    side_inflow_profile(w, eta);
    return testing::internal::GetCapturedStdout();
  }
  double column_integral(int side) const {
    double s = 0;
    for (int iz = 0; iz < grid.nztot; ++iz) s += w.vx_bc(side, iz) * (grid.zg(0, iz + 1) - grid.zg(0, iz));
    return s;
  }
  WallValues w;
};

TEST_F(SideInflow, LinearProfileOnBothWalls) {
  writable(bcs).x_bc = "ll";
  const std::string out = run([](int) -> double { throw std::logic_error("no viscosity needed"); });
  EXPECT_EQ(out.rfind(" HELLO FROM CALC_VX_EDGE: CHECK THIS ROUTINE\n", 0), 0u) << out;
  for (int iz = 0; iz <= grid.nztot; ++iz) {
    const double z = grid.zg(1, iz), want = z < 0.9 ? z / 0.9 : 1.0;
    EXPECT_NEAR(w.vx_bc(1, iz), want, 1e-15) << iz;
    EXPECT_NEAR(w.vx_bc(2, iz), -want, 1e-15) << iz;
  }
  EXPECT_EQ(w.vx_bc(1, -1), -w.vx_bc(1, 0));
  EXPECT_NEAR(w.sideflux, 2 * column_integral(1), 1e-14);
  EXPECT_NEAR(w.botvz, -w.sideflux / 2, 1e-15);
  writable(bcs).extension = true;
  run(nullptr);
  EXPECT_NEAR(w.botvz, 2 * w.sideflux / 2, 1e-15);
}

TEST_F(SideInflow, StressDrivenProfileOfConstantViscosity) {
  writable(bcs).x_bc = "ss";
  writable(bcs).v_spread = 3;
  const std::string out = run([](int) { return 7.0; });
  for (int iz = 0; iz <= grid.nztot; ++iz) {
    EXPECT_NEAR(w.vx_bc(1, iz), 3 * grid.zg(1, iz), 1e-13) << iz;  // linear, 3 at the top wall
    EXPECT_EQ(w.vx_bc(2, iz), 0.0);
  }
  EXPECT_NEAR(w.sideflux, column_integral(1), 1e-14);
  EXPECT_NE(out.find(" sideflux and bot Vz:"), std::string::npos);
  EXPECT_ENDS_RUN(side_inflow_profile(w, [](int) { return std::nan(""); }), "ERROR in calc_vx_edge: the integral of 1/viscosity");
}

TEST_F(SideInflow, ShiftedToTheProcessLevels) {
  writable(bcs).x_bc = "ll";
  writable(grid).gl.iz0 = 4;
  writable(grid).gl.nzpn = 3;
  run(nullptr);
  for (int iz = -1; iz <= 3; ++iz) {
    const double z = grid.zg(1, iz + 4);
    EXPECT_NEAR(w.vx_bc(1, iz), z < 0.9 ? z / 0.9 : 1.0, 1e-15) << iz;
  }
}

// The profile of the run's viscosity law: a non-dimensional Arrhenius law at
// its reference temperature is exp(V (d - d0) / T0) in depth d, so the
// slope of the stress-driven profile times that viscosity is the same in
// every cell, and the top wall moves at v_spread.
TEST(SideInflowProfile, FollowsTheViscosityLawOverDepth) {
  rheotest::start_up(false, 12, [] {
    viscostuff_t& v = writable(viscostuff);
    v.ietalaw = 1;
    v.dislocation_creep = false;
    v.e_eta.fill(12.0);
    v.v_eta.fill(2.0);
    v.t0_eta = 0.5;
    v.d0_eta = 0.05;
    writable(bcs).x_bc = "ss";
    writable(bcs).topv_mode = "spreading";
    writable(bcs).v_spread = 2;
  });
  WallValues w;
  testing::internal::CaptureStdout();
  calc_vx_edge(w);
  testing::internal::GetCapturedStdout();
  const auto& v = w.vx_bc;
  auto eta = [](int iz) { return std::exp(2.0 * (1.0 - grid.zg(0, iz) - 0.05) / 0.5); };
  const double first = (v(1, 1) - v(1, 0)) * eta(1) / (grid.zg(1, 1) - grid.zg(1, 0));
  for (int iz = 2; iz <= grid.nztot; ++iz)
    EXPECT_NEAR((v(1, iz) - v(1, iz - 1)) * eta(iz) / (grid.zg(1, iz) - grid.zg(1, iz - 1)) / first, 1.0, 1e-12)
        << iz;
  EXPECT_NEAR((v(1, grid.nztot - 1) + v(1, grid.nztot)) / 2, 2.0, 1e-13);
  EXPECT_GT(first, 0.0);
}

TEST_F(SideInflow, TopVelocityFile) {
  FArray<double, 4> vx(Range{-1, 3}, Range{-1, 1}, Range{-1, 2}, Range{1, 1});
  for (int ix = 0; ix < 3; ++ix) {
    vx(ix, 0, 1, 1) = 0.5 * ix;
    vx(ix, 0, 2, 1) = -ix;
  }
  const ::testsupport::ScratchDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  write_vbcs(vx, 3, 1, 2, 1);
  const std::string text = ::testsupport::read_file("contvbcs2.dat");
  std::filesystem::current_path(here);
  EXPECT_EQ(text, free_line(0, 0.0, 0.0) + free_line(1, 0.5, -1.0) + free_line(2, 1.0, -2.0));
}

}  // namespace
}  // namespace orv
