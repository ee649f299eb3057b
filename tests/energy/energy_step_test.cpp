// The energy step: exact decay of a discrete conduction eigenmode, a steady
// linear profile, the three-dimensional checkerboard at the default step,
// the heating terms and their time-step cuts, the temperature constraints.
#include <gtest/gtest.h>

#include <cmath>

#include "energy/energy_step.hpp"
#include "energy/heating.hpp"
#include "energy/temperature_constraints.hpp"
#include "energy/time_step.hpp"
#include "energy_fixture.hpp"
#include "support/death_test_output.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using energytest::Box;
using energytest::Fields;

// A checkerboard of a three-dimensional box at the step the time-step rule
// gives with the default alpha_diff: the rule holds it to the explicit
// stability bound, so it does not grow. The unmended half-spacing rule
// (dt = h^2/(4 kappa)) lets it grow about twofold per step.
TEST(ExplicitConduction, ThreeDimensionalCheckerboardDoesNotGrow) {
  energytest::build({6, 6, 6});
  writable(timestep).alpha_diff = 1;
  writable(timestep).alpha_adv = 0.5;
  writable(timestep).dt_write = 1e300;
  writable(timestep).diffusion_implicit = false;
  for (const bool mended : {true, false}) {
    Fields f;
    const double h = grid.dx;
    energytest::fill_xyz(f.temp, [&](double x, double y, double z) {
      const int s = static_cast<int>(std::floor(x / h) + std::floor(y / h) + std::floor(z / h));
      return 0.5 + 0.01 * (s % 2 == 0 ? 1 : -1);
    });
    ::testsupport::walls().bott_val = ::testsupport::walls().topt_val = 0.5;
    t_sidesbcs(f.temp, grid.gl, ::testsupport::walls());
    double dt_diff = h * h / 4, dt_adv = 0;
    bool first = true;
    const double dt =
        mended ? set_timestep(f.u, f.u, f.tcond, f.rho, f.cp, f.nx, f.ny, f.nz, f.nb, 0, dt_diff, dt_adv, first)
               : dt_diff;
    if (mended) { EXPECT_NEAR(dt, h * h / 6, 1e-15); }
    const double dev0 = energytest::stats(f.temp).max - 0.5;
    for (int n = 0; n < 10; ++n) energytest::energy_step(f, dt);
    const energytest::Stats s = energytest::stats(f.temp);
    const double dev = std::max(s.max - 0.5, 0.5 - s.min);
    if (mended)
      EXPECT_LE(dev, dev0 * (1 + 1e-12));
    else
      EXPECT_GT(dev, 100 * dev0);
  }
}

// Internal heating: a source with half-life 1 at time 2 heats at a quarter
// of its rate; the heat-budget rows 3 and 6 carry it; with the default
// superadiabatic scale a strong source cuts the step to 2 % of it per
// step; without a temperature scale there is no cut (and no zero step).
TEST(Heating, InternalHeatingDecayAndCut) {
  energytest::build({4, 1, 4});
  writable(refstat).nradiogenic = 1;
  writable(refstat).rh(1) = 8.0;
  writable(refstat).rh_halflife(1) = 1.0;
  Fields f(0.0);
  f.cp.fill(2.0);
  f.temp.fill(1.0);
  testing::internal::CaptureStdout();
  double dt = energytest::energy_step(f, 0.01, 2.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const double rq = 8.0 * 0.25 / 2.0;
  EXPECT_DOUBLE_EQ(dt, 0.01);
  EXPECT_NEAR(f.temp(1, 0, 1, 1), 1 + 0.01 * rq, 1e-14);
  EXPECT_NEAR(f.enprof(3, 2), rq, 1e-14);
  EXPECT_NEAR(f.enprof(6, 2), rq * 2.0, 1e-14);

  testing::internal::CaptureStdout();
  dt = energytest::energy_step(f, 1.0, 2.0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: High internal heating -> large temperature rise"), std::string::npos);
  EXPECT_NE(out.find("**** Reducing time-step due to high internal heating by factor"), std::string::npos);
  EXPECT_DOUBLE_EQ(dt * rq, 0.02);

  writable(refstat).deltat_super = 0;
  dt = energytest::energy_step(f, 1.0, 2.0);
  EXPECT_DOUBLE_EQ(dt, 1.0);
}

TEST(Heating, PatternsAndModes) {
  energytest::build({4, 1, 4});
  refstat_t& r = writable(refstat);
  r.hs_bot = 2;
  r.hs_top = 3;
  r.hs_zbot = 0.25;
  r.hs_ztop = 0.25;
  const struct {
    int mode;
    double z, expected;
  } cases[] = {{1, 0.5, 2.5}, {2, 0.25, 2}, {2, 0.3, 0}, {3, 0.75, 3}, {3, 0.7, 0}, {4, 0.8, 3}, {4, 0.1, 2}, {4, 0.5, 0}};
  for (const auto& c : cases) {
    r.hs_mode = c.mode;
    EXPECT_DOUBLE_EQ(hs_3d(c.z), c.expected) << "mode " << c.mode << " z " << c.z;
  }
  r.hs_zbot = 0.6;  // the zones overlap: the top wins
  r.hs_mode = 4;
  EXPECT_DOUBLE_EQ(hs_3d(0.8), 3);
  r.hs_mode = 5;
  EXPECT_ENDS_RUN(hs_3d(0.5), "Invalid parameter value for Hs mode distribution");

  // Tidal pattern (a two-dimensional x-z box: no y factor).
  EXPECT_DOUBLE_EQ(tidal_diss_io(0, 0.3), 2);
  EXPECT_NEAR(tidal_diss_io(grid.domain_width(1), 0), 0, 1e-15);
  EXPECT_NEAR(tidal_diss_io(grid.domain_width(1) / 2, 0), 1, 1e-15);
}

// The air rule covers every layer (also a process's lowest) and leaves a
// cell exactly at the threshold; the top region halves in one half-life.
TEST(Constraints, AirAndTopRegion) {
  energytest::build({4, 1, 4});
  Fields f;
  f.temp.fill(1.0);
  FArray<double, 5> c(multi_layout(grid.gl, 2));
  writable(comppars).c_air = 2;
  writable(bcs).air_layer = true;
  writable(bcs).air_threshold = 0.8;
  c(1, 0, 0, 1, 2) = 0.9;
  c(2, 0, 0, 1, 2) = 0.8;
  c(1, 0, 3, 1, 2) = 1.0;
  set_air_isothermal(f.temp, c, f.nx, f.ny, f.nz, f.nb, 0.0);
  EXPECT_EQ(f.temp(1, 0, 0, 1), 0.0);
  EXPECT_EQ(f.temp(2, 0, 0, 1), 1.0);
  EXPECT_EQ(f.temp(1, 0, 3, 1), 0.0);
  writable(bcs).air_layer = false;

  f.temp.fill(1.0);
  writable(refstat).topregion_adiabatic = true;
  writable(refstat).topregion_z = energytest::zc(2);  // layers above the centre of layer 2
  writable(refstat).topregion_thalf = 0.5;
  set_topregion_adiabatic(f.temp, f.nx, f.ny, f.nz, f.nb, 0.5);
  EXPECT_EQ(f.temp(0, 0, 2, 1), 1.0);
  EXPECT_NEAR(f.temp(-1, 0, 3, 1), 0.5, 1e-15);
  EXPECT_EQ(f.temp(0, 0, 4, 1), 1.0);
  writable(refstat).topregion_adiabatic = false;
}

}  // namespace
}  // namespace orv
