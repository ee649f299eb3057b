// mpi-procs: 1 2
// A conducting column under a radiative top reaches the steady state in
// which the heat conducted from the hot bottom leaves by grey-body radiation
// of the surface: k (Tb - Tm) / D = sigma (Ts^4 - Teq^4), Tm = Ts + b Ts^3 the
// wall temperature below the surface. Explicit steps reach it on every
// process layout, implicit steps with the direct solve (one process) by the
// balance linearised about the last surface temperature.
#include <gtest/gtest.h>

#include <cmath>

#include "conditions/check_bcs.hpp"
#include "conditions/radiative_surface.hpp"
#include "energy_fixture.hpp"
#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using energytest::Box;
using energytest::Fields;

// Surface at 1000 K over a bottom at tb, through a unit depth of conductivity k.
struct Column {
  double k = 100, b, ts = 1000, teq = 300;
  double tm() const { return ts + b * ts * ts * ts; }
  double tb() const { return tm() + stefan_boltzmann * (std::pow(ts, 4) - std::pow(teq, 4)) / k; }
};

void radiative_box(const Column& c) {
  energytest::build(Box{4, 1, 8});
  writable(control).dimensional_units = true;
  writable(bcs).topt_mode = "radiative";
  writable(bcs).topt_val = 950;
  writable(bcs).tsurf_eqm = c.teq;
  writable(bcs).atmosphere_heatloss_factor = 1;
  writable(meltstuff).magma_toptbl_const = c.b;
  writable(bcs).bott_val = c.tb();
  ::testsupport::clear_walls();
  ::testsupport::walls_from_settings();
  setup_bcs(::testsupport::walls(), grid.gl.nxpn, grid.gl.nypn, grid.gl.nbpn);
}

// Largest deviation of the owned cells from the steady linear profile, and
// of the surface map from c.ts.
void expect_steady(const Fields& f, const Column& c, double tol) {
  double err = 0;
  energytest::owned([&](int i, int j, int k, int b) {
    const double z = energytest::zc(k);
    err = std::max(err, std::abs(f.temp(i, j, k, b) - (c.tb() + (c.tm() - c.tb()) * z)));
  });
  grhigh(&err, 1, grid.gl);
  EXPECT_LT(err, tol);
  if (grid.gl.top) {
    for (int j = 0; j < f.ny; ++j)
      for (int i = 0; i < f.nx; ++i) EXPECT_NEAR(::testsupport::walls().tsurf(i, j, 1), c.ts, tol) << i << " " << j;
  }
}

TEST(RadiativeTop, ExplicitStepsReachTheRadiativeBalance) {
  const Column c{.b = 1e-7};
  radiative_box(c);
  Fields f(c.k);
  energytest::fill_xyz(f.temp, [&](double, double, double z) { return c.tb() + (950 - c.tb()) * z; });
  t_sidesbcs(f.temp, grid.gl, ::testsupport::walls());
  writable(timestep).diffusion_implicit = false;
  const double dt = 0.25 / (c.k * grid.nztot * grid.nztot);
  testing::internal::CaptureStdout();
  for (int n = 0; n < 2500; ++n) energytest::energy_step(f, dt);
  testing::internal::GetCapturedStdout();
  expect_steady(f, c, 2e-3);
  writable(control).dimensional_units = false;
}

TEST(RadiativeTop, DirectImplicitStepsReachTheRadiativeBalance) {
  const Column c{.b = 1e-7};
  radiative_box(c);
  if (grid.gl.nnodes > 1) GTEST_SKIP() << "the direct solve runs on one process";
  Fields f(c.k);
  energytest::fill_xyz(f.temp, [&](double, double, double z) { return c.tb() + (950 - c.tb()) * z; });
  t_sidesbcs(f.temp, grid.gl, ::testsupport::walls());
  writable(timestep).diffusion_implicit = true;
  writable(timestep).diffusion_beta = 1;
  writable(iterpars).relax_kernel = "direct";
  testing::internal::CaptureStdout();
  for (int n = 0; n < 20; ++n) energytest::energy_step(f, 1.0);
  testing::internal::GetCapturedStdout();
  expect_steady(f, c, 2e-3);
  writable(timestep).diffusion_implicit = false;
  writable(control).dimensional_units = false;
}

}  // namespace
}  // namespace orv
