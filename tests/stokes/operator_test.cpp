// The classic Stokes operator and point smoother on one process: the
// discrete operator applied to the exact discrete isoviscous eigenmode, the
// metric terms of the spherical forms, the red-black split of every
// residual, inactive points, and the end of a run whose residual is NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "stokes/continuity_residual.hpp"
#include "stokes/momentum_residuals.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/relax_point.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stencils.hpp"
#include "parallel/timing_table.hpp"
#include "state/settings_writer.hpp"
#include "stokes_test_fields.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using stokestest::Fields;
using stokestest::damping;
using stokestest::kernel_form;

constexpr double pi = std::numbers::pi;

// The discrete eigenmode of a free-slip unit box of uniform viscosity 1,
// forced by rhs_z = R cos(pi x) sin(pi z): velocities and pressure of the
// exact discrete solution on the interior and walls, ghosts from the wall
// rules. Returns R.
double set_eigenmode(Fields& f, const geominfo& g) {
  const double R = 1e3;
  const double dx = g.dx, dz = g.dz(0, 0) + g.dz(1, 0);
  const double kx = 2 / dx * std::sin(pi * dx / 2), kz = 2 / dz * std::sin(pi * dz / 2);
  const double kk = kx * kx + kz * kz;
  const double A = -R * kx * kx / (kk * kk), B = -A * kz / kx, C = kk * B / kx;
  f.u.fill(0.0);
  f.rhs.fill(0.0);
  for (int b = 1; b <= f.nb; ++b)
    for (int k = 0; k <= f.nz; ++k)
      for (int j = 0; j < f.ny; ++j)
        for (int i = 0; i <= f.nx; ++i) {
          const double xf = (g.ix0 + i) * dx, xc = xf + dx / 2, zf = g.z(0, k), zc = g.z(1, k);
          if (k < f.nz) {
            f.u(i, j, k, b, 1) = B * std::sin(pi * xf) * std::cos(pi * zc);
            if (i < f.nx) f.u(i, j, k, b, 4) = C * std::cos(pi * xc) * std::cos(pi * zc);
          }
          if (i < f.nx) {
            f.u(i, j, k, b, 3) = A * std::cos(pi * xc) * std::sin(pi * zf);
            f.rhs(i, j, k, b, 3) = R * std::cos(pi * xc) * std::sin(pi * zf);
          }
        }
  vp_sidesbcs(f.u, g, ::testsupport::walls());
  return R;
}

TEST(StokesOperator, ExactDiscreteEigenmodeHasZeroResidual) {
  for (const stokestest::Shape& s : {stokestest::box2d(16), stokestest::box2d(32), stokestest::box3d(8)}) {
    stokestest::build(s);
    const geominfo& g = grid.gl;
    Fields f(g);
    stokestest::set_viscosity(f, g, [](int, int, int, int) { return 1.0; });
    const double R = set_eigenmode(f, g);
    Norms4 rrms, rmax;
    calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), g, f.nx, f.ny, f.nz, f.nb,
                     f.res.view(), rrms, rmax, kernel_form(), f.work);
    for (int e = 0; e < 4; ++e) {
      EXPECT_LT(rmax[e], 1e-11 * R) << s.nx << "x" << s.ny << "x" << s.nz << " equation " << e + 1;
      EXPECT_LE(rrms[e], rmax[e]);
    }
    // Without its forcing the same field leaves the forcing as the z
    // residual, largest next to the side walls at mid-depth.
    f.rhs.fill(0.0);
    calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), g, f.nx, f.ny, f.nz, f.nb,
                     f.res.view(), rrms, rmax, kernel_form(), f.work);
    EXPECT_NEAR(rmax[2], R * std::cos(pi * 0.5 / f.nx), 1e-9 * R);
  }
}

using stokestest::set_smooth;

double visc_field(int gx, int gy, int gz, int gb) { return std::exp(std::sin(0.9 * gx) + 0.5 * std::cos(0.6 * gy + gz)); }

// The grid of shape s with variable viscosity and smooth fields.
Fields smooth_case(const stokestest::Shape& s) {
  stokestest::build(s);
  Fields f(grid.gl);
  stokestest::set_viscosity(f, grid.gl, visc_field);
  set_smooth(f, grid.gl);
  return f;
}

TEST(StokesOperator, RedBlackColoursTogetherGiveEveryPoint) {
  writable(iterpars).redblack = true;
  for (const stokestest::Shape& s : {stokestest::box3d(8), stokestest::patch(8), stokestest::yinyang(8)}) {
    Fields f = smooth_case(s);
    writable(iterpars).redblack = true;
    const geominfo& g = grid.gl;
    const int nx = f.nx, ny = f.ny, nz = f.nz, nb = f.nb;
    FArray<double, 4> all(vp_component_layout(nx, ny, nz, nb)), c0(all.bounds()), c1(all.bounds()), pc(all.bounds());
    for (int e = 1; e <= 4; ++e) {
      double sq[3], mx[3];
      FArray<double, 4>* out[3] = {&c0, &c1, &all};
      for (int irb = 0; irb <= 2; ++irb) {
        const View4 r = out[irb]->view();
        const CView4 rhs = component(f.rhs.view(), e);
        if (e == 1) res_xmom_oldstyle(f.u.view(), f.rho.view(), f.eta.view(), rhs, g, r, nx, ny, nz, nb, sq[irb], mx[irb], irb, f.work, kernel_form());
        if (e == 2) res_ymom_oldstyle(f.u.view(), f.rho.view(), f.eta.view(), rhs, g, r, nx, ny, nz, nb, sq[irb], mx[irb], irb, f.work, kernel_form());
        if (e == 3) res_zmom_oldstyle(f.u.view(), f.rho.view(), f.eta.view(), rhs, g, r, nx, ny, nz, nb, sq[irb], mx[irb], irb, f.work, kernel_form());
        if (e == 4)
          cont_residue_corr_nostencil(f.u.view(), f.rho.view(), f.eta.view(), rhs, g, r, pc.view(), nx, ny, nz, nb,
                                      sq[irb], mx[irb], irb, iterpars.alpha_cont, iterpars.redblack);
      }
      int wrong = 0, both = 0, evaluated = 0;
      for (std::size_t q = 0; q < all.size(); ++q) {
        if (c0.flat(q) != 0 && c1.flat(q) != 0) ++both;
        if (c0.flat(q) + c1.flat(q) != all.flat(q)) ++wrong;
        if (all.flat(q) != 0) ++evaluated;
      }
      EXPECT_EQ(wrong, 0) << s.shape << " equation " << e;
      EXPECT_EQ(both, 0) << s.shape << " equation " << e;
      EXPECT_GT(evaluated, nx * ny * nz * nb / 3) << s.shape << " equation " << e;
      EXPECT_NEAR(sq[0] + sq[1], sq[2], 1e-12 * sq[2]) << s.shape << " equation " << e;
      EXPECT_EQ(std::max(mx[0], mx[1]), mx[2]) << s.shape << " equation " << e;
    }
  }
  writable(iterpars).redblack = false;
}

// In a spherical shell a rigid rotation about the polar axis has no stress;
// a radial flow vz = A / r^2 has no divergence.
TEST(StokesOperator, SphericalRigidRotationAndRadialFlowAreExact) {
  for (const stokestest::Shape& s : {stokestest::patch(8), stokestest::annulus(16, 8)}) {
    stokestest::build(s);
    const geominfo& g = grid.gl;
    Fields f(g);
    stokestest::set_viscosity(f, g, [](int, int, int, int) { return 2.0; });
    f.u.fill(0.0);
    f.rhs.fill(0.0);
    for (int k = -1; k <= f.nz; ++k)
      for (int j = -1; j <= f.ny + 1; ++j)
        for (int i = -1; i <= f.nx; ++i) f.u(i, j, k, 1, 2) = 0.7 * g.rad(1, k) * g.sinth(1, i);
    Norms4 sq{}, mx{};
    const CView5 u = f.u.view();
    const int nx = f.nx, ny = f.ny, nz = f.nz, nb = f.nb;
    res_xmom_oldstyle(u, f.rho.view(), f.eta.view(), component(f.rhs.view(), 1), g, component(f.res.view(), 1),
                      nx, ny, nz, nb, sq[0], mx[0], 2, f.work, kernel_form());
    res_ymom_oldstyle(u, f.rho.view(), f.eta.view(), component(f.rhs.view(), 2), g, component(f.res.view(), 2),
                      nx, ny, nz, nb, sq[1], mx[1], 2, f.work, kernel_form());
    res_zmom_oldstyle(u, f.rho.view(), f.eta.view(), component(f.rhs.view(), 3), g, component(f.res.view(), 3),
                      nx, ny, nz, nb, sq[2], mx[2], 2, f.work, kernel_form());
    for (int e = 0; e < 3; ++e) EXPECT_LT(mx[e], 1e-12) << s.ny << " equation " << e + 1;

    // Radial flow: the continuity residual is minus the right-hand side.
    f.u.fill(0.0);
    for (int k = -1; k <= f.nz; ++k)
      for (int j = -1; j <= f.ny + 1; ++j)
        for (int i = -1; i <= f.nx + 1; ++i) f.u(i, j, k, 1, 3) = 1.5 / (g.rad(0, k) * g.rad(0, k));
    FArray<double, 4> pc(vp_component_layout(nx, ny, nz, nb));
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) f.rhs(i, j, k, 1, 4) = 0.01 * (i + 2 * j + 3 * k);
    cont_residue_corr_nostencil(u, f.rho.view(), f.eta.view(), component(f.rhs.view(), 4), g,
                                component(f.res.view(), 4), pc.view(), nx, ny, nz, nb, sq[3], mx[3], 2,
                                iterpars.alpha_cont, iterpars.redblack);
    double worst = 0;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) worst = std::max(worst, std::abs(f.res(i, j, k, 1, 4) + f.rhs(i, j, k, 1, 4)));
    EXPECT_LT(worst, 1e-12) << s.ny;
  }
}

// With density weighting and a uniform density rho0 the continuity residual
// is rho0 times the unweighted one of rhs / rho0.
TEST(StokesOperator, UniformDensityScalesTheContinuityResidual) {
  Fields f = smooth_case(stokestest::box3d(8));
  const geominfo& g = grid.gl;
  const int nx = f.nx, ny = f.ny, nz = f.nz, nb = f.nb;
  FArray<double, 4> r0(vp_component_layout(nx, ny, nz, nb)), r1(r0.bounds()), pc(r0.bounds()), rhs1(r0.bounds());
  double sq, mx;
  cont_residue_corr_nostencil(f.u.view(), f.rho.view(), f.eta.view(), component(f.rhs.view(), 4), g, r0.view(),
                              pc.view(), nx, ny, nz, nb, sq, mx, 2, iterpars.alpha_cont, iterpars.redblack);
  const double rho0 = 3.5;
  f.rho.fill(rho0);
  writable(refstat).density_mode = 2;
  for (std::size_t q = 0; q < rhs1.size(); ++q) rhs1.flat(q) = rho0 * component(f.rhs.view(), 4).flat(q);
  cont_residue_corr_nostencil(f.u.view(), f.rho.view(), f.eta.view(), rhs1.view(), g, r1.view(), pc.view(), nx, ny,
                              nz, nb, sq, mx, 2, iterpars.alpha_cont, iterpars.redblack);
  writable(refstat).density_mode = 0;
  double worst = 0;
  for (std::size_t q = 0; q < r0.size(); ++q) worst = std::max(worst, std::abs(r1.flat(q) - rho0 * r0.flat(q)));
  EXPECT_LT(worst, 1e-12);
}

// A face whose diagonal slot is 0 takes no part: the momentum and the
// continuity sweeps hold its velocity at exactly 0.
TEST(StokesSmoother, InactiveFacesStayAtZero) {
  Fields f = smooth_case(stokestest::box3d(8));
  const geominfo& g = grid.gl;
  const int nx = f.nx, ny = f.ny, nz = f.nz, nb = f.nb;
  f.eta(3, 4, 5, 1, viscostuff.exmom) = 0;
  f.eta(2, 2, 2, 1, viscostuff.ezmom) = 0;
  for (bool rb : {false, true}) {
    writable(iterpars).redblack = rb;
    double sq, mx;
    relax_xmom_oldstyle(f.u.view(), f.rho.view(), f.eta.view(), component(f.rhs.view(), 1), g, nx, ny, nz, nb, sq, mx,
                        iterpars.alpha_mom, f.work, kernel_form());
    relax_zmom_oldstyle(f.u.view(), f.rho.view(), f.eta.view(), component(f.rhs.view(), 3), g, nx, ny, nz, nb, sq, mx,
                        iterpars.alpha_mom, f.work, kernel_form());
    EXPECT_EQ(f.u(3, 4, 5, 1, 1), 0.0);
    EXPECT_EQ(f.u(2, 2, 2, 1, 3), 0.0);
    f.u(3, 4, 5, 1, 1) = 1;
    f.u(2, 2, 2, 1, 3) = 1;
    relax_cont_nostencil(f.u.view(), f.rho.view(), f.eta.view(), component(f.rhs.view(), 4), g, nx, ny, nz, nb, sq, mx,
                         iterpars.alpha_cont, f.work, kernel_form());
    EXPECT_EQ(f.u(3, 4, 5, 1, 1), 0.0) << rb;
    EXPECT_EQ(f.u(2, 2, 2, 1, 3), 0.0) << rb;
  }
  writable(iterpars).redblack = false;
}

// Smoothing alone, Jacobi or red-black, converges on a small grid with
// variable viscosity, and both reach the same discrete solution.
TEST(StokesSmoother, JacobiAndRedBlackConvergeToTheSameSolution) {
  FArray<double, 5> solution[2];
  for (bool rb : {false, true}) {
    stokestest::build(stokestest::box2d(8));
    writable(iterpars).redblack = rb;
    const geominfo& g = grid.gl;
    Fields f(g);
    stokestest::set_viscosity(f, g, [](int gx, int, int gz, int) { return std::exp(0.5 * std::sin(gx + gz)); });
    f.u.fill(0.0);
    f.rhs.fill(0.0);
    for (int k = 1; k < f.nz; ++k)
      for (int i = 0; i < f.nx; ++i) f.rhs(i, 0, k, 1, 3) = std::cos(pi * (i + 0.5) / 8) * std::sin(pi * k / 8.0);
    Norms4 rrms, rmax, first;
    for (int s = 0; s < 1200; ++s) {
      relax_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), 0.0, g, f.nx, f.ny, f.nz, f.nb, rrms,
                rmax, kernel_form(), damping(), f.work, f.cell);
      if (s == 0) first = rrms;
    }
    for (int e : {0, 2, 3}) EXPECT_LT(rrms[e], 1e-12 * first[2]) << rb << " equation " << e + 1;
    solution[rb] = f.u;
  }
  double diff = 0, size = 0;
  for (int c = 1; c <= 3; ++c)
    for (int k = 0; k < 8; ++k)
      for (int i = 0; i < 8; ++i) {
        diff = std::max(diff, std::abs(solution[0](i, 0, k, 1, c) - solution[1](i, 0, k, 1, c)));
        size = std::max(size, std::abs(solution[0](i, 0, k, 1, c)));
      }
  EXPECT_LT(diff, 1e-10 * size);
  writable(iterpars).redblack = false;
}

// A two-dimensional x-z run has no y equation: its norms are 0.
TEST(StokesSmoother, TwoDimensionalRunReportsNoYEquation) {
  Fields f = smooth_case(stokestest::box2d(8));
  const geominfo& g = grid.gl;
  Norms4 rrms, rmax;
  relax_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), 0.0, g, f.nx, f.ny, f.nz, f.nb, rrms,
            rmax, kernel_form(), damping(), f.work, f.cell);
  EXPECT_EQ(rrms[1], 0.0);
  EXPECT_EQ(rmax[1], 0.0);
  for (int e : {0, 2, 3}) EXPECT_GT(rrms[e], 0.0) << e;
}

// The cell and direct kernels return the norms of a fresh residual of their
// result. The cell step adds its sweeps over the top layers (lid fraction
// beyond 1: every layer) and over the cells of high residual, each one
// call of the cell smoother (counted in its timing slot); the direct step
// solves the system outright.
TEST(StokesSmoother, CellAndDirectStepsReturnTheResidualOfTheirResult) {
  stokestest::build(stokestest::box2d(8));
  const geominfo& g = grid.gl;
  Fields f(g);
  stokestest::set_viscosity(f, g, visc_field);
  for (int k = 1; k < f.nz; ++k)
    for (int i = 0; i < f.nx; ++i) f.rhs(i, 0, k, 1, 3) = std::cos(pi * (i + 0.5) / 8) * std::sin(pi * k / 8.0);
  writable(iterpars).store_stencil = true;
  FArray<double, 6> a(stencil_layout(g));
  operator_stencils(f.eta.view(), f.rho.view(), g, f.nx, f.ny, f.nz, f.nb, false, 0.0, a.view());
  writable(control).quiet = true;
  struct Case {
    const char* kernel;
    double tlid;
    int calls;  // of the cell smoother in one step
  } cases[] = {{"cell", 0.2, 4}, {"cell", 2.0, 4}, {"direct", 0.2, 0}};
  for (const Case& c : cases) {
    f.u.fill(0.0);
    writable(iterpars).relax_kernel = c.kernel;
    writable(iterpars).extra_lid_relax = writable(iterpars).extra_hiresid_relax = true;
    writable(iterpars).nlid_relax = 2;
    writable(iterpars).nhi_relax = 1;
    writable(iterpars).tlid = c.tlid;
    Norms4 rrms, rmax, r0, m0, r1, m1;
    calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), a.view(), g, f.nx, f.ny, f.nz, f.nb,
                     f.res.view(), r0, m0, kernel_form(), f.work);
    const int before = timing_totals().nt(timing_t::xmomt);
    relax_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), a.view(), 0.0, g, f.nx, f.ny, f.nz, f.nb, rrms,
              rmax, kernel_form(), damping(), f.work, f.cell);
    EXPECT_EQ(timing_totals().nt(timing_t::xmomt) - before, c.calls) << c.kernel << " " << c.tlid;
    calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), a.view(), g, f.nx, f.ny, f.nz, f.nb,
                     f.res.view(), r1, m1, kernel_form(), f.work);
    for (int e = 0; e < 4; ++e) {
      EXPECT_EQ(rrms[e], r1[e]) << c.kernel << " equation " << e + 1;
      EXPECT_EQ(rmax[e], m1[e]) << c.kernel << " equation " << e + 1;
    }
    const double drop = c.calls > 0 ? 1.0 : 1e-12;  // the direct solve leaves rounding only
    EXPECT_LT(std::max({rrms[0], rrms[2], rrms[3]}), drop * r0[2]) << c.kernel;
  }
  writable(control).quiet = false;
  writable(iterpars).relax_kernel = "classic";
  writable(iterpars).store_stencil = writable(iterpars).extra_lid_relax = writable(iterpars).extra_hiresid_relax = false;
}

TEST(StokesOperatorDeath, NonFiniteResidualEndsTheRun) {
  Fields f = smooth_case(stokestest::box2d(8));
  const geominfo& g = grid.gl;
  f.u(3, 0, 3, 1, 3) = std::numeric_limits<double>::quiet_NaN();
  Norms4 rrms, rmax;
  EXPECT_ENDS_RUN(calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), g, f.nx, f.ny,
                                   f.nz, f.nb, f.res.view(), rrms, rmax, kernel_form(), f.work),
                  "ERROR in calc_residue_all: residual norms not finite");
  EXPECT_ENDS_RUN(relax_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), 0.0, g, f.nx, f.ny, f.nz,
                            f.nb, rrms, rmax, kernel_form(), damping(), f.work, f.cell),
                  "ERROR in relax_all: residual norms not finite");
}

TEST(StokesOperatorDeath, UnknownKernelEndsTheRun) {
  // The name is resolved once, when the solver's data is made: a name that
  // selects no kernel ends the run there.
  EXPECT_ENDS_RUN(resolve_relax_kernel("jacobi"), testsupport::literal("ERROR: unrecognised relax_kerneljacobi"));
}

}  // namespace
}  // namespace orv
