// Cell-wise coupled smoother on one process, with uniform-viscosity
// stencils and the on-the-fly residual of the same operator: sweeps reach
// the discrete eigenmode of a free-slip box; the inverses are built on the
// first sweep and after a viscosity update only; unflagged cells stay put;
// inactive points keep a regular cell matrix and a singular one stops the
// run naming the cell, while a stiff but regular one does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/farray.hpp"
#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "stokes/relax_cell.hpp"
#include "stokes/residuals.hpp"
#include "stokes_test_fields.hpp"
#include "support/death_test_output.hpp"
#include "uniform_stencils.hpp"

namespace orv {
namespace {

using stokestest::Fields;
using stokestest::damping;
using stokestest::kernel_form;

class CellSmootherTest : public testing::Test {
 protected:
  void SetUp() override {
    stokestest::build(stokestest::box2d(8));
    f = std::make_unique<Fields>(grid.gl);
    stokestest::set_viscosity(*f, grid.gl, [](int, int, int, int) { return 1.0; });
    writable(iterpars).relax_kernel = "classic";
    writable(iterpars).store_stencil = false;
    writable(iterpars).redblack = true;
    writable(iterpars).alpha_mom = 0.7;
    writable(iterpars).alpha_cont = 0.9;
    const geominfo& g = grid.gl;
    for (int k = 0; k < g.nzpn; ++k)
      for (int i = 0; i < g.nxpn; ++i)
        f->rhs(i, 0, k, 1, 3) = std::cos(std::numbers::pi * (i + 0.5) * g.dx) * std::sin(std::numbers::pi * g.z(0, k));
    a = stokestest::uniform_stencils(g, false);
    flags.allocate(scalar_layout(g));
  }
  void sweep(bool all = true) {
    const geominfo& g = grid.gl;
    relax_cell(f->u.view(), f->rho.view(), f->eta.view(), f->rhs.view(), a.view(), f->nx, f->ny, f->nz, f->nb, 0,
               f->nz - 1, all, flags.view(), g, kernel_form(), damping(), state, f->work);
  }
  double residual() {
    Norms4 rrms{}, rmax{};
    calc_residue_all(f->u.view(), f->rho.view(), f->eta.view(), f->rhs.view(), CStencil(), grid.gl, f->nx, f->ny,
                     f->nz, f->nb, f->res.view(), rrms, rmax, kernel_form(), f->work);
    return std::max({rrms[0], rrms[2], rrms[3]});
  }
  std::unique_ptr<Fields> f;
  stokestest::Stencils a;
  FArray<bool, 4> flags;
  CellSmoother state;
};

TEST_F(CellSmootherTest, ReachesTheEigenmodeAndKeepsItsInverses) {
  const double r0 = residual();
  sweep();
  EXPECT_EQ(state.rebuilt, 64);
  sweep();
  EXPECT_EQ(state.rebuilt, 64);  // same level, same viscosity: kept
  state.ivisc_flag = (state.ivisc_flag + 1) % 1000;
  sweep();
  EXPECT_EQ(state.rebuilt, 128);
  for (int n = 0; n < 300; ++n) sweep();
  EXPECT_LT(residual(), 1e-8 * r0);
  // The discrete eigenmode of the free-slip box (vz = A cos(pi x) sin(pi z)).
  const geominfo& g = grid.gl;
  const double kh = 2 / g.dx * std::sin(std::numbers::pi * g.dx / 2);
  const double amp = -kh * kh / (4 * kh * kh * kh * kh);
  for (int k = 1; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i)
      EXPECT_NEAR(f->u(i, 0, k, 1, 3),
                  amp * std::cos(std::numbers::pi * (i + 0.5) * g.dx) * std::sin(std::numbers::pi * g.z(0, k)),
                  1e-7);
}

TEST_F(CellSmootherTest, UnflaggedCellsStayPut) {
  sweep(false);
  for (double v : f->u) EXPECT_EQ(v, 0.0);
}

// A stiff lid: a viscosity of 1e8 makes the unscaled condition estimate of
// every cell matrix fall far below the rounding level, yet each is regular,
// and the sweeps converge as with viscosity 1.
TEST_F(CellSmootherTest, StiffRowsAreNoSingularMatrix) {
  const double v = 1e8;
  stokestest::set_viscosity(*f, grid.gl, [v](int, int, int, int) { return v; });
  for (int e = 1; e <= 3; ++e)
    for (int k = a.lbound(4); k <= a.ubound(4); ++k)
      for (int j = a.lbound(3); j <= a.ubound(3); ++j)
        for (int i = a.lbound(2); i <= a.ubound(2); ++i)
          for (int n = 3; n <= 17; ++n) a(n, i, j, k, 1, e) *= v;  // the viscous terms, not the pressure
  const double r0 = residual();
  for (int n = 0; n < 100; ++n) sweep();
  EXPECT_LT(residual(), 1e-3 * r0);
}

TEST_F(CellSmootherTest, InactivePointsAndSingularCells) {
  for (int n = 1; n <= 17; ++n) a(n, 2, 0, 2, 1, 1) = 0.0;  // an inactive x face
  sweep();
  for (double v : f->u) ASSERT_TRUE(std::isfinite(v));
  // No momentum row of cell (3, 0, 3) sees its pressure: singular.
  a(2, 3, 0, 3, 1, 1) = a(1, 4, 0, 3, 1, 1) = a(2, 3, 0, 3, 1, 3) = a(1, 3, 0, 4, 1, 3) = 0.0;
  state.ivisc_flag = (state.ivisc_flag + 1) % 1000;
  EXPECT_ENDS_RUN(sweep(), "ERROR in relax_cell: the matrix of cell 3,0,3 of block 1 \\(process 0\\) is singular");
}

}  // namespace
}  // namespace orv
