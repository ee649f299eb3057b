// mpi-procs: 1 2 4
// Multigrid Stokes solves in spherical geometry, driven by a density anomaly
// of one spherical harmonic with variable viscosity: a spherical annulus
// under a rigid lid converges (and red-black and Jacobi sweeps reach the
// same field), a Yin-Yang shell with free-slip walls converges to tight
// tolerances with every kernel and leaves no net rotation in the velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/multig.hpp"
#include "conditions/mean_flow.hpp"
#include "stokes/stokes_solve.hpp"
#include "stokes_test_fields.hpp"

namespace orv {
namespace {

using stokestest::Fields;

constexpr double pi = 3.141592653589793;

// The largest of the four scaled residual norms of the last cycle line
// printed (process 0; -1 when no cycle ran), and whether the solve warned
// that it missed its target.
struct SolveOutput {
  double last = -1;
  bool warned = false;
};

SolveOutput read_output(const std::string& out) {
  SolveOutput r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("CONVERGENCE CRITERION NOT SATISFIED") != std::string::npos) r.warned = true;
    if (line.rfind("  Cycle & rrms :", 0) != 0) continue;
    std::istringstream nums(line.substr(16 + 4 + 10));
    double v, m = 0;
    while (nums >> v) m = std::max(m, v);
    r.last = m;
  }
  return r;
}

// Buoyancy of one harmonic, shape(theta, phi, block) times sin(pi (r - rcmb)),
// at the z-faces; viscosity growing a hundredfold towards the top.
struct Shell {
  Fields f;
  SolverData sd;
  template <class Shape>
  Shell(const geominfo& g, Shape shape) : f(g) {
    const int nzt = grid.nztot;
    stokestest::set_viscosity(f, g, [&](int, int, int k, int) { return std::exp(std::log(100.0) * (k + 0.5) / nzt); });
    f.u.fill(0.0);
    f.rhs.fill(0.0);
    for (int b = 1; b <= f.nb; ++b)
      for (int k = 1; k < f.nz; ++k)
        for (int j = 0; j < f.ny; ++j)
          for (int i = 0; i < f.nx; ++i) {
            const double th = grid.theta0 + (g.ix0 + i + 0.5) * g.dx, ph = grid.phi0 + (g.iy0 + j + 0.5) * g.dy;
            f.rhs(i, j, k, b, 3) =
                shape(th, ph, g.ib0 + b) * std::sin(pi * (g.rad(0, k) - grid.r_cmb) / grid.domain_depth);
          }
  }
  SolveOutput solve(double errmax) {
    const geominfo& g = grid.gl;
    control.quiet = false;
    testing::internal::CaptureStdout();
    multigrid_solve(f.u.view(), {}, {}, {}, f.rho.view(), f.eta.view(), f.rhs.view(), g, errmax, viscostuff.eta_conv, sd);
    const std::string out = testing::internal::GetCapturedStdout();
    control.quiet = true;
    SolveOutput r = read_output(out);
    // Only process 0 prints.
    double v[2] = {r.last, r.warned ? 1.0 : 0.0};
    grhigh(v, 2, g);
    r.last = v[0];
    r.warned = v[1] != 0;
    return r;
  }
  double vmax() const {
    double m = 0;
    for (int c = 1; c <= 3; ++c)
      for (int b = 1; b <= f.nb; ++b)
        for (int k = 0; k < f.nz; ++k)
          for (int j = 0; j < f.ny; ++j)
            for (int i = 0; i < f.nx; ++i) m = std::max(m, std::abs(f.u(i, j, k, b, c)));
    grhigh(&m, 1, grid.gl);
    return m;
  }
};

double annulus_shape(double, double ph, int) { return std::cos(2 * ph); }

// x z / r^2 of the position in the frame of block 1 (block 2's axes 1, 2, 3
// are block 1's -1, 3, 2): one harmonic of degree 2 over the whole shell.
double shell_shape(double th, double ph, int block) {
  const double x = std::sin(th) * std::cos(ph), y = std::sin(th) * std::sin(ph), z = std::cos(th);
  return block == 1 ? x * z : -x * y;
}

TEST(StokesShellSolve, RigidLidAnnulusConvergesAlikeWithRedBlackAndJacobi) {
  FArray<double, 5> first;
  for (bool rb : {true, false}) {
    stokestest::build(stokestest::annulus(64, 16));
    bcs.top_rigid = true;
    iterpars.redblack = rb;
    iterpars.maxits = 40;
    Shell s(grid.gl, annulus_shape);
    const SolveOutput r = s.solve(1e-9);
    EXPECT_FALSE(r.warned) << rb;
    EXPECT_LE(r.last, 1e-9) << rb;
    EXPECT_GT(r.last, 0.0) << rb;
    if (rb) {
      first.allocate(vp_layout(grid.gl));
      std::copy(s.f.u.data(), s.f.u.data() + s.f.u.size(), first.data());
      continue;
    }
    // The two orders of update reach the same field (the pressure up to a
    // constant, which no wall fixes).
    const geominfo& g = grid.gl;
    double d[2] = {0, 0}, pm[2] = {0, 0};
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j) {
        pm[0] += s.f.u(0, j, k, 1, 4) - first(0, j, k, 1, 4);
        pm[1] += 1;
      }
    grsum(pm, 2, g);
    for (int c = 2; c <= 4; ++c)
      for (int k = 0; k < g.nzpn; ++k)
        for (int j = 0; j < g.nypn; ++j) {
          const double shift = c == 4 ? pm[0] / pm[1] : 0.0;
          d[0] = std::max(d[0], std::abs(s.f.u(0, j, k, 1, c) - shift - first(0, j, k, 1, c)));
          if (c < 4) d[1] = std::max(d[1], std::abs(first(0, j, k, 1, c)));
        }
    grhigh(d, 2, g);
    EXPECT_LT(d[0], 1e-6 * d[1]);
  }
  bcs.top_rigid = false;
  iterpars.redblack = false;
}

// The rigid rotation that the free-slip walls leave free is not an exact
// null vector of the discrete operator; the cycles take its part out of the
// residual on every level and out of the solution before every cycle, so
// that every kernel reaches a tight tolerance (without that the horizontal
// residual levelled off near 1e-5 of the right-hand side) and the tight
// solution is the loose one made more exact, not one that drifted along
// the rotation.
TEST(StokesShellSolve, YinYangShellConvergesTightlyWithEveryKernel) {
  for (const char* kernel : {"classic", "stencil", "xyz", "cell"}) {
    stokestest::build(stokestest::yinyang(8));
    iterpars.maxits = 40;
    iterpars.relax_kernel = kernel;
    iterpars.store_stencil = std::string(kernel) == "stencil" || std::string(kernel) == "cell";
    multig.nzmin = 2;  // two levels, the coarse one of two cell layers
    multig.alpha_multi = 1.0;
    multig.nrelax1 = multig.nrelax2 = 3;
    FArray<double, 5> loose;
    for (double errmax : {1e-6, 1e-9}) {
      Shell s(grid.gl, shell_shape);
      const SolveOutput r = s.solve(errmax);
      EXPECT_FALSE(r.warned) << kernel << " " << errmax;
      EXPECT_LE(r.last, errmax) << kernel;
      const geominfo& g = grid.gl;
      if (!loose.allocated()) {
        loose.allocate(vp_layout(g));
        std::copy(s.f.u.data(), s.f.u.data() + s.f.u.size(), loose.data());
        continue;
      }
      double d = 0;
      for (int c = 1; c <= 3; ++c)
        for (int b = 1; b <= g.nbpn; ++b)
          for (int k = 0; k < g.nzpn; ++k)
            for (int j = 0; j < g.nypn; ++j)
              for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i)
                d = std::max(d, std::abs(s.f.u(i, j, k, b, c) - loose(i, j, k, b, c)));
      grhigh(&d, 1, g);
      EXPECT_LT(d, 1e-5 * s.vmax()) << kernel;
      double omega[3];
      calc_netrotation(s.f.u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, false, omega);
      const double w = std::sqrt(omega[0] * omega[0] + omega[1] * omega[1] + omega[2] * omega[2]);
      EXPECT_LT(w * (grid.r_cmb + grid.domain_depth), 1e-3 * s.vmax()) << kernel;
    }
  }
  iterpars.relax_kernel = "classic";
  iterpars.store_stencil = false;
  multig.nrelax1 = multig.nrelax2 = 3;
}

}  // namespace
}  // namespace orv
