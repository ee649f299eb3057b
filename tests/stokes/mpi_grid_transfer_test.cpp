// Grid transfers of the multigrid cycle under mpirun: the residual
// restriction and the velocity-pressure prolongation reproduce linear fields
// exactly between every pair of levels, whatever the process layout
// (including the levels that gather onto fewer processes), and the
// coarsest-level removal of the mean continuity residual.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/farray.hpp"
#include "multigrid/level_grid_fixture.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/level_records.hpp"
#include "state/control.hpp"
#include "state/multig.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/mean_residual.hpp"
#include "stokes/prolong_vp.hpp"
#include "stokes/restrict_residual.hpp"
#include "parallel/field_layout.hpp"
#include "bound_settings.hpp"

namespace orv {
namespace {

using leveltest::build_grid;

// A linear function of the position, measured in finest-level cells, with a
// different slope per component.
double linear(int c, double x, double y, double z) {
  return 0.5 + c + (0.3 + 0.1 * c) * x - (0.2 + 0.05 * c) * y * !control.twod_xz + (0.7 - 0.1 * c) * z;
}

// Position of point (i, j, k) of component c on level `lev` of record g.
// Velocities sit on the faces of their own direction, the rest at centres.
void position(const geominfo& g, int lev, int c, int i, int j, int k, double& x, double& y, double& z) {
  const double s = std::ldexp(1.0, lev);
  x = s * (g.ix0 + i + (c == 1 ? 0.0 : 0.5));
  y = s * (g.iy0 + j + (c == 2 ? 0.0 : 0.5));
  z = s * (g.iz0 + k + (c == 3 ? 0.0 : 0.5));
}

void fill_linear(FView<double, 5> a, const geominfo& g, int lev) {
  for (int c = 1; c <= 4; ++c)
    for (int ib = a.lbound(4); ib <= a.ubound(4); ++ib)
      for (int k = a.lbound(3); k <= a.ubound(3); ++k)
        for (int j = a.lbound(2); j <= a.ubound(2); ++j)
          for (int i = a.lbound(1); i <= a.ubound(1); ++i) {
            double x, y, z;
            position(g, lev, c, i, j, k, x, y, z);
            a(i, j, k, ib, c) = linear(c, x, y, z);
          }
}

// Uniform viscosity with every slot 1 and a uniform continuity diagonal.
FArray<double, 5> uniform_viscosity(const geominfo& g) {
  set_viscosity_slots();
  const int nv = viscostuff.nviscpoints;
  FArray<double, 5> e(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn}, Range{1, nv});
  e.fill(1.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn; ++j)
      for (int i = -1; i <= g.nxpn; ++i) e(i, j, k, 1, viscostuff.econt) = -2.0;
  return e;
}

struct Case {
  const char* shape;
  int nx, ny, nz;
  bool pinterp, vinterp;
};

class GridTransfer : public testing::TestWithParam<Case> {};

TEST_P(GridTransfer, LinearFieldsAreReproduced) {
  const Case cs = GetParam();
  build_grid(cs.shape, cs.nx, cs.ny, cs.nz);
  writable(multig).matrix_dep_pinterp = cs.pinterp;
  writable(multig).matrix_dep_vinterp = cs.vinterp;
  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  testing::internal::CaptureStdout();
  setup_multi(false, h);
  testing::internal::GetCapturedStdout();
  ASSERT_GE(h.ngrid, 2);

  for (int lf = 0; lf < h.ngrid; ++lf) {
    const int lc = lf + 1;
    const geominfo& gf = gm(lf, 0);
    const geominfo& gc = gm(lc, 0);
    if (gf.idle) continue;  // the cycle skips a level on its idle duplicates
    const int nxf = gf.nxpn, nyf = gf.nypn, nzf = gf.nzpn, nbf = gf.nbpn;
    const int nxc = gc.nxpn, nyc = gc.nypn, nzc = gc.nzpn, nbc = gc.nbpn;
    SCOPED_TRACE("levels " + std::to_string(lf) + " to " + std::to_string(lc));

    // Restriction: every coarse point the kernels cover.
    FArray<double, 5> rf(vp_layout(nxf, nyf, nzf, nbf)), rc(vp_layout(nxc, nyc, nzc, nbc));
    fill_linear(rf.view(), gf, lf);
    res_to_coarse(rf.view(), gf, gm(lf, 1), nxf, nyf, nzf, nbf, rc.view(), gc, nxc, nyc, nzc, nbc);
    const bool same = gc.nnodes == gf.nnodes;
    for (int c = 1; c <= 4; ++c) {
      if (c == 1 && control.twod_yz) continue;
      if (c == 2 && control.twod_xz) continue;
      // Continuity (both kernels) and z momentum (fixed-stencil kernel) stop
      // at the last interior cell.
      const int ihi = (same && c >= 3) || c == 4 || control.twod_yz ? nxc - 1 : nxc;
      const int jhi = (same && c >= 3) || c == 4 || control.twod_xz ? nyc - 1 : nyc;
      for (int k = 0; k < nzc; ++k)
        for (int j = 0; j <= jhi; ++j)
          for (int i = 0; i <= ihi; ++i) {
            double x, y, z;
            position(gc, lc, c, i, j, k, x, y, z);
            ASSERT_NEAR(rc(i, j, k, 1, c), linear(c, x, y, z), 1e-11) << c << " " << i << " " << j << " " << k;
          }
      EXPECT_EQ(rc(-1, 0, 0, 1, c), 0.0);
      EXPECT_EQ(rc(0, 0, nzc, 1, c), 0.0);
    }

    // Prolongation: the coarse correction exists on the working copy of the
    // coarse level only; idle duplicates hold NaN until it spreads.
    FArray<double, 5> uc(vp_layout(nxc, nyc, nzc, nbc)), uf(vp_layout(nxf, nyf, nzf, nbf));
    if (gc.idle)
      uc.fill(std::numeric_limits<double>::quiet_NaN());
    else
      fill_linear(uc.view(), gc, lc);
    FArray<double, 5> ef = uniform_viscosity(gf);
    u_to_fine(uc.view(), nxc, nyc, nzc, nbc, gc, gm(lc, 2), uf.view(), ef.view(), FView<const double, 6>(), nxf,
              nyf, nzf, nbf, gf, gm(lf, 1), stokestest::settings_form());
    const int NX = gf.nxpn * gf.nnx, NY = gf.nypn * gf.nny, NZ = gf.nzpn * gf.nnz;
    const int glob[3] = {NX, NY, NZ};
    for (int c = 1; c <= 4; ++c) {
      if (c == 1 && control.twod_yz) continue;
      if (c == 2 && control.twod_xz) continue;
      for (int k = 0; k <= nzf; ++k)
        for (int j = 0; j <= nyf; ++j)
          for (int i = 0; i <= nxf; ++i) {
            const int l[3] = {i, j, k};
            const int o[3] = {gf.ix0, gf.iy0, gf.iz0};
            bool inside = true;
            for (int d = 0; d < 3; ++d) {
              const int gi = o[d] + l[d];
              // Faces strictly inside the domain along the component's
              // direction, cells across it.
              inside = inside && (c == d + 1 ? (gi >= 1 && gi <= glob[d] - 1) : (l[d] <= (d == 0 ? nxf : d == 1 ? nyf : nzf) - 1));
            }
            if (!inside) continue;
            double x, y, z;
            double expect;
            if (c == 4 && cs.pinterp) {
              // Operator-dependent pressure with a uniform diagonal: the
              // value of the coarse cell that holds the fine one.
              position(gf, lf, 4, i & ~1, j & ~(control.twod_xz ? 0 : 1), k & ~1, x, y, z);
              const double s = std::ldexp(1.0, lf);
              expect = linear(4, x + 0.5 * s, control.twod_xz ? y : y + 0.5 * s, z + 0.5 * s);
            } else {
              position(gf, lf, c, i, j, k, x, y, z);
              expect = linear(c, x, y, z);
            }
            ASSERT_NEAR(uf(i, j, k, 1, c), expect, 1e-11) << c << " " << i << " " << j << " " << k;
          }
    }
  }
  free_level_records(h);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GridTransfer,
                         testing::Values(Case{"cartesian", 256, 1, 64, false, false},
                                         Case{"cartesian", 256, 1, 64, false, true},
                                         Case{"cartesian", 256, 1, 64, true, false},
                                         Case{"cartesian", 32, 32, 32, false, false},
                                         Case{"cartesian", 32, 32, 32, false, true},
                                         Case{"cartesian", 32, 32, 32, true, false}));

TEST(MeanResidual, ConstantContinuityResidualVanishes) {
  build_grid("cartesian", 16, 16, 8);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 5> r(vp_layout(nx, ny, nz, nb));
  r.fill(2.5);
  remove_mean_res(r.view(), nx, ny, nz, nb, g);
  for (int k = -1; k <= nz; ++k)
    for (int j = -1; j <= ny + 1; ++j)
      for (int i = -1; i <= nx + 1; ++i) {
        ASSERT_NEAR(r(i, j, k, 1, 4), 0.0, 1e-13);
        ASSERT_EQ(r(i, j, k, 1, 1), 2.5);  // momentum untouched outside Yin-Yang
      }
}

}  // namespace
}  // namespace orv
