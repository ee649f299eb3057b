// The time-step rule: the diffusive limit of start-up with its switches and
// messages (and the three-dimensional bound), and the step of each pass from
// the Courant limits, the frame interval and the doubling cap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "energy/diffusive_limit.hpp"
#include "energy/time_step.hpp"
#include "material/property_lookups.hpp"
#include "energy_fixture.hpp"
#include "support/death_test_output.hpp"
#include "support/refstate_setup.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// setup_dt_diff on the 4 x 1 x 4 non-dimensional box; returns its output.
std::string setup(double alpha, double& dt) {
  testing::internal::CaptureStdout();
  dt = setup_dt_diff(alpha);
  return testing::internal::GetCapturedStdout();
}

TEST(SetupDtDiff, SwitchesMessagesAndLimit) {
  refstatetest::build(false, 4);
  writable(control).quiet = false;
  double dt = 0;
  writable(timestep).diffusion_implicit = true;
  writable(timestep).diffusion_beta = 0;
  EXPECT_NE(setup(1, dt).find(" ATTENTION: Setting diffusion_implicit=.false. because diffusion_beta=0"),
            std::string::npos);
  EXPECT_FALSE(timestep.diffusion_implicit);

  writable(timestep).diffusion_beta = 0.7;
  setup(1, dt);
  EXPECT_EQ(timestep.diffusion_beta, 0.0);

  const struct {
    bool implicit;
    double beta;
    bool warns;
  } cases[] = {{true, 0.5, false}, {true, 0.4, true}, {false, 0.0, true}};
  for (const auto& c : cases) {
    writable(timestep).diffusion_implicit = c.implicit;
    writable(timestep).diffusion_beta = c.beta;
    EXPECT_EQ(setup(2, dt).find("WARNING: Diffusion has unstably-large timestep") != std::string::npos, c.warns)
        << c.implicit << " " << c.beta;
  }

  // Half spacings 0.125 at both walls: h^2/kappa, printed as the limit.
  writable(timestep).diffusion_implicit = false;
  const std::string out = setup(1, dt);
  const double h2 = 0.125 * 0.125;
  EXPECT_NEAR(dt, h2 / botkappa(), 1e-12 * dt);
  EXPECT_NE(out.find("Diffusive timestep = "), std::string::npos);
  // The same walls in a cubic grid: 2/3 of it, the explicit stability bound
  // of six neighbours.
  writable(grid).nytot = 4;
  writable(grid).dy = writable(grid).dx;
  const double dt2 = dt;
  setup(1, dt);
  EXPECT_NEAR(dt, dt2 * 2.0 / 3.0, 1e-12 * dt);
  writable(grid).nytot = 1;

  writable(control).chem_bm1 = true;
  setup(1, dt);
  EXPECT_EQ(dt, std::numeric_limits<double>::max());
  writable(control).chem_bm1 = false;

  writable(timestep).diffusion_implicit = true;
  writable(timestep).diffusion_beta = 1.5;
  EXPECT_ENDS_RUN(setup_dt_diff(1), "ERROR: diffusion beta out of range");
}

// Uniform vertical flow w: the advective limit is alpha_adv times the cell
// height over |w|; the step may at most double, except on the first call;
// dt_write caps it; wqn_bm fixes it.
TEST(SetTimestep, Rule) {
  energytest::build({4, 1, 4});
  energytest::Fields f(0.0);
  writable(timestep).alpha_adv = 0.5;
  writable(timestep).alpha_diff = 1;
  writable(timestep).dt_write = 1e300;
  writable(timestep).diffusion_implicit = false;
  const double w = 0.5 * 0.25 / 50;  // a Courant limit of 50
  for (int k = 0; k <= f.nz; ++k)
    for (int j = -1; j <= f.ny + 1; ++j)
      for (int i = -1; i <= f.nx + 1; ++i) f.u(i, j, k, 1, 3) = -w;
  double dt_diff = 1e300, dt_adv = 0;
  bool first = false;
  auto rule = [&](double dt_old) {
    return set_timestep(f.u, f.u, f.tcond, f.rho, f.cp, f.nx, f.ny, f.nz, f.nb, dt_old, dt_diff, dt_adv, first);
  };
  EXPECT_NEAR(rule(10), 20, 1e-12);
  EXPECT_NEAR(dt_adv, 50, 1e-12);
  first = true;
  EXPECT_NEAR(rule(10), 50, 1e-12);
  EXPECT_FALSE(first);
  // The diffusive limit wins when smaller.
  dt_diff = 30;
  EXPECT_NEAR(rule(100), 30, 1e-12);
  dt_diff = 1e300;
  // dt_write of 1000 years in a dimensional run.
  writable(refstat).seconds_in_year = 3.15576e7;
  writable(timestep).dt_write = 1000;
  for (int k = 0; k <= f.nz; ++k)
    for (int i = -1; i <= f.nx + 1; ++i) f.u(i, 0, k, 1, 3) = -w * 1e-12;
  EXPECT_NEAR(rule(1e20), 3.15576e10, 1e-3);
  writable(refstat).seconds_in_year = 1;
  writable(timestep).dt_write = 1e300;
  // At rest the limit is infinite and the cap decides.
  f.u.fill(0.0);
  EXPECT_EQ(rule(7), 14);
  EXPECT_TRUE(std::isinf(dt_adv));
  writable(control).wqn_bm = true;
  writable(timestep).nsteps = 100;
  EXPECT_NEAR(rule(7), 0.002203712, 1e-17);
  writable(control).wqn_bm = false;
}

// Explicit conduction holds the step to the stability limit of the current
// conductivity: a conductive layer twice as strong halves it.
TEST(SetTimestep, ExplicitConductionLimit) {
  energytest::build({4, 1, 4});
  energytest::Fields f(1.0);
  writable(timestep).alpha_diff = 1;
  writable(timestep).dt_write = 1e300;
  writable(timestep).diffusion_implicit = false;
  const double h = 0.25;
  double dt_diff = 1e300, dt_adv = 0;
  bool first = true;
  EXPECT_NEAR(set_timestep(f.u, f.u, f.tcond, f.rho, f.cp, f.nx, f.ny, f.nz, f.nb, 0, dt_diff, dt_adv, first),
              h * h / 4, 1e-15);
  for (int k = -1; k <= f.nz; ++k)
    for (int i = -1; i <= f.nx; ++i)
      for (int c = 1; c <= 3; ++c) f.tcond(i, 0, k, 1, c) = k >= 2 ? 2.0 : 1.0;
  first = true;
  EXPECT_NEAR(set_timestep(f.u, f.u, f.tcond, f.rho, f.cp, f.nx, f.ny, f.nz, f.nb, 0, dt_diff, dt_adv, first),
              h * h / 8, 1e-15);
  writable(timestep).diffusion_implicit = true;
  first = true;
  EXPECT_EQ(set_timestep(f.u, f.u, f.tcond, f.rho, f.cp, f.nx, f.ny, f.nz, f.nb, 0, dt_diff, dt_adv, first),
            std::min(timestep.dt_write, 1e300));
  writable(timestep).diffusion_implicit = false;
}

}  // namespace
}  // namespace orv
