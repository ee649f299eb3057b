// The radiative surface balance of one column: the bisection finds the
// surface temperature of a hand-computed balance, a column at the
// equilibrium temperature stays there, the heat-loss factor scales both the
// radiated flux and the boundary-layer drop, and a balance without a root in
// the bracket ends at the bracket's end. Non-dimensional runs are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "conditions/radiative_surface.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

// Top-cell temperature whose balance has the root ts, for the current keys.
double cell_for(double ts, double k, double h, double q) {
  const double f = bcs.atmosphere_heatloss_factor, b = meltstuff.magma_toptbl_const / f;
  const double s = stefan_boltzmann / f;
  return ts + b * ts * ts * ts + (s * (std::pow(ts, 4) - std::pow(bcs.tsurf_eqm, 4)) - q) * h / k;
}

TEST(RadiativeSurface, ColumnBalance) {
  params::assign_defaults();
  writable(bcs).tsurf_eqm = 300;
  struct C {
    double f, tbl, k, h, q, ts;
  };
  // Plain grey body; with a boundary layer and an adiabatic term; the same
  // with the loss halved (f = 2), which also halves the drop coefficient.
  const C cs[] = {
      {1, 0, 4, 0.004, 0, 1000},
      {1, 1e-7, 3, 0.01, 500, 1500},
      {2, 1e-7, 3, 0.01, 500, 1500},
  };
  for (const C& c : cs) {
    writable(bcs).atmosphere_heatloss_factor = c.f;
    writable(meltstuff).magma_toptbl_const = c.tbl;
    const double tc = cell_for(c.ts, c.k, c.h, c.q);
    EXPECT_NEAR(radiative_surface_temperature(tc, c.k, c.h, c.q), c.ts, (tc - 300) / (1 << 20)) << c.f << " " << c.tbl;
    // At the equilibrium temperature the bracket is one point.
    EXPECT_EQ(radiative_surface_temperature(300, c.k, c.h, c.q), 300);
  }
  // f = 2 against f = 1 with the same cell: the surface is hotter.
  writable(bcs).atmosphere_heatloss_factor = 1;
  const double tc = cell_for(1500, 3, 0.01, 500);
  writable(bcs).atmosphere_heatloss_factor = 2;
  EXPECT_GT(radiative_surface_temperature(tc, 3, 0.01, 500), 1500 + 1);
  // An adiabatic term too large for any surface between 300 K and the cell:
  // the surface ends at the cell's end of the bracket.
  writable(bcs).atmosphere_heatloss_factor = 1;
  const double ts = radiative_surface_temperature(1000, 3, 0.01, 1e9);
  EXPECT_LE(1000 - ts, 700.0 / (1 << 20));
  EXPECT_LT(ts, 1000);
  params::assign_defaults();
}

TEST(RadiativeSurface, NeedsDimensionalUnits) {
  params::assign_defaults();
  writable(control).dimensional_units = false;
  writable(bcs).topt_mode = "radiative";
  FArray<double, 4> t(Range{-1, 1}, Range{-1, 1}, Range{-1, 1}, Range{1, 1});
  FArray<double, 5> k(Range{-1, 1}, Range{-1, 1}, Range{-1, 1}, Range{1, 1}, Range{1, 3});
  EXPECT_ENDS_RUN(set_tsurf_radiative(t, k, 1, 1, 1, 1, geominfo{}, ::testsupport::walls()), "radiative surface requires DIMensional units");
}

}  // namespace
}  // namespace orv
