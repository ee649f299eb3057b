// Strain-rate and stress invariants, dissipation and principal stresses of
// flows with known answers, in a Cartesian box and a spherical annulus.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "rheology/dissipation.hpp"
#include "rheology/strain_rate.hpp"
#include "rheology_grid.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using rheotest::box;
using rheotest::cell_field;
using rheotest::visc_field;

// Velocity field from the face positions: vx(x of x-face, z of centre),
// vy(y of y-face, z of centre), vz(z of z-face); x, y global.
using Profile = std::function<double(double, double, double)>;
FArray<double, 5> velocity(const geominfo& g, const Profile& fx, const Profile& fy, const Profile& fz) {
  FArray<double, 5> u(rheotest::vp_bounds_of(g));
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        const double xw = (g.ix0 + i) * g.dx, xc = xw + 0.5 * g.dx;
        const double yw = (g.iy0 + j) * g.dy, yc = yw + 0.5 * g.dy;
        u(i, j, k, 1, 1) = fx(xw, yc, g.z(1, k));
        u(i, j, k, 1, 2) = fy(xc, yw, g.z(1, k));
        u(i, j, k, 1, 3) = fz(xc, yc, g.z(0, k));
      }
  return u;
}

void expect_interior(const FArray<double, 4>& a, const geominfo& g, const std::function<double(int)>& want,
                     const char* what) {
  for (int k = 0; k < g.nzpn; ++k)
    for (int j = 0; j < g.nypn; ++j)
      for (int i = 0; i < g.nxpn; ++i)
        EXPECT_NEAR(a(i, j, k, 1), want(k), 1e-10 * (1 + std::abs(want(k)))) << what << " at " << i << j << k;
}

TEST(StrainRate, SimpleAndPureShearInABox) {
  box(4, 4, 4, "a");
  writable(control).quiet = true;
  const geominfo& g = grid.gl;
  const double eta = 3.0, gam = 0.7;
  FArray<double, 5> e = visc_field(g, eta);
  FArray<double, 4> edot = cell_field(g), stress = cell_field(g), diss = cell_field(g);
  auto zero = [](double, double, double) { return 0.0; };
  // simple shear vx = gamma z
  FArray<double, 5> u = velocity(g, [&](double, double, double z) { return gam * z; }, zero, zero);
  calc_stress_edot(u, e, stress, edot, g);
  expect_interior(edot, g, [&](int) { return gam / 2; }, "simple shear edot");
  expect_interior(stress, g, [&](int) { return eta * gam; }, "simple shear stress");
  visc_diss(u, e, diss, g);
  expect_interior(diss, g, [&](int) { return eta * gam * gam; }, "simple shear dissipation");
  // pure shear vx = 2 eps x, vy = -eps y, vz = -eps z
  const double eps = 0.4;
  u = velocity(
      g, [&](double x, double, double) { return 2 * eps * x; }, [&](double, double y, double) { return -eps * y; },
      [&](double, double, double z) { return -eps * z; });
  calc_stress_edot(u, e, stress, edot, g);
  const double inv = std::sqrt(0.5 * (4 + 1 + 1)) * eps;
  expect_interior(edot, g, [&](int) { return inv; }, "pure shear edot");
  expect_interior(stress, g, [&](int) { return 2 * eta * inv; }, "pure shear stress");
  FArray<double, 5> sp(rheotest::vp_bounds_of(g));
  calc_princ_stress(u, e, sp, g);
  EXPECT_NEAR(sp(1, 2, 1, 1, 4), 4 * eta * eps, 1e-12);
  EXPECT_NEAR(std::abs(sp(1, 2, 1, 1, 1)), 4 * eta * eps, 1e-12);
  EXPECT_NEAR(sp(1, 2, 1, 1, 2), 0.0, 1e-12);
  EXPECT_EQ(sp(4, 2, 1, 1, 4), 0.0);
}

// Spherical annulus (longitude and radius): differential rotation
// v_phi = omega r^2 has the shear rate omega r / 2; radial expansion
// v_r = c r has no deviatoric strain rate.
TEST(StrainRate, SphericalAnnulus) {
  testgrid::Shape s;
  gridtest::reset();
  writable(grid).shape = "spherical";
  writable(grid).nxtot = 1;
  writable(grid).nytot = 16;
  writable(grid).nztot = 8;
  writable(grid).aspect_ratio(2) = 1.0;
  writable(grid).anti_squeeze = false;
  testing::internal::CaptureStdout();
  check_geom();
  grid_generation();
  testing::internal::GetCapturedStdout();
  writable(control).quiet = true;
  writable(viscostuff).visc_interp_law = "a";
  set_viscosity_slots();
  const geominfo& g = grid.gl;
  ASSERT_TRUE(control.spherical);
  FArray<double, 5> e = visc_field(g, 2.0);
  FArray<double, 4> edot = cell_field(g), stress = cell_field(g);
  const double om = 0.3, c = 0.2;
  FArray<double, 5> u(rheotest::vp_bounds_of(g));
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) u(i, j, k, 1, 2) = om * g.rad(1, k) * g.rad(1, k);
  calc_stress_edot(u, e, stress, edot, g);
  // exact where every centre radius is the mean of its wall radii
  expect_interior(edot, g, [&](int k) { return 0.5 * om * 0.5 * (g.rad(0, k) + g.rad(0, k + 1)); }, "rotation edot");
  expect_interior(stress, g, [&](int k) { return 2.0 * om * 0.5 * (g.rad(0, k) + g.rad(0, k + 1)); },
                  "rotation stress");
  u.fill(0.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) u(i, j, k, 1, 3) = c * g.rad(0, k);
  calc_stress_edot(u, e, stress, edot, g);
  expect_interior(edot, g, [](int) { return 0.0; }, "expansion edot");
}

}  // namespace
}  // namespace orv
