// Conduction and advection under mpirun, whose results must not depend on
// the process layout: a discrete conduction eigenmode decays per explicit
// step by exactly 1 - dt lambda (two- and three-dimensional boxes), and under
// a discretely divergence-free rigid rotation every scheme keeps a uniform
// field uniform, conserves the integral of a cone, keeps it non-negative and
// returns it after one revolution with errors ranked by order.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "energy_fixture.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using energytest::advect;
using energytest::Box;
using energytest::Fields;
using energytest::Scheme;
constexpr double pi = 3.141592653589793;

struct ModeCase {
  Box box;
  double kappa;
  int mx, my, mz;  // wave numbers: cos(mx pi x/Lx) cos(my pi y/Ly) sin(mz pi z)
};

class ConductionMode : public testing::TestWithParam<ModeCase> {};

// Linear profile between the walls plus A cos(kx x) cos(ky y) sin(kz z): the
// linear part stays, the mode decays per step by exactly 1 - dt lambda.
TEST_P(ConductionMode, DecaysByTheDiscreteEigenvalue) {
  const ModeCase mc = GetParam();
  energytest::build(mc.box);
  Fields f(mc.kappa);
  const double lx = grid.domain_width(1), ly = grid.domain_width(2);
  const double kx = mc.mx * pi / lx, ky = mc.my * pi / ly, kz = mc.mz * pi;
  auto mode = [&](double x, double y, double z) { return std::cos(kx * x) * std::cos(ky * y) * std::sin(kz * z); };
  const double amp = 0.1;
  energytest::fill_xyz(f.temp, [&](double x, double y, double z) { return 1 - z + amp * mode(x, y, z); });
  t_sidesbcs(f.temp, grid.gl, ::testsupport::walls());
  auto s2 = [](double k, double h) { return 4 * std::pow(std::sin(k * h / 2), 2) / (h * h); };
  double lambda = s2(kz, 1.0 / grid.nztot);
  if (grid.nxtot > 1) lambda += s2(kx, grid.dx);
  if (grid.nytot > 1) lambda += s2(ky, grid.dy);
  lambda *= mc.kappa;
  const double dt = 0.3 / lambda;
  double decay = 1;
  for (int n = 0; n < 3; ++n) {
    energytest::energy_step(f, dt);
    decay *= 1 - dt * lambda;
    double err = 0;
    energytest::owned([&](int i, int j, int k, int b) {
      const double x = energytest::xc(i), y = energytest::yc(j), z = energytest::zc(k);
      err = std::max(err, std::abs(f.temp(i, j, k, b) - (1 - z + amp * decay * mode(x, y, z))));
    });
    grhigh(&err, 1, grid.gl);
    EXPECT_LT(err, 1e-13) << "step " << n + 1;
  }
  // Row 2 of the heat budget: the conduction rate of the last step's start,
  // area-weighted per layer; the linear part adds nothing.
  EXPECT_NEAR(f.enprof(2, 0), mc.mx == 0 && mc.my == 0 ? -lambda * amp * decay / (1 - dt * lambda) *
                                                             std::sin(kz * grid.zg(1, 0))
                                                       : 0.0,
              1e-11);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ConductionMode,
                         testing::Values(ModeCase{{8, 1, 8}, 1.0, 1, 0, 1}, ModeCase{{8, 1, 8}, 1.0, 0, 0, 2},
                                         ModeCase{{16, 1, 8, 2, 1}, 2.5, 3, 0, 1},
                                         ModeCase{{4, 4, 4}, 1.0, 1, 2, 1}));

// Rigid rotation of one revolution per unit time inside radius 0.45 of the
// centre of a unit x-z box, at rest outside: face velocities from a stream
// function at the cell corners, so every cell's discrete divergence is 0.
void rotation(Fields& f) {
  const geominfo& g = grid.gl;
  const double h = grid.dx, omega = 2 * pi, r2max = 0.45 * 0.45;
  auto psi = [&](int i, int k) {
    const double x = (g.ix0 + i) * h - 0.5, z = (g.iz0 + k) * h - 0.5;
    return 0.5 * omega * std::min(x * x + z * z, r2max);
  };
  f.u.fill(0.0);
  for (int k = -1; k <= f.nz; ++k)
    for (int j = -1; j <= f.ny + 1; ++j)
      for (int i = -1; i <= f.nx + 1; ++i) {
        f.u(i, j, k, 1, 1) = (psi(i, k + 1) - psi(i, k)) / h;
        f.u(i, j, k, 1, 3) = -(psi(i + 1, k) - psi(i, k)) / h;
      }
}

double cone(double x, double z) { return std::max(0.0, 1 - std::hypot(x - 0.5, z - 0.72) / 0.15); }

class RigidRotation : public testing::Test {
 protected:
  void SetUp() override {
    energytest::build({24, 1, 24});
    f = std::make_unique<Fields>();
    rotation(*f);
    steps = static_cast<int>(std::ceil(2 * pi * 0.45 / (0.5 * grid.dx)));
    dt = 1.0 / steps;
  }
  std::unique_ptr<Fields> f;
  int steps = 0;
  double dt = 0;
};

const Scheme schemes[] = {{"donor cell", 1}, {"MPDATA", 1}, {"MPDATA", 2}, {"MPDATA", 3}};
const Scheme tvd_sl[] = {{"TVD", 0, 0.0},          {"TVD", 0, 1.0},          {"TVD", 0, 1.5},
                         {"TVD", 0, 2.0},          {"TVD", 0, 3.0},          {"semi-Lagrangian", 1},
                         {"semi-Lagrangian", 2}, {"semi-Lagrangian", 3}};

TEST_F(RigidRotation, UniformStaysUniform) {
  std::vector<Scheme> all(std::begin(schemes), std::end(schemes));
  all.insert(all.end(), std::begin(tvd_sl), std::end(tvd_sl));
  for (const Scheme& s : all) {
    f->temp.fill(0.7);
    testing::internal::CaptureStdout();
    advect(*f, s, 20, dt);
    testing::internal::GetCapturedStdout();
    const energytest::Stats st = energytest::stats(f->temp);
    EXPECT_NEAR(st.min, 0.7, 1e-13) << s.name << s.iord << " " << s.limiter;
    EXPECT_NEAR(st.max, 0.7, 1e-13) << s.name << s.iord << " " << s.limiter;
  }
}

// One revolution of a cone: the integral is kept to rounding, the field
// stays non-negative, and the error falls with the order of the scheme.
TEST_F(RigidRotation, ConeAfterOneRevolution) {
  FArray<double, 4> c0(f->temp.bounds());
  energytest::fill_xyz(c0, [](double x, double, double z) { return cone(x, z); });
  const double integral0 = energytest::stats(c0).integral;
  double err[4];
  for (int n = 0; n < 4; ++n) {
    f->temp = c0;
    testing::internal::CaptureStdout();
    advect(*f, schemes[n], steps, dt);
    testing::internal::GetCapturedStdout();
    const energytest::Stats st = energytest::stats(f->temp);
    EXPECT_NEAR(st.integral, integral0, 1e-13 * integral0) << schemes[n].name << schemes[n].iord;
    EXPECT_GE(st.min, 0.0) << schemes[n].name << schemes[n].iord;
    double e = 0;
    energytest::owned([&](int i, int j, int k, int b) { e += std::abs(f->temp(i, j, k, b) - c0(i, j, k, b)); });
    grsum(&e, 1, grid.gl);
    err[n] = e / (grid.nxtot * grid.nztot);
  }
  // The same on every layout (the figures of one process).
  EXPECT_NEAR(err[0], 0.0343440527202, 1e-11);
  EXPECT_NEAR(err[2], 0.0224602520124, 1e-11);
  EXPECT_NEAR(err[3], 0.0171988573265, 1e-11);
  EXPECT_NEAR(err[0], err[1], 1e-12);  // one MPDATA pass is donor cell
  EXPECT_GT(err[1], err[2]);
  EXPECT_GT(err[2], err[3]);
  if (control.me0)
    std::cout << std::setprecision(12) << "L1 errors of a cone after one revolution: donor " << err[0] << ", iord 2 " << err[2] << ", iord 3 "
            << err[3] << '\n';
}

// TVD with every limiter conserves the cone and keeps it non-negative up to
// rounding (the split sweeps meet at values of order 1e-17); the
// semi-Lagrangian scheme keeps it within the range of its values (its
// interpolants create no extrema) and prints the drift of the mean.
TEST_F(RigidRotation, ConeTvdAndSemiLagrangian) {
  FArray<double, 4> c0(f->temp.bounds());
  energytest::fill_xyz(c0, [](double x, double, double z) { return cone(x, z); });
  const double integral0 = energytest::stats(c0).integral;
  writable(control).quiet = false;
  for (const Scheme& s : tvd_sl) {
    f->temp = c0;
    testing::internal::CaptureStdout();
    advect(*f, s, steps, dt);
    const std::string out = testing::internal::GetCapturedStdout();
    const energytest::Stats st = energytest::stats(f->temp);
    const std::string what = std::string(s.name) + " " + std::to_string(s.iord) + " " + std::to_string(s.limiter);
    if (s.name[0] == 'T') {
      EXPECT_NEAR(st.integral, integral0, 1e-13 * integral0) << what;
      EXPECT_GE(st.min, -1e-15) << what;
    } else {
      EXPECT_GE(st.min, 0.0) << what;
      EXPECT_LE(st.max, 1.0) << what;
      if (control.me0) {
        EXPECT_NE(out.find(" Advection error dTmean/dt = "), std::string::npos) << what;
      }
    }
  }
  writable(control).quiet = true;
}

}  // namespace
}  // namespace orv
