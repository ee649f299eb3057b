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
#include "energy/semi_lagrangian.hpp"
#include "energy/tvd.hpp"
#include "energy/time_step.hpp"
#include "energy_fixture.hpp"
#include "material/property_lookups.hpp"
#include "support/death_test_output.hpp"
#include "support/refstate_setup.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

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
  writable(timestep).alpha_adv = 0.5;
  writable(timestep).dt_write = 1e300;
  writable(timestep).diffusion_implicit = true;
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
  writable(timestep).diffusion_implicit = false;
}

TEST(AdvectionScheme, ChoiceByPrefix) {
  energytest::build({4, 1, 4});
  Fields f;
  f.temp.fill(0.3);
  for (const char* name : {"donor cell xyz", "MPDATA", "MPDATA2"}) {
    advect(f, {name, 2}, 1, 0.1);
    EXPECT_EQ(f.temp(1, 0, 1, 1), 0.3) << name;
  }
  writable(timestep).advection_scheme = "mpdata";
  EXPECT_ENDS_RUN(advection_field(f.temp, f.u, f.rho, f.comp, f.fmelt, ::testsupport::walls(), false, f.nx, f.ny, f.nz,
                                  f.nb, 0.0, 0.1, 2, f.enprof, false),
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

// The density weights of MPDATA and TVD. A density negative in every cell
// (the full density of a non-dimensional run left at the dimensional wall
// temperature 300 is about -36) carries a field exactly as the density of
// the other sign does; taken as it is, it turned every face's upwind side
// against the flow and the run blew up within a few steps. A density that
// changes sign cannot weight a transport and stops the run.
TEST(DensityWeights, NegativeDensityCarriesAsItsMagnitude) {
  refstatetest::build(false, 8);
  writable(refstat).density_mode = 2;
  Fields f;
  for (int k = -1; k <= f.nz; ++k)
    for (int i = 1; i < f.nx; ++i) f.u(i, 0, k, 1, 1) = 0.3 * (0.5 + energytest::zc(k));
  for (int k = 1; k < f.nz; ++k)
    for (int i = -1; i <= f.nx; ++i) f.u(i, 0, k, 1, 3) = 0.2;
  // Below the reference density that scales the MPDATA weights, and equal
  // to it in one cell, so that both signs give the same weights.
  const std::vector<double> c0(1, 0.0), f0(1, 0.0);
  const double rhomax = frho(0, 0, -99, -99, 0, c0, f0);
  energytest::fill_xyz(f.rho, [&](double x, double, double z) {
    return rhomax * (0.9 + 0.05 * std::sin(7 * x + 5 * z));
  });
  f.rho(1, 0, 2, 1) = rhomax;
  const FArray<double, 4> rho = f.rho;
  FArray<double, 4> t0(scalar_layout(grid.gl));
  energytest::fill_xyz(t0, [](double x, double, double z) {
    return 300 + std::exp(-20 * ((x - 0.4) * (x - 0.4) + (z - 0.5) * (z - 0.5)));
  });
  for (const Scheme s : {Scheme{"MPDATA", 2}, Scheme{"TVD", 0}}) {
    FArray<double, 4> carried[2];
    for (const double sign : {1.0, -1.0}) {
      for (std::size_t n = 0; n < rho.size(); ++n) f.rho.flat(n) = sign * rho.flat(n);
      f.temp = t0;
      testing::internal::CaptureStdout();
      advect(f, s, 5, 0.1, 300.0);
      testing::internal::GetCapturedStdout();
      carried[sign > 0 ? 0 : 1] = f.temp;
    }
    double moved = 0;
    energytest::owned([&](int i, int j, int k, int b) {
      EXPECT_EQ(carried[1](i, j, k, b), carried[0](i, j, k, b)) << s.name << " " << i << " " << k;
      moved = std::max(moved, std::abs(carried[0](i, j, k, b) - t0(i, j, k, b)));
    });
    EXPECT_GT(moved, 0.05) << s.name;
    f.rho = rho;
    f.rho(2, 0, 3, 1) = -rhomax;
    writable(timestep).advection_scheme = s.name;
    EXPECT_ENDS_RUN(advection_field(f.temp, f.u, f.rho, f.comp, f.fmelt, ::testsupport::walls(), false, f.nx, f.ny,
                                    f.nz, f.nb, 300.0, 0.1, s.iord, f.enprof, false),
                    "ERROR: advection: the density ranges from -.* to .* and must keep one sign")
        << s.name;
  }
  writable(refstat).density_mode = 0;
}

TEST(Tvd, LimiterFunctions) {
  const struct {
    double limiter, r, phi;
  } cases[] = {{2, -1, 0},   {2, 0.25, 0.5}, {2, 0.75, 1},   {2, 1.5, 1.5},   {2, 3, 2},  {0, 0.7, 0},
               {1, 0.5, 0.5}, {1, 3, 1},     {1.5, 0.5, 0.75}, {1.5, 1.2, 1.2}, {3, 0.5, 0.75}, {3, 5, 2}};
  for (const auto& c : cases) {
    writable(timestep).tvd_limiter = c.limiter;
    EXPECT_DOUBLE_EQ(limiter_function(c.r), c.phi) << c.limiter << " " << c.r;
  }
  writable(timestep).tvd_limiter = 2.5;
  EXPECT_ENDS_RUN(limiter_function(1), "ERROR: unknown TVD_limiter");
}

// Inflow through a permeable plus x side into a uniform field of the
// inflow value: the wall carries the inflow value, so the field stays
// uniform (a wall flux held at 0 would drain the last column).
TEST(Tvd, UniformFieldStaysUniformWithInflow) {
  energytest::build({4, 1, 4, 1, 1, "rp", "rr"});
  Fields f;
  for (int k = 0; k < f.nz; ++k)
    for (int i = -1; i <= f.nx + 1; ++i) f.u(i, 0, k, 1, 1) = -0.3;
  f.temp.fill(0.4);
  advect(f, {"TVD", 0}, 3, 0.2, 0.4);
  const energytest::Stats st = energytest::stats(f.temp);
  EXPECT_NEAR(st.min, 0.4, 1e-15);
  EXPECT_NEAR(st.max, 0.4, 1e-15);
}

TEST(SemiLagrangian, OneDimensionalInterpolants) {
  EXPECT_DOUBLE_EQ(a1d2oint(0.5, 0, 1, 4), 2.25);  // the parabola 1 + 2s + s^2, inside the range
  EXPECT_DOUBLE_EQ(a1d2oint(1.5, 0, 1, 0), 0.0);   // limited to the range of the three
  EXPECT_DOUBLE_EQ(a1d3oint(0, 0, 1, 2, 3), 1.5);  // linear data: exact
  EXPECT_DOUBLE_EQ(a1d3oint(0.4, 0, 0, 1, 1), std::clamp(a1d3oint(0.4, 0, 0, 1, 1), 0.0, 1.0));
  EXPECT_DOUBLE_EQ(a1d3oint(0.5, 10, 0, 1, -10), 1.0);  // overshoot cut to the central pair
}

// At rest the field stays (orders 1 to 3 on a uniform grid); a uniform x
// flow of one cell width per step moves the interior by one cell; an
// order outside 1..3 stops the run.
TEST(SemiLagrangian, RestShiftAndInvalidOrder) {
  energytest::build({8, 1, 4, 2, 1, "ww", "rr"});
  Fields f;
  energytest::fill_xyz(f.temp, [](double x, double, double z) { return std::sin(3 * x) + z; });
  FArray<double, 4> t0 = f.temp;
  for (int order = 1; order <= 3; ++order) {
    f.temp = t0;
    advect_field(f.temp, f.u, f.nx, f.ny, f.nz, f.nb, 0.1, order);
    energytest::owned([&](int i, int j, int k, int b) { EXPECT_NEAR(f.temp(i, j, k, b), t0(i, j, k, b), 1e-14); });
  }
  for (int k = -1; k <= f.nz; ++k)
    for (int i = -1; i <= f.nx + 1; ++i) f.u(i, 0, k, 1, 1) = grid.dx;
  for (int order = 1; order <= 3; ++order) {
    f.temp = t0;
    advect_field(f.temp, f.u, f.nx, f.ny, f.nz, f.nb, 1.0, order);
    for (int k = 0; k < f.nz; ++k)
      for (int i = 1; i < f.nx - 1; ++i) EXPECT_NEAR(f.temp(i, 0, k, 1), t0(i - 1, 0, k, 1), 1e-12) << order;
  }
  EXPECT_ENDS_RUN(advect_field(f.temp, f.u, f.nx, f.ny, f.nz, f.nb, 1.0, 4), "v_advection:invalid iord");
}

}  // namespace
}  // namespace orv
