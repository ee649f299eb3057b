// Toroidal-poloidal split of a flow under mpirun: a rigid rotation of a
// spherical band is all toroidal (its vertical vorticity twice the rate
// times cos(colatitude)), a horizontal gradient flow with any vertical
// velocity is all poloidal, a 2-D flow is all poloidal by definition; the
// isoviscous velocity from a poloidal potential satisfies continuity.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/farray.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"
#include "stokes/tor_pol.hpp"
#include "stokes_test_fields.hpp"

namespace orv {
namespace {

struct Split {
  FArray<double, 5> u, ut, up;
  explicit Split(const geominfo& g) : u(vp_layout(g)), ut(vp_layout(g)), up(vp_layout(g)) {}
};

// Largest |a(c)| over the owned faces and cells of component c, over all
// processes.
double largest(const FArray<double, 5>& a, int c, const geominfo& g) {
  double m = 0;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = 0; i < g.nxpn; ++i) m = std::max(m, std::abs(a(i, j, k, b, c)));
  grhigh(&m, 1, g);
  return m;
}

double largest_difference(const FArray<double, 5>& a, const FArray<double, 5>& b, int c, const geominfo& g) {
  FArray<double, 5> d(vp_layout(g));
  for (int q = 1; q <= 4; ++q)
    for (int bb = 1; bb <= g.nbpn; ++bb)
      for (int k = 0; k < g.nzpn; ++k)
        for (int j = 0; j < g.nypn; ++j)
          for (int i = 0; i < g.nxpn; ++i) d(i, j, k, bb, q) = a(i, j, k, bb, q) - b(i, j, k, bb, q);
  return largest(d, c, g);
}

void decompose(Split& s, const geominfo& g) {
  testing::internal::CaptureStdout();
  LevelHierarchy levels;
  tor_pol_decompose(s.u.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, s.ut.view(), s.up.view(), levels,
                    poisson_smoothing_of_settings(stokes_settings_of_records()), ::testsupport::walls());
  testing::internal::GetCapturedStdout();
}

TEST(TorPolMpi, RigidRotationIsAllToroidal) {
  // A band of the shell around the equator, periodic in longitude.
  stokestest::build({"spherical", 8, 16, 8, 0.8, 6.283185307179586, "rr", "ww"});
  const geominfo& g = grid.gl;
  writable(control).multig_solve = true;
  Split s(g);
  s.u.fill(0.0);
  for (int b = 1; b <= g.nbpn; ++b)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j <= g.nypn; ++j)
        for (int i = 0; i < g.nxpn; ++i) {
          s.u(i, j, k, b, 2) = g.rad(1, k) * g.sinth(1, i);  // unit rate about the polar axis
          s.u(i, j, k, b, 4) = 0.5 + k;
        }
  vp_sidesbcs(s.u, g, ::testsupport::walls());
  decompose(s, g);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_LT(largest(s.up, c, g), 1e-12) << "poloidal part, component " << c;
    EXPECT_LT(largest_difference(s.ut, s.u, c, g), 1e-12) << "toroidal part, component " << c;
  }
  // Vertical vorticity 2 cos(colatitude) at the inner edges.
  FArray<double, 4> vort(scalar_layout(g));
  vert_vorticity(s.u.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, vort.view());
  double err = 0;
  for (int k = 0; k < g.nzpn; ++k)
    for (int j = 0; j < g.nypn; ++j)
      for (int i = g.yy_ixmin(j) + 1; i < g.yy_ixmax(j); ++i)
        err = std::max(err, std::abs(vort(i, j, k, 1) - 2 * g.coth(0, i) * g.sinth(0, i)));
  grhigh(&err, 1, g);
  EXPECT_LT(err, 1e-2);
}

TEST(TorPolMpi, GradientFlowIsAllPoloidal) {
  stokestest::build({"cartesian", 16, 16, 8, 1, 1, "rr", "rr"});
  const geominfo& g = grid.gl;
  writable(control).multig_solve = true;
  {
    Split s(g);
    // phi(x, y, z) at cell centres with zero normal gradient at the walls;
    // the horizontal velocity its discrete gradient, any vertical velocity.
    const double pi = 3.141592653589793;
    FArray<double, 4> phi(scalar_layout(g));
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn; ++j)
        for (int i = -1; i <= g.nxpn; ++i) {
          const double x = (g.ix0 + i + 0.5) * g.dx, y = (g.iy0 + j + 0.5) * g.dy;
          phi(i, j, k, 1) = std::cos(pi * x) * std::cos(2 * pi * y) * (1 + k);
        }
    scalar_sidesbcs(phi, g, -1.0);
    s.u.fill(0.0);
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j <= g.nypn; ++j)
        for (int i = 0; i <= g.nxpn; ++i) {
          s.u(i, j, k, 1, 1) = (phi(i, j, k, 1) - phi(i - 1, j, k, 1)) / g.dx;
          s.u(i, j, k, 1, 2) = (phi(i, j, k, 1) - phi(i, j - 1, k, 1)) / g.dy;
          s.u(i, j, k, 1, 3) = k > 0 ? std::sin(0.3 * (g.ix0 + i) + 0.2 * (g.iy0 + j)) : 0.0;
        }
    vp_sidesbcs(s.u, g, ::testsupport::walls());
    decompose(s, g);
    const double uh = std::max(largest(s.u, 1, g), largest(s.u, 2, g));
    for (int c : {1, 2}) EXPECT_LT(largest(s.ut, c, g), 1e-3 * uh) << "component " << c;
    EXPECT_EQ(largest(s.ut, 3, g), 0.0);
    EXPECT_EQ(largest_difference(s.up, s.u, 3, g), 0.0);
  }
}

TEST(TorPolMpi, TwoDimensionalFlowIsAllPoloidal) {
  stokestest::build(stokestest::box2d(8));
  const geominfo& g = grid.gl;
  Split s(g);
  for (int k = 0; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i)
      for (int c = 1; c <= 4; ++c) s.u(i, 0, k, 1, c) = std::sin(0.7 * (g.ix0 + i) + c) * (1 + k);
  testing::internal::CaptureStdout();
  LevelHierarchy levels;
  tor_pol_decompose(s.u.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, s.ut.view(), s.up.view(), levels,
                    poisson_smoothing_of_settings(stokes_settings_of_records()), ::testsupport::walls());
  const std::string out = testing::internal::GetCapturedStdout();
  if (mynode_global() == 0) { EXPECT_EQ(out, " ----Velocity field is all poloidal in 2D\n"); }
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(largest(s.ut, c, g), 0.0);
    EXPECT_EQ(largest_difference(s.up, s.u, c, g), 0.0);
  }
}

// The velocity from a poloidal potential is divergence-free by
// construction (its horizontal part is minus the horizontal gradient of
// the potential's vertical derivative).
TEST(TorPolMpi, PoloidalVelocityIsDivergenceFree) {
  stokestest::build({"cartesian", 8, 8, 8, 1, 1, "rr", "rr"});
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g)), rhs(vp_layout(g));
  FArray<double, 4> w(scalar_layout(g)), wi(scalar_layout(g));
  const double pi = 3.141592653589793;
  u.fill(0.0);
  rhs.fill(0.0);
  w.fill(0.0);
  wi.fill(0.0);
  for (int k = 1; k < g.nzpn; ++k)
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i)
        rhs(i, j, k, 1, 3) = std::cos(pi * (g.ix0 + i + 0.5) * g.dx) * std::cos(pi * (g.iy0 + j + 0.5) * g.dy) *
                             std::sin(pi * g.z(0, k));
  testing::internal::CaptureStdout();
  LevelHierarchy levels;
  poloidal_solve(w.view(), wi.view(), u.view(), rhs.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, true, 50, 1e-8, levels,
                 poisson_smoothing_of_settings(stokes_settings_of_records()), ::testsupport::walls());
  testing::internal::GetCapturedStdout();
  double div = 0, vmax = 0;
  for (int k = 0; k < g.nzpn; ++k) {
    const double h = g.dz(0, k) + g.dz(1, k);
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i) {
        div = std::max(div, std::abs((u(i + 1, j, k, 1, 1) - u(i, j, k, 1, 1)) / g.dx +
                                     (u(i, j + 1, k, 1, 2) - u(i, j, k, 1, 2)) / g.dy +
                                     (u(i, j, k + 1, 1, 3) - u(i, j, k, 1, 3)) / h));
        vmax = std::max(vmax, std::abs(u(i, j, k, 1, 3)));
      }
  }
  grhigh(&div, 1, g);
  grhigh(&vmax, 1, g);
  EXPECT_GT(vmax, 0.0);
  EXPECT_LT(div, 1e-10 * vmax / g.dx);
}

}  // namespace
}  // namespace orv
