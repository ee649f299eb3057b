// Multigrid and single-grid Stokes solves under mpirun: the isoviscous
// eigenmode of a 2-D box reaches the exact discrete solution and its error
// against the continuous one falls fourfold per grid halving; red-black and
// Jacobi sweeps reach the same solution; a Couette flow driven by a moving
// top has no buoyancy to scale with and still converges to the linear
// profile; the solve prints its scale, the initial and every cycle's
// residuals.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "base/farray.hpp"
#include "conditions/sidesbcs.hpp"
#include "level_grid_fixture.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/multig.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "stokes/stokes_solve.hpp"

namespace orv {
namespace {

constexpr double pi = 3.141592653589793;

// Fields of a Stokes problem on the finest grid: uniform density and
// viscosity 1, the right-hand side rhs_z(x, z) at the z-faces.
struct Problem {
  FArray<double, 5> u, rhs, eta;
  FArray<double, 4> rho;
  SolverData sd;

  Problem(int nx, int nz, const std::function<double(double, double)>& rhs_z) {
    const geominfo& g = grid.gl;
    refstat.density_mode = 0;
    set_viscosity_slots();
    u.allocate(vp_layout(g));
    rhs.allocate(vp_layout(g));
    rho.allocate(scalar_layout(g));
    eta.allocate(multi_layout(g, viscostuff.nviscpoints));
    rho.fill(1.0);
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn; ++j)
        for (int i = -1; i <= g.nxpn; ++i) {
          eta(i, j, k, 1, viscostuff.exx) = 1.0;
          if (k >= 0) rhs(i, j, k, 1, 3) = rhs_z((g.ix0 + i + 0.5) * g.dx, g.z(0, k));
        }
    interp_visc(eta.view(), rho.view(), g, true);
  }
  void solve(double errmax) {
    multigrid_solve(u.view(), {}, {}, {}, rho.view(), eta.view(), rhs.view(), grid.gl, errmax, viscostuff.eta_conv,
                    sd);
  }
};

// A unit box of n x n cells in the x-z plane (the default aspect ratio 1)
// with free-slip walls all round.
void box(int n) {
  leveltest::build_grid("cartesian", n, 1, n);
  bcs.x_bc = bcs.y_bc = "rr";
  bcs.x_periodic = bcs.y_periodic = false;
}

// Largest error of vz against the eigenmode of amplitude factor `amp`
// (cos(pi x) sin(pi z) shape), relative to the largest |vz|.
double eigen_error(const Problem& p, double amp) {
  const geominfo& g = grid.gl;
  double e[2] = {0.0, 0.0};
  for (int k = 1; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i) {
      const double x = (g.ix0 + i + 0.5) * g.dx, z = g.z(0, k);
      const double exact = amp * std::cos(pi * x) * std::sin(pi * z);
      e[0] = std::max(e[0], std::abs(p.u(i, 0, k, 1, 3) - exact));
      e[1] = std::max(e[1], std::abs(exact));
    }
  grhigh(e, 2, g);
  return e[0] / e[1];
}

// The exact discrete and the continuous amplitudes of the eigenmode on an
// n x n unit box (vz = -R Kx^2 / (Kx^2 + Kz^2)^2 cos(kx) sin(pi z), R = 1).
double discrete_amp(int n) {
  const double h = 1.0 / n;
  const double kx = 2 / h * std::sin(pi * h / 2), kz = kx;
  return -kx * kx / ((kx * kx + kz * kz) * (kx * kx + kz * kz));
}
constexpr double continuous_amp = -1.0 / (4 * pi * pi);

double eigen_rhs(double x, double z) { return std::cos(pi * x) * std::sin(pi * z); }

TEST(StokesSolveMpi, EigenmodeReachesTheDiscreteSolution) {
  double cont_err[2];
  for (int m = 0; m < 2; ++m) {
    const int n = m == 0 ? 8 : 16;
    box(n);
    iterpars.maxits = 100;
    control.quiet = true;
    Problem p(n, n, eigen_rhs);
    p.solve(1e-11);
    EXPECT_LT(eigen_error(p, discrete_amp(n)), 1e-8) << n;
    cont_err[m] = eigen_error(p, continuous_amp);
  }
  EXPECT_NEAR(cont_err[0] / cont_err[1], 4.0, 0.2);
  control.quiet = false;
}

TEST(StokesSolveMpi, RedBlackAndJacobiReachTheSameSolution) {
  for (bool rb : {false, true}) {
    box(8);
    iterpars.maxits = 100;
    iterpars.redblack = rb;
    control.quiet = true;
    Problem p(8, 8, eigen_rhs);
    p.solve(1e-11);
    EXPECT_LT(eigen_error(p, discrete_amp(8)), 1e-8) << "redblack " << rb;
  }
  iterpars.redblack = false;
  control.quiet = false;
}

TEST(StokesSolveMpi, PrintsScaleAndOneLinePerCycle) {
  box(8);
  Problem p(8, 8, eigen_rhs);
  testing::internal::CaptureStdout();
  p.solve(1e-3);
  const std::string out = testing::internal::GetCapturedStdout();
  if (mynode_global() != 0) return;
  std::istringstream in(out);
  std::string line;
  int scale = 0, initial = 0, cycles = 0, last = 0;
  while (std::getline(in, line)) {
    if (line.rfind("rms rhs :", 0) == 0) ++scale;
    if (line.rfind("  Initial rrms :   0", 0) == 0) ++initial;
    if (line.rfind("  Cycle & rrms :", 0) == 0) {
      ++cycles;
      last = std::stoi(line.substr(16, 4));
      EXPECT_EQ(line.size(), 16u + 4 + 10 + 4 * 11) << line;
    }
  }
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(initial, 1);
  EXPECT_GE(cycles, 1);
  EXPECT_EQ(last, cycles);
}

TEST(StokesSolveMpi, CouetteFlowWithoutBuoyancy) {
  leveltest::build_grid("cartesian", 16, 1, 8);
  bcs.x_bc = "ww";
  bcs.x_periodic = true;
  bcs.top_rigid = bcs.moving_top = true;
  bcs.bot_rigid = true;
  bcs.v_spread = 1.0;
  control.quiet = true;
  iterpars.maxits = 100;
  Problem p(16, 8, [](double, double) { return 0.0; });
  // The moving top enters through the wall values of the initial field.
  vp_sidesbcs(p.u, grid.gl);
  p.solve(1e-9);
  const geominfo& g = grid.gl;
  for (int k = 0; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i) ASSERT_NEAR(p.u(i, 0, k, 1, 1), g.z(1, k), 1e-7) << i << " " << k;
  bcs.top_rigid = bcs.moving_top = bcs.bot_rigid = bcs.x_periodic = false;
  control.quiet = false;
}

}  // namespace
}  // namespace orv
