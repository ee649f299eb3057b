// Stored operator stencils on one process: the coefficients of a uniform
// viscosity, the residuals from stencils against the classic on-the-fly
// operator in every shape that has stencils, folded walls, the density
// terms, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "state/phase_change.hpp"
#include "state/timestep.hpp"
#include "state/settings_writer.hpp"
#include "stokes/momentum_residuals.hpp"
#include "stokes/residuals.hpp"
#include "stokes/solver_settings.hpp"
#include "stokes/stencil_residuals.hpp"
#include "stokes/stencils.hpp"
#include "parallel/field_layout.hpp"
#include "stokes_test_fields.hpp"
#include "support/death_test_output.hpp"
#include "uniform_stencils.hpp"

namespace orv {
namespace {

using stokestest::Fields;
using stokestest::kernel_form;
using Stencils = FArray<double, 6>;

Stencils build_stencils(const Fields& f, const geominfo& g, bool include_bcs, double dt = 0) {
  Stencils a(stencil_layout(g));
  writable(control).quiet = true;
  operator_stencils(f.eta.view(), f.rho.view(), g, f.nx, f.ny, f.nz, f.nb, include_bcs, dt, a.view());
  writable(control).quiet = false;
  return a;
}

TEST(OperatorStencils, UniformViscosityHasTheTextbookCoefficients) {
  stokestest::build(stokestest::box3d(8));
  const geominfo& g = grid.gl;
  Fields f(g);
  const double eta = 2.5, D = 1.0 / 8, e = eta / (D * D);
  stokestest::set_viscosity(f, g, [&](int, int, int, int) { return eta; });
  f.eta(4, 4, 4, 1, viscostuff.exmom) = 0;  // an inactive x-face among active ones
  const Stencils a = build_stencils(f, g, false);
  const double x[17] = {1 / D, -1 / D, -8 * e, 2 * e, 2 * e, e, e, e, e, e, -e, -e, e, e, -e, -e, e};
  for (int k = 1; k < 7; ++k)
    for (int j = 1; j < 7; ++j)
      for (int i = 1; i < 7; ++i) {
        for (int m = 1; m <= 17; ++m) {
          const double want = (i == 4 && j == 4 && k == 4) ? 0.0 : x[m - 1];
          ASSERT_NEAR(a(m, i, j, k, 1, 1), want, 1e-12 * e) << m << " at " << i << j << k;
        }
        // The same pattern in y and z, each with its own normal direction.
        EXPECT_NEAR(a(3, i, j, k, 1, 2), -8 * e, 1e-12 * e);
        EXPECT_NEAR(a(7, i, j, k, 1, 2), 2 * e, 1e-12 * e);
        EXPECT_NEAR(a(9, i, j, k, 1, 3), 2 * e, 1e-12 * e);
        EXPECT_NEAR(a(1, i, j, k, 1, 3), 1 / D, 1e-12 / D);
        EXPECT_NEAR(a(6, i, j, k, 1, 4), 1 / D, 1e-12 / D);
        // The inactive face drops out of its two cells' pressure diagonals.
        const bool beside = j == 4 && k == 4 && (i == 4 || i == 3);
        EXPECT_NEAR(a(7, i, j, k, 1, 4), beside ? -0.625 / eta : -0.75 / eta, 1e-12);
      }
  // The pressure diagonal is written for interior cells only.
  EXPECT_EQ(a(7, 8, 3, 3, 1, 4), 0.0);
  EXPECT_EQ(a(7, -1, 3, 3, 1, 4), 0.0);
}

using stokestest::set_smooth;

double visc_field(int gx, int gy, int gz, int gb) {
  return std::exp(std::sin(0.9 * gx) + 0.5 * std::cos(0.6 * gy + gz) + 0.1 * gb);
}

double largest(const FArray<double, 5>& r) {
  double m = 0;
  for (std::size_t q = 0; q < r.size(); ++q) m = std::max(m, std::abs(r.flat(q)));
  return m;
}

// With the same viscosity slots the stored stencils are the classic
// operator: all four residuals agree at every point, in every shape that
// has stencils, with variable viscosity, and with the compressible terms.
// One form differs by construction: in spherical compressible runs the
// stencils weigh the radial faces of the density-gradient term by the
// squared radius ratio (the classic estimate by the ratio) and read the
// hoop term's cotangent at the plus cell, a difference of a few 1e-4 of the
// largest residual on this coarse grid.
TEST(OperatorStencils, ResidualsEqualTheClassicOperator) {
  struct Case {
    stokestest::Shape shape;
    bool compressible;
  } cases[] = {{stokestest::box2d(16), false}, {stokestest::box3d(8), false}, {stokestest::box3d(8), true},
               {stokestest::annulus(16, 8), false}, {stokestest::patch(8), false}, {stokestest::patch(8), true},
               {stokestest::yinyang(8), false}};
  for (const Case& c : cases) {
    stokestest::build(c.shape);
    writable(iterpars).store_stencil = false;
    writable(iterpars).redblack = false;
    const geominfo& g = grid.gl;
    Fields f(g);
    if (c.compressible) {
      writable(control).compressible = true;
      writable(refstat).density_mode = 2;
      for (int b = 1; b <= f.nb; ++b)
        for (int k = -1; k <= f.nz; ++k)
          for (int j = -1; j <= f.ny; ++j)
            for (int i = -1; i <= f.nx; ++i)
              f.rho(i, j, k, b) = 1 + 0.3 * std::sin(0.8 * (g.ix0 + i) + 0.5 * (g.iy0 + j) - 0.7 * (g.iz0 + k));
    }
    stokestest::set_viscosity(f, g, visc_field);
    set_smooth(f, g);
    const std::string what = std::string(c.shape.shape) + " " + std::to_string(c.shape.nx) + "x" +
                             std::to_string(c.shape.ny) + "x" + std::to_string(c.shape.nz) +
                             (c.compressible ? " compressible" : "");
    Norms4 rrms0, rmax0, rrms1, rmax1;
    calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), g, f.nx, f.ny, f.nz, f.nb,
                     f.res.view(), rrms0, rmax0, kernel_form(), f.work);
    FArray<double, 5> classic = f.res;
    const Stencils a = build_stencils(f, g, false);
    writable(iterpars).store_stencil = true;
    writable(iterpars).relax_kernel = "stencila";
    calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), a.view(), g, f.nx, f.ny, f.nz, f.nb,
                     f.res.view(), rrms1, rmax1, kernel_form(), f.work);
    const double scale = largest(classic);
    double diff = 0;
    for (std::size_t q = 0; q < classic.size(); ++q) diff = std::max(diff, std::abs(classic.flat(q) - f.res.flat(q)));
    const double tol = c.compressible && control.spherical ? 1e-3 : 1e-11;
    EXPECT_LT(diff, tol * scale) << what;
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(rrms1[e], rrms0[e], tol * rrms0[e] + 1e-300) << what << " eq " << e;

    // The two colours of a red-black pass together give every point.
    writable(iterpars).redblack = true;
    for (int eq = 1; eq <= 4; ++eq) {
      FArray<double, 4> r0(vp_component_layout(f.nx, f.ny, f.nz, f.nb)), r1 = r0, r2 = r0;
      double s0 = 0, s1 = 0, s2 = 0, m = 0;
      auto run = [&](FArray<double, 4>& r, double& s, int irb) {
        const CView4 rhs = component(CView5(f.rhs.view()), eq);
        auto fn = eq == 1 ? xmom_residue_stencil
                  : eq == 2 ? ymom_residue_stencil
                  : eq == 3 ? zmom_residue_stencil
                            : cont_residue_stencil;
        fn(f.u.view(), rhs, a.view(), g, r.view(), f.nx, f.ny, f.nz, f.nb, s, m, irb, kernel_form());
      };
      run(r0, s0, 0);
      run(r1, s1, 1);
      run(r2, s2, 2);
      for (std::size_t q = 0; q < r2.size(); ++q) ASSERT_EQ(r0.flat(q) + r1.flat(q), r2.flat(q)) << what << eq;
      EXPECT_NEAR(s0 + s1, s2, 1e-12 * s2) << what << eq;
    }
  }
  writable(iterpars).store_stencil = false;
  writable(iterpars).redblack = false;
  writable(control).compressible = false;
}

// Walls folded in: no slip and free slip on the sides, a rigid bottom and
// a free-slip top weigh the wall edges by 2 and 0.
TEST(OperatorStencils, FoldedWallsWeighTheWallEdges) {
  stokestest::Shape s = stokestest::box3d(6);
  s.x_bc = "rn";
  s.y_bc = "nr";
  stokestest::build(s);
  writable(bcs).bot_rigid = true;
  const geominfo& g = grid.gl;
  Fields f(g);
  stokestest::set_viscosity(f, g, [](int, int, int, int) { return 1.0; });
  const Stencils a = build_stencils(f, g, true);
  const Stencils want = stokestest::uniform_stencils(g, true);
  for (int eq = 1; eq <= 4; ++eq)
    for (int k = 0; k < f.nz; ++k)
      for (int j = 0; j < f.ny; ++j)
        for (int i = 0; i < f.nx; ++i)
          for (int m = 1; m <= (eq == 4 ? 6 : 17); ++m)
            ASSERT_NEAR(a(m, i, j, k, 1, eq), want(m, i, j, k, 1, eq), 1e-9) << eq << " " << m << " at " << i << j << k;
}

// Density terms: a uniform density leaves momentum as it is and scales
// continuity; the simplified density-jump stabilisation under an air layer
// changes only the z-momentum diagonal, by theta times the vertical density
// gradient, and only in the layers near the top.
TEST(OperatorStencils, DensityTerms) {
  stokestest::build(stokestest::box3d(8));
  const geominfo& g = grid.gl;
  Fields f(g);
  stokestest::set_viscosity(f, g, visc_field);
  const Stencils base = build_stencils(f, g, false);

  writable(refstat).density_mode = 2;
  f.rho.fill(3.0);
  const Stencils uniform = build_stencils(f, g, false);
  for (std::size_t q = 0; q < base.size(); ++q) {
    const bool cont = q >= 3 * base.size() / 4;
    const bool diag7 = cont && q % 17 == 6;
    if (diag7) continue;
    ASSERT_NEAR(uniform.flat(q), cont ? 3 * base.flat(q) : base.flat(q), 1e-12 * std::abs(base.flat(q))) << q;
  }

  writable(refstat).density_mode = 0;
  writable(bcs).air_layer = true;
  writable(bcs).air_thickness = 0.2;
  writable(timestep).density_jump_stabilization = true;
  writable(timestep).density_jump_simplify = true;
  writable(timestep).density_jump_theta = 0.5;
  writable(refstat).ra0 = 1e5;
  writable(refstat).drho_thermal = 2;
  writable(refstat).grav0 = 1;
  for (int b = 1; b <= f.nb; ++b)
    for (int k = -1; k <= f.nz; ++k)
      for (int j = -1; j <= f.ny; ++j)
        for (int i = -1; i <= f.nx; ++i) f.rho(i, j, k, b) = 1 + 0.1 * (g.iz0 + k) * (g.iz0 + k) + 0.05 * i;
  const Stencils stab = build_stencils(f, g, false, 1e-3);
  const double theta = 1e5 / 2 * 1e-3 * 0.5;
  for (int k = 0; k <= f.nz; ++k)
    for (int j = 0; j <= f.ny; ++j)
      for (int i = 0; i <= f.nx; ++i)
        for (int eq = 1; eq <= 3; ++eq)
          for (int m = 1; m <= 17; ++m) {
            double want = base(m, i, j, k, 1, eq);
            const bool near_top = 1 - g.z(1, k) < 1.5 * 0.2;
            if (eq == 3 && m == 3 && want != 0 && near_top)
              want += theta * (f.rho(i, j, k, 1) - f.rho(i, j, k - 1, 1)) / (g.dz(1, k - 1) + g.dz(0, k));
            ASSERT_NEAR(stab(m, i, j, k, 1, eq), want, 1e-10 * (1 + std::abs(want))) << eq << m << " " << i << j << k;
          }
  writable(bcs).air_layer = false;
  writable(timestep).density_jump_stabilization = false;
}

TEST(OperatorStencils, KernelsThatNeedStencilsAreRefusedWhereNoneAreBuilt) {
  stokestest::build(stokestest::box2d(8));
  writable(iterpars).relax_kernel = "stencila";
  writable(iterpars).store_stencil = true;
  EXPECT_EQ(refused_solver_setting(kernel_form()), "");
  writable(control).axisymmetric = true;
  EXPECT_EQ(refused_solver_setting(kernel_form()),
            "ERROR: relax_kernel 'stencila' needs stored operator stencils, which are not built in the axisymmetric "
            "shape");
  writable(control).axisymmetric = false;
  writable(control).cylindrical = true;
  EXPECT_NE(refused_solver_setting(kernel_form()).find("'stencila'"), std::string::npos);
  EXPECT_NE(refused_solver_setting(kernel_form()).find("cylindrical shape"), std::string::npos);
  writable(iterpars).relax_kernel = "classic";
  writable(iterpars).store_stencil = false;
  EXPECT_EQ(refused_solver_setting(kernel_form()), "");
  writable(control).cylindrical = false;
}

TEST(OperatorStencilsDeath, FoldedWallsTheStencilsCannotHold) {
  stokestest::Shape s = stokestest::box2d(8);
  s.x_bc = "pr";
  stokestest::build(s);
  const geominfo& g = grid.gl;
  Fields f(g);
  stokestest::set_viscosity(f, g, [](int, int, int, int) { return 1.0; });
  Stencils a(stencil_layout(g));
  writable(control).quiet = true;
  EXPECT_ENDS_RUN(operator_stencils(f.eta.view(), f.rho.view(), g, f.nx, f.ny, f.nz, f.nb, true, 0.0, a.view()),
                  testsupport::literal("ERROR: in stencil, side boundary condition not implemented"));
  writable(bcs).x_bc = "rr";
  writable(bcs).moving_top = true;
  EXPECT_ENDS_RUN(operator_stencils(f.eta.view(), f.rho.view(), g, f.nx, f.ny, f.nz, f.nb, true, 0.0, a.view()),
                  testsupport::literal("ERROR in stencil: include_bcs + top/bot bc not implemented"));
}

}  // namespace
}  // namespace orv
