// Eruption and intrusion: the rule of every mode on one cell, and the
// partition of a small box with its totals and the cells it never examines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "material/property_lookups.hpp"
#include "melting/erupt_intrude.hpp"
#include "parallel/field_layout.hpp"
#include "support/refstate_setup.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(EruptChange, RuleOfEveryMode) {
  // Only the threshold rows read this. Total melt of 0.3 at s = 1 gives up the excess 0.3 - 0.1 =
  // 0.2, and a total of exactly 0.1 gives up nothing.
  writable(meltstuff).erupt_threshold = 0.1;
  struct Case {
    const char* mode;
    double s;
    std::vector<double> f_new, df;
    bool less_dense;
    // Expected change of each melt field, zero or negative because melt is only removed. The flag
    // after it is the expected return value, true only where the freezing mode takes melt.
    std::vector<double> d;
    bool scales;
  };
  // "all" and "lith" take s times the melt present (0.5 * 0.2 = 0.1), "lith" only if the melt is
  // less dense. "immediate" takes s times the melt just produced (0.5 * 0.04 = 0.02) and nothing
  // when melt shrinks. "freezing" is the reverse: 0.3 of a loss of 0.1 gives 0.03, and growing
  // melt gives zero. The unknown name "sometimes" yields zeros.
  const std::vector<Case> cases = {
      {"all", 0.5, {0.2, 0.1}, {0.05, 0}, true, {-0.1, -0.05}, false},
      {"immediate", 0.5, {0.2, 0.1}, {0.04, 0.02}, true, {-0.02, -0.01}, false},
      {"immediate", 0.5, {0.2, 0.1}, {-0.04, 0}, true, {0, 0}, false},
      {"freezing", 0.3, {0.2, 0}, {-0.1, 0}, true, {-0.03, 0}, true},
      {"freezing", 0.3, {0.2, 0}, {0.1, 0}, true, {0, 0}, false},
      {"threshold", 1.0, {0.3, 0}, {0, 0}, true, {-0.2, 0}, false},
      {"threshold", 1.0, {0.1, 0}, {0, 0}, true, {0, 0}, false},  // exactly at the threshold
      {"lith", 0.5, {0.2, 0.1}, {0, 0}, true, {-0.1, -0.05}, false},
      {"lith", 0.5, {0.2, 0.1}, {0, 0}, false, {0, 0}, false},
      {"sometimes", 0.5, {0.2, 0.1}, {0.1, 0}, true, {0, 0}, false},
  };
  for (const Case& k : cases) {
    // Prefilled with 99 so that a mode which takes nothing must still write its zeros to pass.
    std::vector<double> d(2, 99.0);
    double f_tot = k.f_new[0] + k.f_new[1], df_tot = k.df[0] + k.df[1];
    EXPECT_EQ(erupt_change(k.mode, k.s, k.f_new, k.df, f_tot, df_tot, k.less_dense, d), k.scales) << k.mode;
    for (int m = 0; m < 2; ++m) EXPECT_NEAR(d[m], k.d[m], 1e-15) << k.mode << " field " << m;
  }
}

// A 4 x 1 x 4 non-dimensional box with two melt fields (basalt, harzburgite)
// and one composition field; one cell (ix 1, level 1) holds basaltic melt
// that freezes by 0.1 this step and one molten tracer.
struct Box {
  FArray<double, 5> f, df, c, dv, df_ei;
  FArray<double, 4> t, dt, rho;
  FArray<int, 4> nmolten;
  FArray<double, 3> crthick, intruda, tintrude;
  EruptTotals tot;

  Box() {
    refstatetest::build(false, 4);
    const geominfo& g = grid.gl;
    writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 2;
    writable(meltstuff).m_basalt = 1;
    // Equal to the full box depth, so the depth limit excludes no cell until a case lowers it.
    writable(meltstuff).d_erupt = 1;
    writable(meltstuff).eruption = writable(meltstuff).intrusion = true;
    writable(meltstuff).erupt_fraction = 0.3;
    writable(meltstuff).intrude_fraction = 0.5;
    writable(meltstuff).erupt_mode = "freezing";
    writable(meltstuff).cp_melt = 2;
    writable(comppars).ncompfields = writable(comppars).ncompfieldsbulk = 1;
    writable(bcs).topt_mode = "isothermal";
    f = FArray<double, 5>(multi_layout(g, 2));
    df = FArray<double, 5>(multi_layout(g, 2));
    c = FArray<double, 5>(multi_layout(g, 1));
    df_ei = FArray<double, 5>(multi_layout(g, 2));
    // The first index selects the displacement part: 1 is the volume share lost by melt removal, 2
    // belongs to the intruded layer.
    dv = FArray<double, 5>(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
    t = FArray<double, 4>(scalar_layout(g));
    dt = FArray<double, 4>(scalar_layout(g));
    rho = FArray<double, 4>(scalar_layout(g));
    nmolten = FArray<int, 4>(scalar_layout(g));
    crthick = FArray<double, 3>(layer_layout(g));
    intruda = FArray<double, 3>(Range{0, g.nxpn - 1}, Range{0, g.nypn - 1}, Range{1, g.nbpn});
    tintrude = FArray<double, 3>(intruda.bounds());
    f.fill(0.0);
    df.fill(0.0);
    c.fill(1.0);
    t.fill(0.5);
    dt.fill(0.0);
    rho.fill(2.0);
    nmolten.fill(0);
    crthick.fill(0.0);
    f(1, 0, 1, 1, 1) = 0.5;
    df(1, 0, 1, 1, 1) = -0.1;
    dt(1, 0, 1, 1) = 0.2;
    nmolten(1, 0, 1, 1) = 1;
  }
  void run() {
    tot = df_erupt_intrude(f.view(), df.view(), t.view(), dt.view(), c.view(), rho.view(), crthick.view(),
                           nmolten.view(), grid.gl, ::testsupport::walls().topt_val, intruda.view(), tintrude.view(),
                           dv.view(), df_ei.view());
  }
  // Sum of |df_ei| over the box.
  double taken() const {
    double s = 0;
    // Runs over the whole storage, ghost cells included, so a contribution from an unexpected cell
    // shows up in the sum.
    for (std::size_t k = 0; k < df_ei.size(); ++k) s += std::abs(df_ei.view().data()[k]);
    return s;
  }
};

TEST(DfEruptIntrude, FreezingSharesAndTotals) {
  Box b;
  b.run();
  const geominfo& g = grid.gl;
  // Eruption takes 0.3 of the freezing melt first. Intrusion then takes half of the remaining 0.7,
  // which is 0.35, and the last 0.35 freezes in place. The heating dt shrinks by that same factor,
  // from 0.2 to 0.07.
  EXPECT_NEAR(b.df_ei(1, 0, 1, 1, 1), 0.3 * -0.1, 1e-15);
  EXPECT_NEAR(b.df_ei(1, 0, 1, 1, 2), 0.35 * -0.1, 1e-15);
  EXPECT_NEAR(b.df(1, 0, 1, 1, 1), 0.35 * -0.1, 1e-15);
  EXPECT_NEAR(b.dt(1, 0, 1, 1), 0.35 * 0.2, 1e-15);
  EXPECT_NEAR(b.taken(), 0.065, 1e-15);  // no other cell gives anything
  const double mass = g.dvol(1, 0, 1) * 2.0;
  // The melt leaves at the cell temperature plus the reduced heating, 0.5 + 0.07, rescaled from
  // the reference temperature at its level to the one at the surface.
  const double tpot = (0.5 + 0.07) * refstat.tref_surf / ftref_ref(1 + g.iz0, 1);
  EXPECT_NEAR(b.tot.erupta, 0.03 * mass, 1e-14);
  // Heat is counted relative to the surface temperature, with the melt heat capacity of 2.
  EXPECT_NEAR(b.tot.erupttheat, 0.03 * mass * (tpot - bcs.topt_val) * 2, 1e-14);
  EXPECT_NEAR(b.intruda(1, 0, 1), 0.035 * mass, 1e-14);
  EXPECT_NEAR(b.tintrude(1, 0, 1), tpot, 1e-14);
  EXPECT_EQ(b.intruda(0, 0, 1), 0.0);
  EXPECT_EQ(b.tintrude(0, 0, 1), 0.0);
  // Erupted and intruded shares both leave the cell: 0.03 + 0.035 = 0.065. Part 2 stays zero at
  // this stage.
  EXPECT_NEAR(b.dv(1, 1, 0, 1, 1), 0.065, 1e-14);
  EXPECT_EQ(b.dv(2, 1, 0, 1, 1), 0.0);
}

TEST(DfEruptIntrude, CellsAndColumnsThatGiveNothing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the setters below cannot capture anything and get the box as an
    // argument.
    void (*set)(Box&);
    double erupted, intruded;
  };
  const std::vector<Case> cases = {
      {"unknown mode", [](Box&) { writable(meltstuff).erupt_mode = "never"; }, 0, 0},
      {"surface melt blocks eruption only",
       [](Box& b) {
         // With eruption blocked, intrusion takes its half of the whole 0.1, hence 0.05 and not
         // the 0.035 left after an eruption.
         writable(bcs).topt_mode = "flux";
         b.f(1, 0, 3, 1, 2) = 0.01;
       },
       0, -0.05},
      {"top face at the crust base",
       [](Box& b) { b.crthick(1, 0, 1) = 1 - grid.gl.z(0, 2); }, 0, 0},
      {"melt not basaltic enough", [](Box& b) { b.f(1, 0, 1, 1, 2) = 0.001; }, 0, 0},
      {"no molten tracer", [](Box& b) { b.nmolten(1, 0, 1, 1) = 0; }, 0, 0},
      {"below the eruption depth", [](Box&) { writable(meltstuff).d_erupt = 0.5; }, 0, 0},
  };
  for (const Case& k : cases) {
    // A new box for each case restores the global settings that the previous setter changed. The
    // setter has to follow the constructor, which would otherwise overwrite it.
    Box b;
    k.set(b);
    b.run();
    EXPECT_NEAR(b.df_ei(1, 0, 1, 1, 1), k.erupted, 1e-15) << k.what;
    EXPECT_NEAR(b.df_ei(1, 0, 1, 1, 2), k.intruded, 1e-15) << k.what;
    EXPECT_NEAR(b.taken(), std::abs(k.erupted) + std::abs(k.intruded), 1e-15) << k.what;
    // Skips the surface melt case, where the column does receive intruded mass.
    if (k.intruded == 0) {
      EXPECT_EQ(b.tot.erupta, 0.0) << k.what;
      EXPECT_EQ(b.intruda(1, 0, 1), 0.0) << k.what;
    }
  }
}

}  // namespace
}  // namespace orv
