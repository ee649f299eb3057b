// mpi-procs: 1 4
// Multigrid Stokes solves on a Yin-Yang shell with free-slip walls, driven
// by a density anomaly of one spherical harmonic with variable viscosity:
// every kernel converges to tight tolerances and leaves no net rotation in
// the velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "conditions/mean_flow.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "shell_solve.hpp"
#include "state/iterpars.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using shelltest::Shell;
using shelltest::shell_shape;
using shelltest::SolveOutput;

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
    writable(iterpars).maxits = 40;
    writable(iterpars).relax_kernel = kernel;
    writable(iterpars).store_stencil = std::string(kernel) == "stencil" || std::string(kernel) == "cell";
    writable(multig).nzmin = 2;  // two levels, the coarse one of two cell layers
    writable(multig).maxcoarseits = 50;
    writable(multig).alpha_multi = 1.0;
    writable(multig).nrelax1 = writable(multig).nrelax2 = 3;
    FArray<double, 5> loose;
    for (double errmax : {1e-6, 1e-8}) {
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
  writable(iterpars).relax_kernel = "classic";
  writable(iterpars).store_stencil = false;
  writable(multig).nrelax1 = writable(multig).nrelax2 = 3;
  writable(multig).maxcoarseits = 200;
}

}  // namespace
}  // namespace orv
