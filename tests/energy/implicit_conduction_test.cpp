// Implicit conduction: the temperature range check (negative cells reset,
// too hot or not-a-number cells end the run) and the bounded repetition of
// a step whose change stays too large.
#include <gtest/gtest.h>

#include <limits>

#include "energy/implicit_conduction.hpp"
#include "energy_fixture.hpp"
#include "state/control.hpp"
#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using energytest::Fields;

TEST(ImplicitConduction, RangeCheck) {
  energytest::build({8, 1, 8});
  Fields f;
  f.temp.fill(0.5);
  f.temp(1, 0, 7, 1) = -0.2;  // top layer: the ghost above is reset too
  f.temp(2, 0, 3, 1) = -0.1;
  // The warning is about this process's own cells: a process other than 0
  // writes it, and so does a quiet run (the fixture's).
  const bool me0 = control.me0;
  writable(control).me0 = false;
  testing::internal::CaptureStdout();
  check_t_out_of_range(f.temp, f.nx, f.ny, f.nz, f.nb, "final  ", 0.25);
  const std::string out = testing::internal::GetCapturedStdout();
  writable(control).me0 = me0;
  EXPECT_NE(out.find(" WARNING: final   T<0"), std::string::npos);
  EXPECT_EQ(f.temp(1, 0, 7, 1), 0.25);
  EXPECT_EQ(f.temp(1, 0, 8, 1), 0.25);
  EXPECT_EQ(f.temp(2, 0, 3, 1), 0.25);
  EXPECT_EQ(f.temp(2, 0, 4, 1), 0.5);
  f.temp(3, 0, 2, 1) = 60000;
  EXPECT_ENDS_RUN(check_t_out_of_range(f.temp, f.nx, f.ny, f.nz, f.nb, "initial", 0.25), "ERROR: initial T>50000");
  f.temp(3, 0, 2, 1) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_ENDS_RUN(check_t_out_of_range(f.temp, f.nx, f.ny, f.nz, f.nb, "initial", 0.25), "ERROR: initial T is not a number");
}

// A negative start cell is reset to a top temperature far above the change
// limit, so every shortened step fails the same way: the repetition ends
// with an error naming the energy step instead of going on forever.
TEST(ImplicitConduction, RepeatedCutsAreBounded) {
  energytest::build({8, 1, 8});
  writable(timestep).diffusion_implicit = true;
  writable(timestep).diffusion_beta = 1;
  writable(timestep).diffusion_errmax = 1e-6;
  writable(timestep).diffusion_maxits = 100;
  writable(timestep).diffusion_alpha = 0.6;
  writable(timestep).diffusion_nrelax = 3;
  writable(iterpars).relax_kernel = "classic";
  writable(refstat).deltat_dimensional = 1;
  Fields f;
  f.temp.fill(0.5);
  ::testsupport::walls().topt_val = 1000;
  f.temp(3, 0, 3, 1) = -1;
  EXPECT_ENDS_RUN(energytest::energy_step(f, 1e-3), "ERROR in diffusion_rq_vd_ah: the implicit conduction step was shortened");
  writable(timestep).diffusion_implicit = false;
  writable(timestep).diffusion_beta = 0;
}

}  // namespace
}  // namespace orv
