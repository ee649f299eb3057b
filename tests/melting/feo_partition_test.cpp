// FeO-MgO exchange between melt and solid: the root that keeps every share
// non-negative for exchange coefficients below and above 1, the cell update
// that keeps both phases' MgO + FeO and the total FeO, the tracers re-split
// in their phase's ratio, and the cases that change nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "melting/feo_partition.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "params/param_table.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// (FeO/MgO of the solid) / (FeO/MgO of the melt) after the exchange.
double ratio(double p, double q, double u, double r) { return ((u - r) / (p - u + r)) / (r / (q - r)); }

TEST(FeoPartition, RootKeepsSharesNonNegative) {
  const struct {
    double d, p, q, u;
  } cases[] = {{0.3, 0.5, 0.3, 0.2}, {3.0, 0.5, 0.3, 0.2}, {10.0, 0.9, 0.01, 0.3}, {0.05, 0.2, 0.8, 0.7}, {2.0, 0.4, 0.4, 0.4}};
  for (const auto& c : cases) {
    const double r = feo_melt_share(c.d, c.p, c.q, c.u);
    EXPECT_GT(r, 0.0) << c.d;
    EXPECT_LT(r, std::min(c.u, c.q)) << c.d;
    EXPECT_GE(c.p - c.u + r, 0.0) << c.d;
    EXPECT_NEAR(ratio(c.p, c.q, c.u, r), c.d, 1e-9 * c.d) << c.d;
  }
  // D = 1 shares the FeO in proportion to each phase's MgO + FeO.
  EXPECT_NEAR(feo_melt_share(1.0, 0.5, 0.3, 0.2), 0.2 * 0.3 / 0.8, 1e-15);
}

// Two cells in x: cell 0 solid MgO 0.4, FeO 0.1 with melt MgO 0.2, FeO 0.1;
// cell 1 without melt. Oxide fields SiO2, MgO, FeO, XO in that order.
class FeoCells : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    gridtest::build_shape("cartesian", 2, 1, 1, 2, 1, "rr", "rr");
    writable(comppars) = comppars_t();
    writable(meltstuff) = meltstuff_t();
    writable(tracerstuff) = tracerstuff_t();
    writable(control).melting = true;
    writable(tracerstuff).oxides_compositions = true;
    writable(comppars).ncompfields = 4;
    writable(comppars).c_sio2 = 1, writable(comppars).c_mgo = 2, writable(comppars).c_feo = 3, writable(comppars).c_xo = 4;
    writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 4;
    meltstuff_t& m = writable(meltstuff);
    m.m_sio2 = 1, m.m_mgo = 2, m.m_feo = 3, m.m_xo = 4;
    writable(tracerstuff).typepos = 4, writable(tracerstuff).mgopos = 5, writable(tracerstuff).feopos = 6;
    const geominfo& g = grid.gl;
    c.allocate(multi_layout(g, 4));
    f.allocate(multi_layout(g, 4));
    df.allocate(multi_layout(g, 4));
    c.fill(0.0);
    f.fill(0.0);
    df.fill(0.0);
    set(c, 0, {0.3, 0.4, 0.1, 0.2});
    set(f, 0, {0.1, 0.2, 0.1, 0.1});
    set(c, 1, {0.3, 0.4, 0.1, 0.2});
    ts.tra.allocate(Range{1, 6}, Range{1, 4}, Range{1, 1});
    ts.tra.fill(0.0);
    ts.ntrl.allocate(Range{1, 1});
    ts.ntrl(1) = 4;
    // Solid and molten tracers in cell 0, a solid one in cell 1, and a
    // tracer of another type (6) in cell 0.
    const double rec[4][6] = {{0.5, 0.5, 0.5, 0.6, 0.3, 0.1},
                              {0.4, 0.5, 0.5, 2.5, 0.2, 0.2},
                              {1.5, 0.5, 0.5, 0.6, 0.3, 0.1},
                              {0.5, 0.5, 0.5, 6.0, 0.3, 0.1}};
    for (int j = 0; j < 4; ++j)
      for (int s = 0; s < 6; ++s) ts.tra(s + 1, j + 1, 1) = rec[j][s];
  }
  void TearDown() override {
    writable(tracerstuff) = tracerstuff_t();
    writable(meltstuff) = meltstuff_t();
    writable(comppars) = comppars_t();
    params::assign_defaults();
  }
  static void set(FArray<double, 5>& a, int ix, std::initializer_list<double> v) {
    int k = 1;
    for (double x : v) a(ix, 0, 0, 1, k++) = x;
  }
  void run() { partition_feo(f, df, c, 2, 1, 1, 1, ts); }
  FArray<double, 5> c, f, df;
  TracerStore ts;
};

TEST_F(FeoCells, EquilibriumExchangeAndTracers) {
  writable(tracerstuff).dpartition_feo = 3.0;
  run();
  const double sm = c(0, 0, 0, 1, 2), sf = c(0, 0, 0, 1, 3), mm = f(0, 0, 0, 1, 2), mf = f(0, 0, 0, 1, 3);
  EXPECT_NEAR(sm + sf, 0.5, 1e-15);
  EXPECT_NEAR(mm + mf, 0.3, 1e-15);
  EXPECT_NEAR(sf + mf, 0.2, 1e-15);
  EXPECT_NEAR((sf / sm) / (mf / mm), 3.0, 1e-9);
  EXPECT_GT(mm, 0.0);
  // Cell 1 and the SiO2 and XO entries are untouched.
  EXPECT_EQ(c(1, 0, 0, 1, 2), 0.4);
  EXPECT_EQ(c(1, 0, 0, 1, 3), 0.1);
  EXPECT_EQ(c(0, 0, 0, 1, 1), 0.3);
  EXPECT_EQ(f(0, 0, 0, 1, 4), 0.1);
  // Tracers: totals kept, ratio of their phase; cell 1 and type 6 unchanged.
  EXPECT_NEAR(ts.tra(5, 1, 1) + ts.tra(6, 1, 1), 0.4, 1e-15);
  EXPECT_NEAR(ts.tra(6, 1, 1) / ts.tra(5, 1, 1), sf / sm, 1e-12);
  EXPECT_NEAR(ts.tra(5, 2, 1) + ts.tra(6, 2, 1), 0.4, 1e-15);
  EXPECT_NEAR(ts.tra(6, 2, 1) / ts.tra(5, 2, 1), mf / mm, 1e-12);
  EXPECT_EQ(ts.tra(5, 3, 1), 0.3);
  EXPECT_EQ(ts.tra(5, 4, 1), 0.3);
}

TEST_F(FeoCells, NothingChangesWithUnitCoefficientOrWithoutOxides) {
  for (int mode = 0; mode < 2; ++mode) {
    writable(tracerstuff).dpartition_feo = mode == 0 ? 1.0 : 3.0;
    writable(tracerstuff).oxides_compositions = mode == 0;
    run();
    EXPECT_EQ(c(0, 0, 0, 1, 2), 0.4) << mode;
    EXPECT_EQ(f(0, 0, 0, 1, 3), 0.1) << mode;
    EXPECT_EQ(ts.tra(6, 2, 1), 0.2) << mode;
  }
}

TEST_F(FeoCells, FractionalMeltingExchangesTheIncrement) {
  writable(tracerstuff).dpartition_feo = 0.5;
  writable(meltstuff).fractional_xtallisation_n_melting = true;
  // Mid-way SiO2 for both phases, so the end-member tests pass.
  const double si = (tracerstuff.oxides_harz(1) + tracerstuff.oxides_basalt(1)) / 2;
  set(c, 0, {si, 0.4, 0.1, 0.5 - si});
  set(f, 0, {si, 0.2, 0.1, 0.7 - si});
  set(df, 0, {0.0, 0.05, 0.05, 0.0});
  run();
  const double sm = c(0, 0, 0, 1, 2), sf = c(0, 0, 0, 1, 3);
  const double im = 0.05 + f(0, 0, 0, 1, 2) - 0.2, i_f = 0.05 + f(0, 0, 0, 1, 3) - 0.1;  // new increment
  EXPECT_NEAR(im + i_f, 0.1, 1e-15);
  EXPECT_NEAR(sf + i_f, 0.15, 1e-15);
  EXPECT_NEAR(sm + sf, 0.5, 1e-15);
  EXPECT_NEAR((sf / sm) / (i_f / im), 0.5, 1e-9);
}

}  // namespace
}  // namespace orv
