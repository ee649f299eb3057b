// Direct Stokes solution on one process, with the stencils of a uniform
// viscosity built here from the Cartesian coefficient rules with the walls
// folded in: the isoviscous eigenmodes of a free-slip box (2-D, and 3-D
// with periodic sides) come out as the exact discrete solution; a no-slip
// box agrees with the multigrid solve of the on-the-fly operator; a
// Poiseuille flow between rigid plates in a periodic channel keeps the
// velocity of its first face; singular systems and refused settings stop
// the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/farray.hpp"
#include "multigrid/level_grid_fixture.hpp"
#include "uniform_stencils.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/viscosity_slots.hpp"
#include "driver/relax_kernel.hpp"
#include "state/iterpars.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/direct_solve.hpp"
#include "stokes/solver_data.hpp"
#include "stokes/stokes_solve.hpp"
#include "support/death_test_output.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using stokestest::Stencils;
using stokestest::uniform_stencils;

constexpr double pi = 3.141592653589793;

struct Box {
  FArray<double, 5> u, f;
  Stencils a;
  void setup(const char* x_bc, const char* y_bc, bool rigid, int nx, int ny, int nz) {
    leveltest::build_grid("cartesian", nx, ny, nz);
    writable(bcs).x_bc = x_bc;
    writable(bcs).y_bc = y_bc;
    writable(bcs).x_periodic = writable(bcs).x_bc == "ww";
    writable(bcs).y_periodic = writable(bcs).y_bc == "ww";
    writable(bcs).top_rigid = writable(bcs).bot_rigid = rigid;
    const geominfo& g = grid.gl;
    u.allocate(vp_layout(g));
    f.allocate(vp_layout(g));
    a = uniform_stencils(g, true);
  }
  void run() {
    const geominfo& g = grid.gl;
    direct_solver(u.view(), f.view(), a.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, ::testsupport::walls(),
                  iterpars.store_stencil);
  }
  std::string solve() {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
  }
};

// Discrete wavenumber of a mode of wavenumber k on spacing h.
double discrete(double k, double h) { return 2 / h * std::sin(k * h / 2); }

// Buoyancy cos(kx x) cos(ky y) sin(pi z) in the z equation gives vz of the
// same shape with amplitude -(Kx^2 + Ky^2) / (Kx^2 + Ky^2 + Kz^2)^2 in the
// discrete wavenumbers.
double eigenmode_error(Box& b, double kx, double ky) {
  const geominfo& g = grid.gl;
  for (int k = 0; k < g.nzpn; ++k)
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i)
        b.f(i, j, k, 1, 3) = std::cos(kx * (i + 0.5) * g.dx) * std::cos(ky * (j + 0.5) * g.dy) * std::sin(pi * g.z(0, k));
  const std::string out = b.solve();
  EXPECT_NE(out.find(" Calling LINPACK solver\n"), std::string::npos) << out;
  EXPECT_NE(out.find(control.twod_xz ? " -condition of matrix = " : "Condition of Matrix = "), std::string::npos);
  const double hz = g.dz(0, 0) + g.dz(1, 0);
  const double kh2 = std::pow(discrete(kx, g.dx), 2) + std::pow(discrete(ky, g.dy), 2) * !control.twod_xz;
  const double kz2 = std::pow(discrete(pi, hz), 2);
  const double amp = -kh2 / ((kh2 + kz2) * (kh2 + kz2));
  double err = 0, top = 0;
  for (int k = 0; k < g.nzpn; ++k)
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i) {
        const double exact = amp * std::cos(kx * (i + 0.5) * g.dx) * std::cos(ky * (j + 0.5) * g.dy) * std::sin(pi * g.z(0, k));
        err = std::max(err, std::abs(b.u(i, j, k, 1, 3) - exact));
        top = std::max(top, std::abs(exact));
      }
  return err / top;
}

TEST(DirectSolver, FreeSlipBoxEigenmode) {
  Box b;
  b.setup("rr", "rr", false, 16, 1, 16);
  EXPECT_LT(eigenmode_error(b, pi, 0), 1e-10);
  const geominfo& g = grid.gl;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(b.u(0, 0, k, 1, 1), 0.0);  // wall faces
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(b.u(i, 0, 0, 1, 3), 0.0);
    EXPECT_EQ(b.u(i, 0, 5, 1, 2), 0.0);  // no y velocity in the x-z plane
  }
  EXPECT_EQ(b.u(15, 0, 15, 1, 4), 0.0);  // the pressure level
  (void)g;
}

// Periodic sides with free-slip top and bottom leave a uniform horizontal
// flow free: the first face of each periodic direction is pinned.
TEST(DirectSolver, PeriodicEigenmodes) {
  Box b;
  b.setup("ww", "rr", false, 16, 1, 8);
  EXPECT_LT(eigenmode_error(b, 2 * pi / (grid.gl.dx * grid.nxtot), 0), 1e-10);
  Box c;
  c.setup("ww", "ww", false, 8, 8, 4);
  EXPECT_LT(eigenmode_error(c, 2 * pi / (grid.gl.dx * grid.nxtot), 2 * pi / (grid.gl.dy * grid.nytot)), 1e-10);
}

// Between rigid plates the walls fix the flow: the first face is solved
// for, not pinned. A uniform push -1 along x gives the plane Poiseuille
// profile z (1 - z) / 2 to second order in the spacing.
TEST(DirectSolver, PoiseuilleChannelKeepsItsFirstFace) {
  Box b;
  b.setup("ww", "rr", true, 8, 1, 16);
  const geominfo& g = grid.gl;
  for (int k = 0; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i) b.f(i, 0, k, 1, 1) = -1.0;
  b.solve();
  for (int k = 0; k < g.nzpn; ++k) {
    const double z = g.z(1, k);
    for (int i = 0; i < g.nxpn; ++i) EXPECT_NEAR(b.u(i, 0, k, 1, 1), z * (1 - z) / 2, 2e-3) << i << " " << k;
  }
  EXPECT_GT(b.u(0, 0, 0, 1, 1), 0.01);
}

// A 16 x 16 no-slip box: the direct solution from folded stencils and the
// multigrid solution of the on-the-fly operator with the wall rules agree.
TEST(DirectSolver, AgreesWithTheMultigridSolveInANoSlipBox) {
  Box b;
  b.setup("nn", "rr", true, 16, 1, 16);
  const geominfo& g = grid.gl;
  for (int k = 0; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i)
      b.f(i, 0, k, 1, 3) = std::cos(pi * (i + 0.5) * g.dx) * std::sin(pi * g.z(0, k)) + 0.3 * (i - 7.5) * g.dx;
  b.solve();

  writable(refstat).density_mode = 0;
  set_viscosity_slots();
  FArray<double, 5> u(vp_layout(g)), eta(multi_layout(g, viscostuff.nviscpoints));
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn; ++j)
      for (int i = -1; i <= g.nxpn; ++i) eta(i, j, k, 1, viscostuff.exx) = 1.0;
  interp_visc(eta.view(), rho.view(), g, true);
  writable(iterpars).maxits = 200;
  writable(control).quiet = true;
  SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
  testing::internal::CaptureStdout();
  multigrid_solve(u.view(), {}, {}, {}, rho.view(), eta.view(), b.f.view(), 1e-12, viscostuff.eta_conv, sd);
  testing::internal::GetCapturedStdout();
  writable(control).quiet = false;
  double diff = 0, top = 0;
  for (int c : {1, 3})
    for (int k = 0; k < g.nzpn; ++k)
      for (int i = 0; i < g.nxpn; ++i) {
        diff = std::max(diff, std::abs(u(i, 0, k, 1, c) - b.u(i, 0, k, 1, c)));
        top = std::max(top, std::abs(b.u(i, 0, k, 1, c)));
      }
  EXPECT_LT(diff / top, 1e-8);
}

TEST(DirectSolver, SingularSystemsAndRefusals) {
  Box b;
  b.setup("rr", "rr", false, 4, 1, 4);
  Stencils good = b.a;
  // A cell whose continuity coefficients vanish: a zero row.
  for (int k = 1; k <= 6; ++k) b.a(k, 1, 0, 1, 1, 4) = 0.0;
  EXPECT_ENDS_RUN(b.run(), "ERROR: matrix is singular!\n");
  // Nearly so: singular in all but rounding.
  for (int k = 1; k <= 6; ++k) b.a(k, 1, 0, 1, 1, 4) = 1e-30 * good(k, 1, 0, 1, 1, 4);
  EXPECT_ENDS_RUN(b.run(), "ERROR: matrix is singular! The direct Stokes system of order 48 has a reciprocal");
  b.a = good;
  writable(bcs).x_bc = "pr";
  EXPECT_ENDS_RUN(b.run(), "ERROR: permeable sides not implemented in direct_solver");
  writable(bcs).x_bc = "rr";
  writable(control).yinyang = true;
  EXPECT_ENDS_RUN(b.run(), "ERROR: Direct_solver not implemented for yin-yang");
  writable(control).yinyang = false;
}

}  // namespace
}  // namespace orv
