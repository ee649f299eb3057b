// mpi-procs: 1 2 4
// Multigrid Stokes solves in spherical geometry, driven by a density anomaly
// of one spherical harmonic with variable viscosity: a spherical annulus
// under a rigid lid converges (and red-black and Jacobi sweeps reach the
// same field).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"
#include "stokes/stokes_solve.hpp"
#include "shell_solve.hpp"

namespace orv {
namespace {

using shelltest::annulus_shape;
using shelltest::Shell;
using shelltest::SolveOutput;

TEST(StokesShellSolve, RigidLidAnnulusConvergesAlikeWithRedBlackAndJacobi) {
  FArray<double, 5> first;
  for (bool rb : {true, false}) {
    stokestest::build(stokestest::annulus(64, 16));
    writable(bcs).top_rigid = true;
    writable(iterpars).redblack = rb;
    writable(iterpars).maxits = 40;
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
  writable(bcs).top_rigid = false;
  writable(iterpars).redblack = false;
}

}  // namespace
}  // namespace orv
