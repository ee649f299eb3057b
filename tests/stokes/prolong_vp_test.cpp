// Operator-dependent pressure prolongation on one process: the fine cells of
// a coarse cell share its value in proportion to 1/d, d their continuity
// diagonal (from the viscosity slot, or from the stored stencils when they
// are kept), so that their plain mean is the coarse value; a cell with
// d = 0 gets nothing.
#include <gtest/gtest.h>

#include "base/farray.hpp"
#include "multigrid/level_grid_fixture.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/field_layout.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/iterpars.hpp"
#include "state/multig.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/prolong_vp.hpp"
#include "bound_settings.hpp"

namespace orv {
namespace {

TEST(ProlongVp, OperatorDependentPressureFollowsTheContinuityDiagonal) {
  struct Case {
    bool stencil;
    double d_zero_cell;  // d of fine cell (2, 2, 2); the other children have -1 or -3
  } cases[] = {{false, -1.0}, {true, -1.0}, {true, 0.0}};
  for (const Case& c : cases) {
    leveltest::build_grid("cartesian", 8, 8, 8);
    writable(bcs).x_bc = writable(bcs).y_bc = "rr";
    set_viscosity_slots();
    writable(multig).matrix_dep_pinterp = true;
    writable(iterpars).store_stencil = c.stencil;
    LevelHierarchy h;
  geominfo_levels& gm = h.gm;
    testing::internal::CaptureStdout();
    setup_multi(false, h);
    testing::internal::GetCapturedStdout();
    const geominfo& gf = gm(0, 0);
    const geominfo& gc = gm(1, 0);
    FArray<double, 5> uc(vp_layout(gc)), uf(vp_layout(gf));
    FArray<double, 5> ef(multi_layout(gf, viscostuff.nviscpoints));
    FArray<double, 6> af(Range{1, 17}, Range{-1, gf.nxpn}, Range{-1, gf.nypn}, Range{-1, gf.nzpn}, Range{1, 1},
                         Range{1, 4});
    ef.fill(1.0);
    af.fill(5.0);  // read only with stored stencils
    uc.fill(0.0);
    uc(1, 1, 1, 1, 4) = 1.0;
    // The children of coarse cell (1, 1, 1) are the fine cells 2..3 in each
    // direction: (3, 3, 3) has d = -3, (2, 2, 2) the case's value, the rest -1.
    for (int k = 2; k <= 3; ++k)
      for (int j = 2; j <= 3; ++j)
        for (int i = 2; i <= 3; ++i) {
          double d = -1.0;
          if (i == 3 && j == 3 && k == 3) d = -3.0;
          if (i == 2 && j == 2 && k == 2) d = c.d_zero_cell;
          (c.stencil ? af(7, i, j, k, 1, 4) : ef(i, j, k, 1, viscostuff.econt)) = d;
        }
    u_to_fine_ncpusame(uc.view(), gc.nxpn, gc.nypn, gc.nzpn, 1, uf.view(), ef.view(), af.view(), gf.nxpn, gf.nypn,
                       gf.nzpn, gf, stokestest::settings_form());
    const double s = (c.d_zero_cell == 0.0 ? 6.0 : 7.0) + 1.0 / 3.0;  // sum of 1/|d|
    double mean = 0.0;
    for (int k = 2; k <= 3; ++k)
      for (int j = 2; j <= 3; ++j)
        for (int i = 2; i <= 3; ++i) {
          double expect = 8.0 / s;
          if (i == 3 && j == 3 && k == 3) expect = 8.0 / (3.0 * s);
          if (i == 2 && j == 2 && k == 2 && c.d_zero_cell == 0.0) expect = 0.0;
          EXPECT_NEAR(uf(i, j, k, 1, 4), expect, 1e-14) << c.stencil << " " << i << j << k;
          mean += uf(i, j, k, 1, 4) / 8;
        }
    EXPECT_NEAR(mean, 1.0, 1e-14);
    // The children of the other coarse cells get nothing.
    EXPECT_EQ(uf(1, 2, 2, 1, 4), 0.0);
    EXPECT_EQ(uf(4, 3, 3, 1, 4), 0.0);
    free_level_records(h);
  }
  writable(iterpars).store_stencil = false;
}

}  // namespace
}  // namespace orv
