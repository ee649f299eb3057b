// Every smoother kernel of the multigrid Stokes solve that relaxes more
// than one equation at a time (the three momentum equations together, or
// a cell's velocities with its pressure) reaches the solution of the
// classic kernel: the isoviscous eigenmode of a 2-D box and falling
// spheres ten times more viscous than their surroundings in a 3-D box, on
// every process layout. (At 8^3 a contrast of 1000 is too much for the
// multigrid cycles of any kernel; bench/stokes_bench compares the kernels
// on the full case.) The cell kernel converges with its default settings on
// temperature-dependent viscosities of strong contrast, the three-component
// sweep with alpha_mom 1.0.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
#include "driver/relax_kernel.hpp"
#include "state/iterpars.hpp"
#include "state/multig.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/stokes_solve.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

constexpr double pi = 3.141592653589793;

using Fn = std::function<double(double, double, double)>;

struct Case {
  const char* name;
  int nx, ny, nz;
  Fn eta;    // at cell centres
  Fn rhs_z;  // at z-faces
};

bool in_sphere(double x, double y, double z) {
  static const double centres[4][3] = {{0.3, 0.3, 0.4}, {0.7, 0.4, 0.6}, {0.4, 0.7, 0.7}, {0.65, 0.7, 0.3}};
  for (const auto& s : centres) {
    const double dx = x - s[0], dy = y - s[1], dz = z - s[2];
    if (dx * dx + dy * dy + dz * dz < 0.04) return true;
  }
  return false;
}

const Case cases[] = {
    {"eigenmode 2-D", 16, 1, 16, [](double, double, double) { return 1.0; },
     [](double x, double, double z) { return std::cos(pi * x) * std::sin(pi * z); }},
    {"falling spheres", 8, 8, 8, [](double x, double y, double z) { return in_sphere(x, y, z) ? 10.0 : 1.0; },
     [](double x, double y, double z) { return in_sphere(x, y, z) ? 1.0 : 0.0; }},
};

// The multigrid solve of case c with relax_kernel `kernel` to a relative
// residual of errmax (the tuned settings from their defaults, alpha_mom
// from `alpha_mom`); returns the field, and in `tuned` the damping the
// solver's data holds afterwards.
FArray<double, 5> solve(const Case& c, const char* kernel, double errmax = 1e-11, double alpha_mom = 0.7,
                        RelaxFactors* tuned = nullptr) {
  leveltest::build_grid("cartesian", c.nx, c.ny, c.nz);
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  writable(bcs).x_periodic = writable(bcs).y_periodic = false;
  writable(grid).anti_squeeze = false;  // on by default in 2-D, refused by the on-the-fly form
  writable(refstat).density_mode = 0;
  writable(control).quiet = true;
  writable(iterpars).maxits = 300;
  writable(iterpars).relax_kernel = kernel;
  writable(iterpars).store_stencil = std::string(kernel) == "cell";
  set_viscosity_slots();
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g)), rhs(vp_layout(g)), eta(multi_layout(g, viscostuff.nviscpoints));
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn; ++j)
      for (int i = -1; i <= g.nxpn; ++i) {
        const double x = (g.ix0 + i + 0.5) * g.dx, y = (g.iy0 + j + 0.5) * g.dy;
        eta(i, j, k, 1, viscostuff.exx) = c.eta(x, y, g.z(1, k));
        if (k >= 0) rhs(i, j, k, 1, 3) = c.rhs_z(x, y, g.z(0, k));
      }
  scalar_sidesbcs(component(eta.view(), viscostuff.exx), g, -1.0);
  interp_visc(eta.view(), rho.view(), g, true);
  writable(multig).alpha_multi = 1.0;
  writable(multig).nrelax1 = writable(multig).nrelax2 = 3;
  writable(iterpars).alpha_mom = alpha_mom;
  writable(iterpars).alpha_cont = 0.9;
  SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
  multigrid_solve(u.view(), {}, {}, {}, rho.view(), eta.view(), rhs.view(), errmax, viscostuff.eta_conv, sd);
  if (tuned != nullptr) *tuned = sd.relax;
  writable(iterpars).relax_kernel = "classic";
  writable(iterpars).store_stencil = false;
  writable(control).quiet = false;
  return u;
}

// Largest difference of the velocities and of the pressures (each less its
// mean over the domain) of two fields, relative to the largest value of
// each, over the owned cells of every process.
void compare(const FArray<double, 5>& a, const FArray<double, 5>& b, const std::string& what, double tol = 1e-8) {
  const geominfo& g = grid.gl;
  double pm[3] = {0, 0, 0};
  for (int k = 0; k < g.nzpn; ++k)
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i) {
        pm[0] += a(i, j, k, 1, 4);
        pm[1] += b(i, j, k, 1, 4);
        pm[2] += 1;
      }
  grsum(pm, 3, g);
  double d[4] = {0, 0, 0, 0};  // velocity and pressure: difference, size
  for (int c = 1; c <= 4; ++c)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = 0; i < g.nxpn; ++i) {
          const double va = c == 4 ? a(i, j, k, 1, c) - pm[0] / pm[2] : a(i, j, k, 1, c);
          const double vb = c == 4 ? b(i, j, k, 1, c) - pm[1] / pm[2] : b(i, j, k, 1, c);
          const int q = c == 4 ? 2 : 0;
          d[q] = std::max(d[q], std::abs(va - vb));
          d[q + 1] = std::max(d[q + 1], std::abs(vb));
        }
  grhigh(d, 4, g);
  EXPECT_LT(d[0], tol * d[1]) << what << ": velocity";
  EXPECT_LT(d[2], tol * d[3]) << what << ": pressure";
}

TEST(StokesKernelsMpi, EveryKernelReachesTheClassicSolution) {
  for (const Case& c : cases) {
    const FArray<double, 5> ref = solve(c, "classic");
    for (const char* kernel : {"xyz", "xyzNO", "cell"}) compare(solve(c, kernel), ref, std::string(c.name) + " " + kernel);
  }
}

// A temperature-dependent viscosity exp(E (0.5 - T)) of contrast `contrast`
// over a conductive profile with a convective perturbation, and its buoyancy
// (Rayleigh number 1e5).
Case contrast_case(const char* name, int nx, int ny, int nz, double contrast) {
  const double e = std::log(contrast);
  const auto temp = [](double x, double y, double z) {
    return 1 - z + 0.1 * std::cos(pi * x) * (1 + 0.5 * std::cos(pi * y)) * std::sin(pi * z);
  };
  return {name, nx, ny, nz, [=](double x, double y, double z) { return std::exp(e * (0.5 - temp(x, y, z))); },
          [=](double x, double y, double z) { return 1e5 * temp(x, y, z); }};
}

// The cell smoother's Jacobi sweep moves a face by the corrections of both
// its cells; across strong viscosity jumps that overshoots, and its cycles
// diverged (more sweeps only made it worse) until the run stopped, or
// recovered only after many diverging cycles. A diverging cycle now lowers
// the damping: both cases converge with the default settings (a failure
// would end the program), to the result of the classic kernel.
TEST(StokesKernelsMpi, CellKernelConvergesOnStrongContrastsWithDefaults) {
  for (const Case& c : {contrast_case("2-D contrast 1e6", 32, 1, 32, 1e6), contrast_case("3-D contrast 1e4", 8, 8, 8, 1e4)}) {
    RelaxFactors tuned;
    const FArray<double, 5> cell = solve(c, "cell", 1e-4, 0.7, &tuned);
    // The damping was lowered on the way (the Jacobi sweep overshoots with
    // the default 0.7), in the solver's data; the setting stays.
    EXPECT_LT(tuned.alpha_mom, 0.65) << c.name;
    EXPECT_EQ(iterpars.alpha_mom, 0.7) << c.name;
    const FArray<double, 5> ref = solve(c, "classic", 1e-4);
    compare(cell, ref, std::string(c.name), 1e-2);
  }
  writable(iterpars).alpha_mom = 0.7;
  writable(iterpars).alpha_cont = 0.9;
  writable(multig).nrelax1 = writable(multig).nrelax2 = 3;
}

// The sweep that corrects vx, vy and vz together from one residual
// overshoots in three dimensions above alpha_mom 0.7 (each residual holds
// the cross terms of the other two components), and no coarse correction
// mends that: with alpha_mom 1.0 its V- and F-cycles halved alpha_multi
// until the run stopped, where the classic kernel converges. A diverging
// cycle now lowers alpha_mom to 0.7, and both reach the classic solution.
TEST(StokesKernelsMpi, SimultaneousSweepConvergesWithFullDamping) {
  const Case& c = cases[1];
  const FArray<double, 5> ref = solve(c, "classic", 1e-8, 1.0);
  for (const bool f_cycle : {false, true}) {
    writable(multig).f_cycle = f_cycle;
    RelaxFactors tuned;
    const FArray<double, 5> xyz = solve(c, "xyz", 1e-8, 1.0, &tuned);
    EXPECT_EQ(tuned.alpha_mom, 0.7) << "f_cycle " << f_cycle;
    compare(xyz, ref, std::string("xyz, alpha_mom 1.0, f_cycle ") + (f_cycle ? "on" : "off"), 1e-5);
  }
  writable(multig).f_cycle = false;
  writable(iterpars).alpha_mom = 0.7;
}

}  // namespace
}  // namespace orv
