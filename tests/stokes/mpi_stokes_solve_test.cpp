// Multigrid and single-grid Stokes solves under mpirun: the isoviscous
// eigenmode of a 2-D box reaches the exact discrete solution and its error
// against the continuous one falls fourfold per grid halving; red-black and
// Jacobi sweeps reach the same solution; a Couette flow driven by a moving
// top has no buoyancy to scale with and still converges to the linear
// profile; the solve prints its scale, the initial and every cycle's
// residuals; a restart after a blown-up cycle is judged from the zero field.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "base/farray.hpp"
#include "conditions/sidesbcs.hpp"
#include "multigrid/level_grid_fixture.hpp"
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
#include "state/settings_writer.hpp"
#include "stokes/stokes_solve.hpp"
#include "driver/relax_kernel.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

constexpr double pi = 3.141592653589793;

// Fields of a Stokes problem on the finest grid: uniform density and
// viscosity 1, the right-hand side rhs_z(x, z) at the z-faces.
struct Problem {
  FArray<double, 5> u, rhs, eta;
  FArray<double, 4> rho;
  SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};

  Problem(int nx, int nz, const std::function<double(double, double)>& rhs_z) {
    const geominfo& g = grid.gl;
    writable(refstat).density_mode = 0;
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
    multigrid_solve(u.view(), {}, {}, {}, rho.view(), eta.view(), rhs.view(), errmax, viscostuff.eta_conv,
                    sd);
  }
};

// A unit box of n x n cells in the x-z plane (the default aspect ratio 1)
// with free-slip walls all round.
void box(int n) {
  leveltest::build_grid("cartesian", n, 1, n);
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  writable(bcs).x_periodic = writable(bcs).y_periodic = false;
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
    writable(iterpars).maxits = 100;
    writable(control).quiet = true;
    Problem p(n, n, eigen_rhs);
    p.solve(1e-11);
    EXPECT_LT(eigen_error(p, discrete_amp(n)), 1e-8) << n;
    cont_err[m] = eigen_error(p, continuous_amp);
  }
  EXPECT_NEAR(cont_err[0] / cont_err[1], 4.0, 0.2);
  writable(control).quiet = false;
}

TEST(StokesSolveMpi, RedBlackAndJacobiReachTheSameSolution) {
  for (bool rb : {false, true}) {
    box(8);
    writable(iterpars).maxits = 100;
    writable(iterpars).redblack = rb;
    writable(control).quiet = true;
    Problem p(8, 8, eigen_rhs);
    p.solve(1e-11);
    EXPECT_LT(eigen_error(p, discrete_amp(8)), 1e-8) << "redblack " << rb;
  }
  writable(iterpars).redblack = false;
  writable(control).quiet = false;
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
  writable(bcs).x_bc = "ww";
  writable(bcs).x_periodic = true;
  writable(bcs).top_rigid = writable(bcs).moving_top = true;
  writable(bcs).bot_rigid = true;
  writable(bcs).v_spread = 1.0;
  writable(control).quiet = true;
  writable(iterpars).maxits = 100;
  Problem p(16, 8, [](double, double) { return 0.0; });
  // The moving top enters through the wall values of the initial field.
  vp_sidesbcs(p.u, grid.gl, ::testsupport::walls());
  p.solve(1e-9);
  const geominfo& g = grid.gl;
  for (int k = 0; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i) ASSERT_NEAR(p.u(i, 0, k, 1, 1), g.z(1, k), 1e-7) << i << " " << k;
  writable(bcs).top_rigid = writable(bcs).moving_top = writable(bcs).bot_rigid = writable(bcs).x_periodic = false;
  writable(control).quiet = false;
}

// The scale of the relative residual falls back step by step: the lateral
// departure of the buoyancy; for a layered right-hand side (one whose
// departure is rounding only) the rms of the whole right-hand side, and the
// solve still reaches the exact answer (no flow); for a zero right-hand side and a zero field the field is exact
// and no cycle runs. (A zero right-hand side with wall-driven flow scales
// by the initial residual: the Couette case above.)
TEST(StokesSolveMpi, ScaleFallsBackFromLateralToWholeToExact) {
  struct Case {
    const char* name;
    std::function<double(double, double)> rhs_z;
    double lateral, whole;  // rms of the lateral departure and of the whole
    bool cycles;            // whether any cycle runs
  } cases[] = {
      {"lateral", [](double x, double z) { return 3 + std::cos(pi * x) * std::sin(pi * z); }, 0, 0, true},
      {"layered", [](double, double z) { return 1 + z; }, 0, 0, true},
      {"zero", [](double, double) { return 0.0; }, 0, 0, false},
  };
  for (Case& c : cases) {
    box(8);
    writable(bcs).x_bc = "ww";
    writable(bcs).x_periodic = true;
    writable(iterpars).maxits = 50;
    Problem p(8, 8, c.rhs_z);
    const geominfo& g = grid.gl;
    // The two rms by hand over the owned z-faces of the cells (equal volumes).
    double s[3] = {0, 0, 0};
    for (int k = 0; k < g.nzpn; ++k)
      for (int i = 0; i < g.nxpn; ++i) {
        const double v = p.rhs(i, 0, k, 1, 3), z = g.z(0, k);
        const double lat = v - c.rhs_z(0.25, z) / 2 - c.rhs_z(0.75, z) / 2;  // cos(pi x) has zero layer mean
        s[0] += lat * lat;
        s[1] += v * v;
        s[2] += 1;
      }
    grsum(s, 3, g);
    const double want = std::string(c.name) == "lateral" ? std::sqrt(s[0] / s[2]) : std::sqrt(s[1] / s[2]);
    EXPECT_NEAR(rhs_scale(p.rhs.view(), p.eta.view(), g, iterpars.normalize_res_by_eta), want, 1e-12 * (1 + want)) << c.name;

    testing::internal::CaptureStdout();
    p.solve(1e-6);
    const std::string out = testing::internal::GetCapturedStdout();
    double umax[1] = {0};  // largest |vx|, |vz|
    for (int k = 0; k < g.nzpn; ++k)
      for (int i = 0; i < g.nxpn; ++i) umax[0] = std::max({umax[0], std::abs(p.u(i, 0, k, 1, 1)),
                                                           std::abs(p.u(i, 0, k, 1, 3))});
    grhigh(umax, 1, g);
    // No flow beyond the target: the lateral flow of unit buoyancy is ~0.03.
    if (std::string(c.name) != "lateral") { EXPECT_LT(umax[0], 1e-7) << c.name << ": no flow"; }
    if (mynode_global() != 0) continue;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << c.name << "\n" << out;
    EXPECT_NE(out.find("  Initial rrms :   0"), std::string::npos) << c.name;
    EXPECT_EQ(out.find("  Cycle & rrms :") != std::string::npos, c.cycles) << c.name << "\n" << out;
  }
  writable(bcs).x_periodic = false;
}

// Reaching maxits without the target is no error, but it is said.
TEST(StokesSolveMpi, MaxitsWithoutConvergenceWarns) {
  box(8);
  writable(iterpars).maxits = 1;
  writable(iterpars).minits = 0;
  Problem p(8, 8, eigen_rhs);
  testing::internal::CaptureStdout();
  p.solve(1e-12);
  const std::string out = testing::internal::GetCapturedStdout();
  writable(iterpars).minits = 1;
  if (mynode_global() != 0) return;
  const std::string warning = " WARNING: CONVERGENCE CRITERION NOT SATISFIED\n";
  ASSERT_NE(out.find(warning), std::string::npos) << out;
  EXPECT_EQ(out.find(warning), out.rfind(warning));
  EXPECT_EQ(out.find("  Cycle & rrms :   2"), std::string::npos) << out;
}

// A smoother that diverges (momentum over-relaxation 1.9) blows the first
// cycle up and the solution is wiped. The restart diverges again from the
// zero field, though to less than the wiped blow-up: it must be judged
// against the zero field (the initial state here) and damped in turn.
TEST(StokesSolveMpi, RestartAfterAWipeIsJudgedFromZero) {
  box(32);
  writable(iterpars).alpha_mom = 1.9;
  writable(iterpars).maxits = 2;
  writable(iterpars).minits = 0;
  Problem p(32, 32, eigen_rhs);
  testing::internal::CaptureStdout();
  p.solve(1e-6);
  const std::string out = testing::internal::GetCapturedStdout();
  if (mynode_global() != 0) return;
  // The measure of a residual line: the largest of its four scaled norms.
  auto measure = [](const std::string& line) {
    std::istringstream in(line.substr(20));
    double a = 0, m = 0;
    in >> a;  // alpha_multi
    for (int e = 0; e < 4; ++e) {
      double v = 0;
      in >> v;
      m = std::max(m, v);
    }
    return m;
  };
  std::istringstream in(out);
  std::string line;
  double zero_state = -1;
  bool after_wipe = false, checked = false;
  while (std::getline(in, line)) {
    if (line.rfind("  Initial rrms :", 0) == 0) zero_state = measure(line);
    if (line.find("- Zeroing solution") != std::string::npos) after_wipe = true;
    if (line.rfind("  Cycle & rrms :", 0) == 0 && after_wipe) {
      after_wipe = false;
      if (measure(line) <= zero_state) continue;
      std::string next;
      std::getline(in, next);
      EXPECT_NE(next.find("Diverging - reducing multi alpha"), std::string::npos) << out;
      checked = true;
    }
  }
  EXPECT_GT(zero_state, 0.0);
  EXPECT_TRUE(checked) << out;
}

// The single-grid solve reaches the discrete eigenmode too.
TEST(StokesSolveMpi, SingleGridReachesTheDiscreteSolution) {
  box(8);
  writable(iterpars).maxits = 20000;
  writable(control).quiet = true;
  Problem p(8, 8, eigen_rhs);
  iter_solve({}, {}, {}, p.rho.view(), p.eta.view(), p.u.view(), p.rhs.view(), grid.gl, 1e-9, 0.01, p.sd);
  EXPECT_LT(eigen_error(p, discrete_amp(8)), 1e-6);
  writable(control).quiet = false;
}

// A second solve with the same level data gives what a fresh one gives:
// the coarse copies of density and viscosity are refilled every time.
TEST(StokesSolveMpi, SecondSolveDoesNotDependOnTheFirst) {
  box(8);
  writable(iterpars).maxits = 3;
  writable(iterpars).minits = 3;
  writable(control).quiet = true;
  Problem first(8, 8, eigen_rhs), fresh(8, 8, eigen_rhs);
  first.solve(1e-12);  // fills first.sd with the coarse copies of viscosity 1
  const geominfo& g = grid.gl;
  for (Problem* p : {&first, &fresh}) {
    p->sd.cycle.alpha_multi = 1.0;
    p->u.fill(0.0);
    for (int k = -1; k <= g.nzpn; ++k)
      for (int i = -1; i <= g.nxpn; ++i) p->eta(i, 0, k, 1, viscostuff.exx) = 1.0 + 9.0 * (g.ix0 + i > 3);
    interp_visc(p->eta.view(), p->rho.view(), g, true);
    p->solve(1e-12);
  }
  double d[1] = {0};
  for (int c = 1; c <= 4; ++c)
    for (int k = 0; k < g.nzpn; ++k)
      for (int i = 0; i < g.nxpn; ++i) d[0] = std::max(d[0], std::abs(first.u(i, 0, k, 1, c) - fresh.u(i, 0, k, 1, c)));
  grhigh(d, 1, g);
  EXPECT_EQ(d[0], 0.0);
  writable(iterpars).minits = 1;
  writable(control).quiet = false;
}

}  // namespace
}  // namespace orv
