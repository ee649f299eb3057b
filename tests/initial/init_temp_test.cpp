// The initial temperature as start-up makes it, on a non-dimensional
// Boussinesq box with its reference state: the "bmB4" benchmark field
// exactly at cell centres with its printed lines and wall ghosts, the
// rescaling to the wall temperatures, the solidus pattern, and the initial
// flow field at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "initial/init_temp.hpp"
#include "initial/init_vp.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "material/refstate.hpp"
#include "material/units.hpp"
#include "material/solidus.hpp"
#include "state/bcs.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/scratch_files.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

constexpr double pi = 3.141592653589793;
using F4 = FArray<double, 4>;
using F5 = FArray<double, 5>;

class InitTemp : public ::testing::Test {
 protected:
  // A 16 x 1 x 8 box of width 2, reflecting sides, walls at 0 and 1.
  void SetUp() override {
    gridtest::reset();
    writable(grid).shape = "cartesian";
    writable(grid).nxtot = 16;
    writable(grid).nytot = 1;
    writable(grid).nztot = 8;
    writable(grid).aspect_ratio(1) = 2;
    writable(bcs).x_bc = writable(bcs).y_bc = "rr";
    writable(bcs).topt_val = 0;
    writable(bcs).bott_val = 1;
    writable(bcs).topt_mode = writable(bcs).bott_mode = "isothermal";
    writable(init).amp_t = 0;
  }
  // Checks, grid and reference state; returns what init_temp printed.
  std::string run(const std::string& mode) {
    writable(init).imode_t = mode;
    testing::internal::CaptureStdout();
    check_geom();
    check_refstate();
    check_phase_changes();
    grid_generation();
    writable(bcs).x_periodic = writable(bcs).y_periodic = false;
    setup_phase();
    setup_refstate(dir_.file("run_refstat.dat"));
    testing::internal::GetCapturedStdout();
    nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
    t.allocate(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb});
    c.allocate(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 1});
    f = c;
    int istep = 7;
    double time = 3, bott = -5, erupta = 2.5;
    testing::internal::CaptureStdout();
    init_temp(t, c, f, nx, ny, nz, nb, istep, time, bott, erupta, ::testsupport::walls_from_settings());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(istep, 7);
    EXPECT_EQ(bott, bcs.bott_val);
    EXPECT_EQ(erupta, 2.5);  // only a frame brings an erupted total
    return out;
  }
  void TearDown() override {
    clear_refstate();
    // Profiles the release leaves behind, so that the next case can build anew.
    for (auto* a : {&writable(refstat).pref_adiabat, &writable(refstat).rhoref_adiabat}) a->deallocate();
    writable(refstat).tkapparef.deallocate();
  }
  ::testsupport::ScratchDir dir_;
  F4 t;
  F5 c, f;
  int nx = 0, ny = 0, nz = 0, nb = 0;
};

TEST_F(InitTemp, BenchmarkFieldExactAtCentres) {
  const std::string out = run("bmB4");
  EXPECT_EQ(out.rfind(" Initializing temperature: bmB4          \n", 0), 0u) << out;
  EXPECT_NE(out.find("     ****** adjusting T range: 1.00000\n"), std::string::npos) << out;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      const double z = grid.zg(1, iz), x = 2.0 * (ix + 0.5) / 16;
      EXPECT_NEAR(t(ix, 0, iz, 1), (1 - z) + 0.01 * std::sin(pi * z) * std::cos(pi * x / 2), 1e-15);
    }
  // Walls at 1 and 0, reflecting sides.
  for (int ix = 0; ix < nx; ++ix) {
    EXPECT_DOUBLE_EQ(t(ix, 0, -1, 1), 2 - t(ix, 0, 0, 1));
    EXPECT_DOUBLE_EQ(t(ix, 0, nz, 1), -t(ix, 0, nz - 1, 1));
  }
  EXPECT_EQ(t(-1, 0, 3, 1), t(0, 0, 3, 1));
}

TEST_F(InitTemp, PatternRescaledToWallTemperatures) {
  writable(bcs).topt_val = 0.2;
  writable(bcs).bott_val = 1.2;
  const std::string out = run("conductive");
  EXPECT_NE(out.find("     ****** adjusting T range: 1.00000\n"), std::string::npos) << out;
  for (int iz = 0; iz < nz; ++iz) EXPECT_NEAR(t(3, 0, iz, 1), 0.2 + (1 - grid.zg(1, iz)), 1e-14);
}

TEST_F(InitTemp, Solidus) {
  run("solidus");
  for (int iz = 0; iz < nz; ++iz) EXPECT_DOUBLE_EQ(t(5, 0, iz, 1), std::max(tsolidus(1 - grid.zg(1, iz)), 0.0));
}

TEST_F(InitTemp, FlowAtRest) {
  run("constant");
  F5 u(Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, nb}, Range{1, 4});
  u.fill(3.0);
  double erupta = 2.5;
  init_vp(u, ::testsupport::walls(), nx, ny, nz, nb, erupta);
  for (double v : u) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(erupta, 2.5);
}

}  // namespace
}  // namespace orv
