// The kernels that read stored stencils solve the Stokes system to the
// classic kernel's solution: the isoviscous eigenmode of a 2-D box and
// falling spheres of high viscosity in a 3-D box, one process; the point
// and cell smoothers in multigrid cycles, the direct kernel as the start-up
// sets it (one dense solve of the single-grid iteration).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "stokes/stokes_solve.hpp"
#include "stokes_test_fields.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using stokestest::Fields;

struct Problem {
  stokestest::Shape shape;
  bool spheres;  // falling spheres, else the eigenmode
  std::vector<const char*> kernels;
};

// Solves the problem with kernel k to a relative residual of 1e-9.
FArray<double, 5> solve(const Problem& p, const char* kernel) {
  stokestest::build(p.shape);
  const geominfo& g = grid.gl;
  Fields f(g);
  constexpr double pi = std::numbers::pi;
  auto in_sphere = [&](int gx, int gy, int gz) {
    static const double c[3][3] = {{0.3, 0.3, 0.6}, {0.7, 0.6, 0.4}, {0.4, 0.7, 0.3}};
    const double x = (gx + 0.5) / p.shape.nx, y = (gy + 0.5) / p.shape.ny, z = (gz + 0.5) / p.shape.nz;
    for (const auto& s : c)
      if ((x - s[0]) * (x - s[0]) + (y - s[1]) * (y - s[1]) + (z - s[2]) * (z - s[2]) < 0.03) return true;
    return false;
  };
  stokestest::set_viscosity(f, g, [&](int gx, int gy, int gz, int) {
    return p.spheres && in_sphere(gx, gy, gz) ? 30.0 : 1.0;
  });
  for (int k = 0; k < f.nz; ++k)
    for (int j = 0; j < f.ny; ++j)
      for (int i = 0; i < f.nx; ++i) {
        const double x = (g.ix0 + i + 0.5) * g.dx, z = g.z(0, k);
        f.rhs(i, j, k, 1, 3) = p.spheres ? (in_sphere(g.ix0 + i, g.iy0 + j, g.iz0 + k) ? 1.0 : 0.0)
                                         : std::cos(pi * x) * std::sin(pi * z);
      }
  const std::string name = kernel;
  writable(iterpars).relax_kernel = kernel;
  writable(iterpars).store_stencil = name != "classic";
  writable(iterpars).maxits = 200;
  writable(iterpars).minits = 0;
  writable(control).quiet = getenv("LOUD") == nullptr;
  if (name == "direct") {
    const bool redblack = iterpars.redblack;
    writable(iterpars).maxits = 1;
    writable(iterpars).redblack = false;
    SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
    iter_solve({}, {}, {}, f.rho.view(), f.eta.view(), f.u.view(), f.rhs.view(), g, 1e-9, 0.01, sd);
    writable(iterpars).redblack = redblack;
  } else {
    SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
    multigrid_solve(f.u.view(), {}, {}, {}, f.rho.view(), f.eta.view(), f.rhs.view(), 1e-9, 0.01, sd);
  }
  writable(control).quiet = false;
  writable(iterpars).relax_kernel = "classic";
  writable(iterpars).store_stencil = false;
  // The pressure of a closed box is fixed up to a constant.
  double mean = 0;
  for (int k = 0; k < f.nz; ++k)
    for (int j = 0; j < f.ny; ++j)
      for (int i = 0; i < f.nx; ++i) mean += f.u(i, j, k, 1, 4);
  mean /= double(f.nx) * f.ny * f.nz;
  for (int k = 0; k < f.nz; ++k)
    for (int j = 0; j < f.ny; ++j)
      for (int i = 0; i < f.nx; ++i) f.u(i, j, k, 1, 4) -= mean;
  return f.u;
}

TEST(StencilKernels, SolveToTheClassicSolution) {
  const Problem problems[] = {
      {stokestest::box2d(32), false, {"stencil", "stencila", "stencilc", "direct"}},
      {stokestest::box3d(16), true, {"stencil", "stencila", "stencilc", "cell"}},
      {stokestest::box3d(8), true, {"direct"}},
  };
  for (const Problem& p : problems) {
    const FArray<double, 5> classic = solve(p, "classic");
    const int nx = p.shape.nx, ny = p.shape.ny, nz = p.shape.nz;
    for (const char* kernel : p.kernels) {
      const FArray<double, 5> u = solve(p, kernel);
      for (int c = 1; c <= 4; ++c) {
        if (ny == 1 && c == 2) continue;
        double scale = 0, diff = 0;
        for (int k = 0; k < nz; ++k)
          for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
              scale = std::max(scale, std::abs(classic(i, j, k, 1, c)));
              diff = std::max(diff, std::abs(u(i, j, k, 1, c) - classic(i, j, k, 1, c)));
            }
        EXPECT_LT(diff, 1e-8 * scale) << kernel << " " << nx << "x" << ny << "x" << nz << " component " << c;
      }
    }
  }
}

}  // namespace
}  // namespace orv
