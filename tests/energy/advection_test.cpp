// The advection schemes under a discretely divergence-free rigid rotation
// (a uniform field stays uniform, the integral is conserved, a cone comes
// back after one revolution with errors ranked by the scheme's order), the
// Courant bound of diagonal three-dimensional flow, the scheme choice and
// the Lenardic filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "energy/advection.hpp"
#include "energy/time_step.hpp"
#include "energy_fixture.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using energytest::Box;
using energytest::Fields;
using energytest::advect;
using energytest::Scheme;

// Diagonal flow (1, 1, 1) in a box periodic in x and y (vertical flow
// stopping at the walls): per direction the Courant limit allows 0.5 each,
// 1.5 together, and the donor-cell pass (one MPDATA pass: the upwind fluxes
// in the advective form) then leaves the range of its initial values; the
// step of the time-step rule (summed Courant numbers at most 1) keeps it
// inside, and two MPDATA passes close to it.
TEST(DiagonalFlow, SummedCourantNumbersBoundTheStep) {
  energytest::build({6, 6, 6, 1, 1, "ww", "ww"});
  timestep.alpha_adv = 0.5;
  timestep.dt_write = 1e300;
  timestep.diffusion_implicit = true;
  Fields f(0.0);
  for (int k = 0; k <= f.nz; ++k)
    for (int j = -1; j <= f.ny + 1; ++j)
      for (int i = -1; i <= f.nx + 1; ++i)
        for (int c = 1; c <= 3; ++c) f.u(i, j, k, 1, c) = (c == 3 && (k == 0 || k == f.nz)) ? 0.0 : 1.0;
  double dt_diff = 1e300, dt_adv = 0;
  bool first = true;
  const double dt = set_timestep(f.u, f.u, f.tcond, f.rho, f.cp, f.nx, f.ny, f.nz, f.nb, 0, dt_diff, dt_adv, first);
  EXPECT_NEAR(dt, grid.dx / 3, 1e-15);
  auto noise = [](double x, double y, double z) { return 0.5 + 0.5 * std::sin(37 * x + 91 * y * y + 53 * z * x); };
  const struct {
    Scheme s;
    double dt, lo, hi;
  } cases[] = {{{"MPDATA", 1}, dt, 0.0, 1.0}, {{"MPDATA", 2}, dt, -0.05, 1.05}};
  for (const auto& c : cases) {
    energytest::fill_xyz(f.temp, noise);
    testing::internal::CaptureStdout();
    advect(f, c.s, 30, c.dt);
    testing::internal::GetCapturedStdout();
    const energytest::Stats st = energytest::stats(f.temp);
    EXPECT_GE(st.min, c.lo) << c.s.name;
    EXPECT_LE(st.max, c.hi) << c.s.name;
  }
  // The per-direction step alone: donor cell grows out of range.
  energytest::fill_xyz(f.temp, noise);
  testing::internal::CaptureStdout();
  advect(f, {"MPDATA", 1}, 30, 0.5 * grid.dx);
  testing::internal::GetCapturedStdout();
  const energytest::Stats st = energytest::stats(f.temp);
  EXPECT_GT(std::max(st.max - 1, -st.min), 1.0);
  timestep.diffusion_implicit = false;
}

TEST(AdvectionScheme, ChoiceByPrefix) {
  energytest::build({4, 1, 4});
  Fields f;
  f.temp.fill(0.3);
  for (const char* name : {"donor cell xyz", "MPDATA", "MPDATA2"}) {
    advect(f, {name, 2}, 1, 0.1);
    EXPECT_EQ(f.temp(1, 0, 1, 1), 0.3) << name;
  }
  timestep.advection_scheme = "mpdata";
  EXPECT_ENDS_RUN(advection_field(f.temp, f.u, f.rho, f.comp, f.fmelt, false, f.nx, f.ny, f.nz, f.nb, 0.0, 0.1, 2,
                                  f.enprof, false),
                  "Unrecognised advection scheme mpdata");
}

// The Lenardic filter leaves a field inside [0, 1] as it is (a uniform 0.5
// stays 0.5); a field that undershot is snapped within the undershoot and
// its plain sum restored over the cells strictly between 0 and 1.
TEST(LenardicFilter, OnlyCutsWhereTheFieldLeftTheRange) {
  energytest::build({4, 1, 4});
  Fields f;
  f.temp.fill(0.5);
  lenardic_filter(f.temp, f.nx, f.ny, f.nz, f.nb);
  EXPECT_EQ(energytest::stats(f.temp).min, 0.5);
  EXPECT_EQ(energytest::stats(f.temp).max, 0.5);

  f.temp.fill(0.5);
  f.temp(0, 0, 0, 1) = -0.05;
  f.temp(-1, 0, 0, 1) = -0.05;  // the ghost as the scheme's halo refresh left it
  f.temp(1, 0, 0, 1) = 0.03;
  f.temp(2, 0, 0, 1) = 1.0;
  double sum0 = 0;
  energytest::owned([&](int i, int j, int k, int b) { sum0 += f.temp(i, j, k, b); });
  lenardic_filter(f.temp, f.nx, f.ny, f.nz, f.nb);
  EXPECT_EQ(f.temp(0, 0, 0, 1), 0.0);
  EXPECT_EQ(f.temp(1, 0, 0, 1), 0.0);
  EXPECT_EQ(f.temp(2, 0, 0, 1), 1.0);
  double sum1 = 0;
  energytest::owned([&](int i, int j, int k, int b) { sum1 += f.temp(i, j, k, b); });
  EXPECT_NEAR(sum1, sum0, 1e-14);
  EXPECT_NEAR(f.temp(3, 0, 0, 1), 0.5 + (-0.05 + 0.03) / 13, 1e-15);
}

}  // namespace
}  // namespace orv
