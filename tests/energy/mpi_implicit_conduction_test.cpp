// Implicit conduction under mpirun: a discrete conduction eigenmode decays
// per step by (1 - (1 - beta) dt lambda)/(1 + beta dt lambda) with the
// multigrid solve (and the dense solve on one process), the linear part of
// the profile stays, and explicit and implicit steps agree as dt -> 0.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <cmath>

#include "energy_fixture.hpp"
#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using energytest::Box;
using energytest::Fields;
constexpr double pi = 3.141592653589793;

struct Mode {
  double lambda, amp = 0.1;
  double kx, ky, kz;
  double value(double x, double y, double z) const {
    return std::cos(kx * x) * std::cos(ky * y) * std::sin(kz * z);
  }
};

// Linear profile plus the mode (1, 1, 1) of the current box.
Mode start(Fields& f) {
  Mode m;
  m.kx = pi / grid.domain_width(1);
  m.ky = grid.nytot > 1 ? pi / grid.domain_width(2) : 0.0;
  m.kz = pi;
  auto s2 = [](double k, double h) { return 4 * std::pow(std::sin(k * h / 2), 2) / (h * h); };
  m.lambda = s2(m.kz, 1.0 / grid.nztot) + s2(m.kx, grid.dx) + (grid.nytot > 1 ? s2(m.ky, grid.dy) : 0.0);
  energytest::fill_xyz(f.temp, [&](double x, double y, double z) { return 1 - z + m.amp * m.value(x, y, z); });
  t_sidesbcs(f.temp, grid.gl, ::testsupport::walls());
  return m;
}

// Largest deviation of the owned cells from the profile with the mode at
// amplitude amp.
double deviation(const Fields& f, const Mode& m, double amp) {
  double err = 0;
  energytest::owned([&](int i, int j, int k, int b) {
    const double x = energytest::xc(i), y = energytest::yc(j), z = energytest::zc(k);
    err = std::max(err, std::abs(f.temp(i, j, k, b) - (1 - z + amp * m.value(x, y, z))));
  });
  grhigh(&err, 1, grid.gl);
  return err;
}

void implicit_settings(double beta, const char* kernel) {
  writable(timestep).diffusion_implicit = true;
  writable(timestep).diffusion_beta = beta;
  writable(timestep).diffusion_errmax = 1e-9;
  writable(timestep).diffusion_maxits = 100;
  writable(timestep).diffusion_alpha = 0.6;
  writable(timestep).diffusion_nrelax = 3;
  writable(iterpars).relax_kernel = kernel;
}

class ImplicitMode : public testing::TestWithParam<Box> {};

TEST_P(ImplicitMode, DecaysByTheImplicitFactor) {
  energytest::build(GetParam());
  const bool one = grid.gl.nnodes == 1;
  for (const char* kernel : {"classic", "direct"}) {
    if (std::string(kernel) == "direct" && !one) continue;
    for (const double beta : {1.0, 0.5}) {
      implicit_settings(beta, kernel);
      Fields f;
      const Mode m = start(f);
      const double dt = 2.0 / m.lambda;  // well beyond the explicit limit
      double amp = m.amp;
      for (int n = 0; n < 2; ++n) {
        testing::internal::CaptureStdout();
        const double dt_taken = energytest::energy_step(f, dt);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(dt_taken, dt);
        amp *= (1 - (1 - beta) * dt * m.lambda) / (1 + beta * dt * m.lambda);
        EXPECT_LT(deviation(f, m, amp), 1e-7) << kernel << " beta " << beta << " step " << n + 1;
      }
    }
  }
  writable(timestep).diffusion_implicit = false;
  writable(timestep).diffusion_beta = 0;
}

// One short step each way: the two results differ by O((dt lambda)^2).
TEST_P(ImplicitMode, AgreesWithExplicitAsTheStepShrinks) {
  energytest::build(GetParam());
  double previous = 0;
  for (const double frac : {1e-2, 1e-3}) {
    Fields fe, fi;
    const Mode m = start(fe);
    start(fi);
    const double dt = frac / m.lambda;
    writable(timestep).diffusion_implicit = false;
    writable(timestep).diffusion_beta = 0;
    energytest::energy_step(fe, dt);
    implicit_settings(1.0, "classic");
    testing::internal::CaptureStdout();
    energytest::energy_step(fi, dt);
    testing::internal::GetCapturedStdout();
    double diff = 0;
    energytest::owned([&](int i, int j, int k, int b) { diff = std::max(diff, std::abs(fe.temp(i, j, k, b) - fi.temp(i, j, k, b))); });
    grhigh(&diff, 1, grid.gl);
    EXPECT_LT(diff, 2 * m.amp * frac * frac) << frac;
    if (previous > 0) { EXPECT_LT(diff, previous / 50); }
    previous = diff;
  }
  writable(timestep).diffusion_implicit = false;
  writable(timestep).diffusion_beta = 0;
}

INSTANTIATE_TEST_SUITE_P(Boxes, ImplicitMode, testing::Values(Box{16, 1, 16}, Box{8, 8, 8}));

}  // namespace
}  // namespace orv
