// The viscosity field of the finest grid: the law in every cell, weak
// lines, the update counter and the relaxed non-linear update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rheology/calc_visc.hpp"
#include "rheology_grid.hpp"
#include "rheology_setup.hpp"
#include "state/grid.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

struct Fields {
  FArray<double, 4> temp, rho;
  FArray<double, 5> comp{Range{-1, 0}, Range{-1, 0}, Range{-1, 0}, Range{1, 1}, Range{1, 1}};
  FArray<double, 5> fmelt{Range{-1, 0}, Range{-1, 0}, Range{-1, 0}, Range{1, 1}, Range{1, 1}};
  FArray<double, 5> u, eta;
  explicit Fields(const geominfo& g)
      : temp(rheotest::cell_field(g, 0.5)), rho(rheotest::cell_field(g, 1.0)),
        u(rheotest::vp_bounds_of(g)), eta(rheotest::visc_field(g, 1.0)) {}
  int ivisc_flag = 1;
  void visc() { calc_visc(temp, comp, fmelt, u, rho, eta, grid.gl, ::testsupport::walls(), ivisc_flag); }
};

TEST(CalcVisc, LawInEveryCellAndTheCounter) {
  rheotest::start_up(false, 8, [] { writable(viscostuff).e_eta.fill(4.0); });
  writable(control).quiet = true;
  const geominfo& g = grid.gl;
  Fields f(g);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int i = -1; i <= g.nxpn; ++i) f.temp(i, 0, k, 1) = 0.25 + 0.05 * k;
  f.ivisc_flag = 998;
  f.visc();
  for (int k = 0; k < g.nzpn; ++k)
    for (int i = 0; i < g.nxpn; ++i)
      EXPECT_NEAR(f.eta(i, 0, k, 1, viscostuff.exx), std::exp(4.0 / (0.25 + 0.05 * k) - 8.0), 1e-12) << k;
  // zero-gradient ghost layer and the staggered slots rebuilt
  EXPECT_EQ(f.eta(-1, 0, 3, 1, 1), f.eta(0, 0, 3, 1, 1));
  EXPECT_LT(f.eta(1, 0, 3, 1, viscostuff.econt), 0.0);
  EXPECT_EQ(f.ivisc_flag, 999);
  f.visc();
  EXPECT_EQ(f.ivisc_flag, 0);
}

// A single weak line at x = weak_dx: the cap rises tenfold per column inwards.
TEST(CalcVisc, WeakLine) {
  rheotest::start_up(false, 8, [] {
    writable(viscostuff).weak_line = true;
    writable(viscostuff).weak_dz = -1;
    writable(viscostuff).weak_dx = 0.1;
    writable(viscostuff).weak_eta = 1e-3;
  });
  writable(control).quiet = true;
  Fields f(grid.gl);
  f.visc();
  const double want[4] = {1e-3, 1e-2, 1e-1, 1.0};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(f.eta(i, 0, k, 1, 1), want[i]) << i << " " << k;
}

// Geometric relaxation halfway between the old field 4 and the new field 1,
// and the root-mean-square relative change 3.
TEST(CalcVisc, RelaxedUpdate) {
  rheotest::start_up(false, 8, [] { writable(viscostuff).alpha_eta = 0.5; });
  writable(control).quiet = true;
  Fields f(grid.gl);
  f.eta.fill(4.0);
  double change = 0;
  calc_visc_change(f.temp, f.comp, f.fmelt, f.u, f.rho, f.eta, grid.gl, ::testsupport::walls(), change,
                   f.ivisc_flag);
  EXPECT_DOUBLE_EQ(change, 3.0);
  EXPECT_EQ(f.ivisc_flag, 2);
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(f.eta(2, 0, k, 1, 1), 2.0);
}

}  // namespace
}  // namespace orv
