// The stress-divergence and on-the-fly momentum forms on one process: their
// residuals against the classic form's, the on-the-fly sweep's correction,
// the red-black split, and the settings they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stokes/relax_all.hpp"
#include "stokes/relax_xyz.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stress_div_residual.hpp"
#include "stokes_test_fields.hpp"
#include "support/death_test_output.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using stokestest::Fields;
using stokestest::damping;
using stokestest::kernel_form;

// The indices are global, so a ghost point and the interior point it mirrors across blocks are
// filled from one formula. The 0.1 * c offset and the 0.3 * c phase keep the components from being
// copies of each other.
double smooth(int c, int gx, int gy, int gz, int gb) {
  return std::sin(0.7 * gx + 0.3 * c + 0.2 * gb) * std::cos(0.5 * gy - 0.4 * gz) + 0.1 * c;
}

// The exponential keeps the viscosity positive whatever the indices. Its exponent spans at most
// -1.5 to 1.5 around 0.2 * gb, so the contrast within a block stays below exp(3), about 20.
double visc_field(int gx, int gy, int gz, int gb) { return std::exp(std::sin(0.9 * gx) + 0.5 * std::cos(0.6 * gy + gz) + 0.2 * gb); }

// anti_squeeze off (a 2-D Cartesian grid has it on by default), which the
// on-the-fly form refuses.
Fields smooth_case(const stokestest::Shape& s) {
  stokestest::build(s);
  // Has to follow build, which replaces the grid record's contents.
  writable(grid).anti_squeeze = false;
  const geominfo& g = grid.gl;
  Fields f(g);
  stokestest::set_viscosity(f, g, visc_field);
  for (int c = 1; c <= 4; ++c)
    for (int b = 1; b <= f.nb; ++b)
      for (int k = -1; k <= f.nz; ++k)
        for (int j = -1; j <= f.ny + 1; ++j)
          for (int i = -1; i <= f.nx + 1; ++i) {
            // The loops run over the ghosts too, and one point further at the plus end of x and y.
            f.u(i, j, k, b, c) = smooth(c, g.ix0 + i, g.iy0 + j, g.iz0 + k, g.ib0 + b);
            // Component 5 - c with the indices rotated keeps the right-hand side from being a
            // multiple of the velocity: for c = 1 it is 0.3 * smooth(4, gz, gx, gy, gb).
            f.rhs(i, j, k, b, c) = 0.3 * smooth(5 - c, g.iz0 + k, g.ix0 + i, g.iy0 + j, g.ib0 + b);
          }
  // Comes last because it derives the ghosts from the interior values just written.
  vp_sidesbcs(f.u, g, ::testsupport::walls());
  return f;
}

// Residual of all four equations with relax_kernel `kernel`.
FArray<double, 5> residual(Fields& f, const char* kernel, Norms4& rrms, Norms4& rmax) {
  // Must be set before kernel_form() runs in the call below, since that copies the settings as
  // they stand at that moment.
  writable(iterpars).relax_kernel = kernel;
  calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), grid.gl, f.nx, f.ny, f.nz,
                   f.nb, f.res.view(), rrms, rmax, kernel_form(), f.work);
  writable(iterpars).relax_kernel = "classic";
  // Returned by value, so a result stays valid when the next call overwrites f.res.
  return f.res;
}

// Largest difference of the momentum residuals over the faces each
// equation holds, relative to the largest residual.
double momentum_difference(const FArray<double, 5>& a, const FArray<double, 5>& b, const Fields& f) {
  // The bounds differ by equation: each component skips the faces at its own low end through the
  // grid's min index, and x and y may also reach one past the last cell through the max index.
  const geominfo& g = grid.gl;
  double d = 0, m = 0;
  for (int c = 1; c <= 3; ++c)
    for (int bb = 1; bb <= f.nb; ++bb)
      for (int k = c == 3 ? g.izmin4zmom : 0; k < f.nz; ++k)
        for (int j = c == 2 ? g.iymin4ymom : 0; j <= (c == 2 ? g.iymax4ymom : f.ny - 1); ++j)
          for (int i = c == 1 ? g.ixmin4xmom : 0; i <= (c == 1 ? g.ixmax4xmom : f.nx - 1); ++i) {
            // Keeps to the columns that the grid's outline holds in row j. The x equation lives on
            // faces, so its range ends one index later than that of the cells.
            if (control.spherical && (i < g.yy_ixmin(j) || i > g.yy_ixmax(j) + (c == 1))) continue;
            d = std::max(d, std::abs(a(i, j, k, bb, c) - b(i, j, k, bb, c)));
            m = std::max(m, std::abs(b(i, j, k, bb, c)));
          }
  // The scale comes from b, so the reference form goes second. An all-zero b makes this NaN or
  // infinite, which fails the callers' EXPECT_LT.
  return d / m;
}

// The stress-tensor form and, in Cartesian grids, the on-the-fly form are
// the classic operator written otherwise: the same residuals to rounding,
// in the spherical shapes with their metric terms as well.
TEST(StressDivergence, FormsGiveTheClassicResiduals) {
  // The 8x6x4 box has a different extent in each direction, so a mixed-up index can show there
  // where a cube would hide it.
  for (const stokestest::Shape& s :
       {stokestest::box3d(8), stokestest::box2d(8), stokestest::Shape{"cartesian", 8, 6, 4, 1, 1, "ww", "rr"},
        stokestest::patch(8), stokestest::annulus(32, 8), stokestest::yinyang(8)}) {
    Fields f = smooth_case(s);
    Norms4 r0, m0, r1, m1, r2, m2;
    const FArray<double, 5> classic = residual(f, "classic", r0, m0);
    const FArray<double, 5> divstr = residual(f, "xyz", r1, m1);
    const std::string what =
        std::string(s.shape) + " " + std::to_string(s.nx) + "x" + std::to_string(s.ny) + "x" + std::to_string(s.nz);
    EXPECT_LT(momentum_difference(divstr, classic, f), 1e-12) << what;
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(r1[e], r0[e], 1e-12 * r0[e]) << what << " equation " << e + 1;
    // The on-the-fly form ends the run on a spherical grid, so those shapes stop here.
    if (control.spherical) continue;
    const FArray<double, 5> fly = residual(f, "xyzNO", r2, m2);
    EXPECT_LT(momentum_difference(fly, divstr, f), 1e-13) << what;
    for (int e = 0; e < 4; ++e) {
      // Norms are compared exactly, though the point values above may differ by rounding.
      // Reordering the arithmetic or the summation in just one of the two forms can break this.
      EXPECT_EQ(r2[e], r1[e]) << what << " equation " << e + 1;
      EXPECT_EQ(m2[e], m1[e]) << what << " equation " << e + 1;
    }
  }
}

TEST(StressDivergence, RedBlackColoursTogetherGiveEveryPoint) {
  for (const stokestest::Shape& s : {stokestest::box3d(8), stokestest::patch(8), stokestest::yinyang(8)}) {
    Fields f = smooth_case(s);
    // Set after smooth_case and before kernel_form() takes its copy of the settings.
    writable(iterpars).redblack = true;
    const geominfo& g = grid.gl;
    FArray<double, 5> c0(f.res.bounds()), c1(f.res.bounds()), all(f.res.bounds());
    Norms3 sq[3], mx[3];
    FArray<double, 5>* out[3] = {&c0, &c1, &all};
    // Passes 0 and 1 each take one colour; pass 2 takes every point.
    for (int irb = 0; irb <= 2; ++irb) {
      // Points a pass does not visit must read as 0, because the checks below tell the colours
      // apart by that.
      out[irb]->fill(0.0);
      xyzmom_residue_divstr(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), g, out[irb]->view(), f.nx, f.ny,
                            f.nz, f.nb, sq[irb], mx[irb], irb, kernel_form());
    }
    int wrong = 0, both = 0;
    for (std::size_t q = 0; q < all.size(); ++q) {
      if (c0.flat(q) != 0 && c1.flat(q) != 0) ++both;
      // Exact equality is fair because one addend is 0 at each point, as in 0 + 3.5 == 3.5.
      if (c0.flat(q) + c1.flat(q) != all.flat(q)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << s.shape;
    EXPECT_EQ(both, 0) << s.shape;
    for (int e = 0; e < 3; ++e) {
      // The squares are summed in another order here, so rounding is allowed; a maximum does not
      // depend on order and must match exactly.
      EXPECT_NEAR(sq[0][e] + sq[1][e], sq[2][e], 1e-12 * sq[2][e]) << s.shape << " equation " << e + 1;
      EXPECT_EQ(std::max(mx[0][e], mx[1][e]), mx[2][e]) << s.shape << " equation " << e + 1;
    }
    writable(iterpars).redblack = false;
  }
}

// One Jacobi sweep of the on-the-fly form moves every velocity by alpha_mom
// times its residual over its diagonal slot; a face whose slot is 0 keeps
// its value. The residual alone leaves u alone.
TEST(StressDivergence, OnTheFlySweepCorrectsByTheResidualOverTheDiagonal) {
  Fields f = smooth_case(stokestest::box3d(8));
  const geominfo& g = grid.gl;
  writable(iterpars).redblack = false;
  writable(iterpars).alpha_mom = 0.7;
  // An inactive y face inside the range checked below.
  f.eta(3, 4, 5, 1, viscostuff.eymom) = 0.0;
  const FArray<double, 5> before = f.u;
  Norms3 sq, mx;
  xyzmom_resrelax_nostencil(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), g, f.res.view(), f.nx, f.ny, f.nz,
                            f.nb, sq, mx, false, iterpars.alpha_mom, kernel_form());
  // Covers the whole array, ghosts included.
  for (std::size_t q = 0; q < before.size(); ++q) ASSERT_EQ(f.u.flat(q), before.flat(q));
  // Kept before the sweep, which is handed f.res again. As u has not changed yet, this is the
  // residual the sweep's correction starts from.
  const FArray<double, 5> r = f.res;
  xyzmom_resrelax_nostencil(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), g, f.res.view(), f.nx, f.ny, f.nz,
                            f.nb, sq, mx, true, iterpars.alpha_mom, kernel_form());
  const int slot[3] = {viscostuff.exmom, viscostuff.eymom, viscostuff.ezmom};
  double worst = 0;
  for (int c = 1; c <= 3; ++c)
    for (int k = 1; k < f.nz; ++k)
      for (int j = 1; j < f.ny; ++j)
        for (int i = 1; i < f.nx; ++i) {
          const double d = f.eta(i, j, k, 1, slot[c - 1]);
          // With u = 1, residual 0.2 and diagonal -4 the sweep gives 1 - 0.7 * 0.2 / -4 = 1.035.
          const double want = d != 0 ? before(i, j, k, 1, c) - 0.7 * r(i, j, k, 1, c) / d : before(i, j, k, 1, c);
          worst = std::max(worst, std::abs(f.u(i, j, k, 1, c) - want));
        }
  EXPECT_LT(worst, 1e-14);
  // The inactive face must keep its value exactly, not just within the tolerance above.
  EXPECT_EQ(f.u(3, 4, 5, 1, 2), before(3, 4, 5, 1, 2));
  writable(iterpars).alpha_mom = 1.0;
}

// The stress-tensor sweep sets a velocity whose diagonal slot is 0 to 0.
TEST(StressDivergence, StressSweepZeroesInactivePoints) {
  Fields f = smooth_case(stokestest::box3d(8));
  const geominfo& g = grid.gl;
  f.eta(3, 4, 5, 1, viscostuff.ezmom) = 0.0;
  Norms3 sq, mx;
  StokesScratch scratch;
  relax_xyzmom_divstr(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), g, f.nx, f.ny, f.nz, f.nb, sq, mx,
                      iterpars.alpha_mom, scratch, kernel_form());
  EXPECT_EQ(f.u(3, 4, 5, 1, 3), 0.0);
  // The active face just below shows that the sweep does not simply clear the field.
  EXPECT_NE(f.u(3, 4, 4, 1, 3), 0.0);
}

// Each case trips one refusal. The first two messages differ only in the capital of "Cartesian",
// so the literal match tells which check ended the run.
TEST(StressDivergenceDeath, OnTheFlyFormRefusesWhatItCannotDo) {
  struct Case {
    stokestest::Shape shape;
    bool aniso, squeeze;
    const char* message;
  } cases[] = {
      {stokestest::patch(8), false, false, "xyzmom_resrelax_NOstencil: only Cartesian implemented"},
      {stokestest::box3d(8), false, true, "xyzmom_resrelax_NOstencil: only cartesian implemented"},
      {stokestest::box3d(8), true, false, "xyzmom_resrelax: aniso_visc_shear not compatible"},
  };
  for (const Case& c : cases) {
    Fields f = smooth_case(c.shape);
    // Both flags are set after smooth_case, which turns anti_squeeze off again.
    writable(viscostuff).aniso_visc_shear = c.aniso;
    writable(grid).anti_squeeze = c.squeeze;
    Norms3 sq, mx;
    EXPECT_ENDS_RUN(xyzmom_resrelax_nostencil(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), grid.gl,
                                              f.res.view(), f.nx, f.ny, f.nz, f.nb, sq, mx, true, iterpars.alpha_mom,
                                              kernel_form()),
                    testsupport::literal(c.message));
    // The records are global, so a flag left on would carry over into later cases and tests.
    writable(viscostuff).aniso_visc_shear = false;
    writable(grid).anti_squeeze = false;
  }
}

}  // namespace
}  // namespace orv
