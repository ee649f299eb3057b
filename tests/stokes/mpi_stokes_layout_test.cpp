// mpi-procs: 1 2 4 8
// A multigrid Stokes solve with a fixed number of cycles gives, on every
// process layout, the velocities and pressure that one process holding the
// whole grid gives (red-black and Jacobi sweeps, variable viscosity): a
// Cartesian box, a spherical annulus, a spherical patch and the Yin-Yang
// shell (split by block, along z on four processes and in x and y on
// eight). The whole-grid solve runs on every process at once, each on its
// own copy of the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "parallel/geominfo_alloc.hpp"
#include "parallel/level_records.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"
#include "stokes/stokes_solve.hpp"
#include "stokes_test_fields.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using stokestest::Fields;

constexpr double pi = 3.141592653589793;

// One problem on one layout: viscosity varying smoothly over three orders
// of magnitude and a buoyancy of one harmonic in each horizontal direction,
// both functions of the global cell index.
struct Problem {
  Fields f;
  SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
  explicit Problem(const geominfo& g) : f(g) {
    const int nxt = grid.nxtot, nyt = grid.nytot, nzt = grid.nztot;
    stokestest::set_viscosity(f, g, [&](int i, int j, int k, int b) {
      return std::exp(std::log(1e3) * ((i + 0.5) / nxt * (j + 0.5) / nyt - (k + 0.5) / nzt + 0.2 * b));
    });
    f.u.fill(0.0);
    f.rhs.fill(0.0);
    for (int b = 1; b <= f.nb; ++b)
      for (int k = 0; k < f.nz; ++k)
        for (int j = 0; j < f.ny; ++j)
          for (int i = 0; i < f.nx; ++i) {
            const double x = (g.ix0 + i + 0.5) / nxt, y = (g.iy0 + j + 0.5) / nyt, z = double(g.iz0 + k) / nzt;
            f.rhs(i, j, k, b, 3) = std::cos(2 * pi * x) * std::cos(2 * pi * y) * std::sin(pi * z) * (g.ib0 + b);
          }
  }
  void solve(const geominfo& g) {
    multigrid_solve(f.u.view(), {}, {}, {}, f.rho.view(), f.eta.view(), f.rhs.view(), 1e-30, viscostuff.eta_conv,
                    sd);
  }
};

// Sum of component c over the cells g owns and their number (this process).
void owned_sum(const FArray<double, 5>& a, const geominfo& g, int c, double& sum, double& count) {
  sum = count = 0;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) {
          sum += a(i, j, k, b, c);
          count += 1;
        }
}

// Largest difference over this process's owned points between a field of
// this layout (record g) and the whole-grid field (record gw), relative to
// the largest value of the component, for the velocities and the pressure
// (less its mean).
double relative_difference(const FArray<double, 5>& a, const FArray<double, 5>& whole, const geominfo& g,
                           const geominfo& gw) {
  double worst = 0;
  for (int c = 1; c <= 4; ++c) {
    double s[2], sw, nw;
    owned_sum(a, g, c, s[0], s[1]);
    grsum(s, 2, g);
    owned_sum(whole, gw, c, sw, nw);
    const double shift = c == 4 ? s[0] / s[1] - sw / nw : 0.0;
    double d[2] = {0, 0};
    for (int b = 1; b <= g.nbpn; ++b)
      for (int k = 0; k < g.nzpn; ++k)
        for (int j = 0; j < g.nypn; ++j)
          for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) {
            const double w = whole(g.ix0 + i, g.iy0 + j, g.iz0 + k, g.ib0 + b, c);
            d[0] = std::max(d[0], std::abs(a(i, j, k, b, c) - shift - w));
            d[1] = std::max(d[1], std::abs(w));
          }
    grhigh(d, 2, g);
    if (d[1] > 0) worst = std::max(worst, d[0] / d[1]);
  }
  return worst;
}

TEST(StokesSolveLayouts, FixedCyclesMatchOneProcess) {
  const stokestest::Shape shapes[] = {stokestest::box3d(8), stokestest::annulus(32, 8), stokestest::patch(16),
                                      stokestest::yinyang(16)};
  for (const stokestest::Shape& s : shapes)
    for (bool rb : {true, false}) {
      // Jacobi sweeps do not depend on the order of the updates; on eight
      // processes, whose idle coarse-level processes slow every exchange,
      // only the red-black order is compared.
      if (!rb && numnodes_global() > 4) continue;
      stokestest::build(s);
      writable(control).quiet = true;
      writable(iterpars).redblack = rb;
      writable(iterpars).minits = writable(iterpars).maxits = 3;
      // Few coarsest-level sweeps: that level runs on one process while the
      // others wait.
      writable(multig).maxcoarseits = 4;
      const std::string what = std::string(s.shape) + " " + std::to_string(s.ny) + (rb ? " red-black" : " Jacobi");

      // The whole grid on every process: the finest record of a one-process
      // layout, with the hierarchy built from it while it stands in for the
      // finest grid.
      geominfo whole;
      coarse_geominfo(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, 1, 1, 1, 1, whole, grid.gl);
      whole.idle = false;
      Problem ref(whole);
      std::swap(writable(grid).gl, whole);
      ref.solve(grid.gl);
      std::swap(writable(grid).gl, whole);

      Problem lay(grid.gl);
      lay.solve(grid.gl);
      EXPECT_EQ(lay.sd.cycle.alpha_multi, ref.sd.cycle.alpha_multi) << what;
      EXPECT_LT(relative_difference(lay.f.u, ref.f.u, grid.gl, whole), 1e-10) << what;
      deallocate_geominfo(whole);
      writable(control).quiet = false;
    }
}

}  // namespace
}  // namespace orv
