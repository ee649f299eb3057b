// Fixed components and oxide fractions: the round trip through the
// end-members, the interpolation in SiO2 with and without continental crust,
// the tolerances at the harzburgite and basalt ends, oxide mode off, and the
// bulk oxides of a partly molten cell.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "state/comppars.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "material/oxide_mapping.hpp"

namespace orv {
namespace {

// Oxide mode with basalt and harzburgite (continental crust when asked):
// solid fields basalt 1, harz 2, [ccrust 3,] then the four oxides; melt
// fields SiO2..XO 1-4, basalt 5, harz 6.
class OxideMapping : public testing::Test {
 protected:
  void SetUp() override { configure(false); }
  void configure(bool ccrust) {
    writable(tracerstuff) = tracerstuff_t();
    writable(comppars) = comppars_t();
    writable(meltstuff) = meltstuff_t();
    tracerstuff_t& t = writable(tracerstuff);
    t.oxides_compositions = t.basalt_harzburgite = true;
    t.continental_crust = ccrust;
    for (FArray<double, 1>* row : {&t.oxides_basalt, &t.oxides_harz, &t.oxides_ccrust, &t.oxides_prim}) {
      double s = 0;
      for (int i = 1; i <= 4; ++i) s += (*row)(i);
      for (int i = 1; i <= 4; ++i) (*row)(i) /= s;
    }
    comppars_t& c = writable(comppars);
    int n = 0;
    c.c_basalt = ++n;
    c.c_harz = ++n;
    if (ccrust) c.c_ccrust = ++n;
    c.ncompfieldsrock = n;
    c.c_sio2 = ++n;
    c.c_mgo = ++n;
    c.c_feo = ++n;
    c.c_xo = ++n;
    c.ncompfields = n;
    meltstuff_t& m = writable(meltstuff);
    m.m_sio2 = 1, m.m_mgo = 2, m.m_feo = 3, m.m_xo = 4, m.m_basalt = 5, m.m_harz = 6;
    m.nmeltfields = m.nmeltfieldsrock = 6;
  }
  // A solid vector whose oxides are the given fractions (fixed entries 0).
  static std::vector<double> solid_with_oxides(const std::array<double, 4>& ox) {
    std::vector<double> c(static_cast<std::size_t>(comppars.ncompfields), 0.0);
    c[comppars.c_sio2 - 1] = ox[0];
    c[comppars.c_mgo - 1] = ox[1];
    c[comppars.c_feo - 1] = ox[2];
    c[comppars.c_xo - 1] = ox[3];
    return c;
  }
  static std::array<double, 4> row(const FArray<double, 1>& r) { return {r(1), r(2), r(3), r(4)}; }
};

TEST_F(OxideMapping, PureBasaltMapsToItsRowAndBack) {
  std::vector<double> c(6, 0.0);
  c[0] = 1.0;
  std::array<double, 4> ox{};
  map_fixedcomps_to_oxides(c, "solid", ox);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(ox[i], tracerstuff.oxides_basalt(i + 1));
  std::vector<double> back = solid_with_oxides(ox);
  map_oxides_to_fixedcomps(back, "solid");
  EXPECT_NEAR(back[0], 1.0, 1e-14);
  EXPECT_NEAR(back[1], 0.0, 1e-14);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[2 + i], ox[i]);  // oxide entries untouched
}

TEST_F(OxideMapping, InverseInterpolatesInSilicaBetweenTheEndMembers) {
  const double hz = tracerstuff.oxides_harz(1), bs = tracerstuff.oxides_basalt(1);
  struct Case {
    double fsio2, scale, basalt;  // SiO2 share, oxide total, expected basalt
  };
  // A quarter of the way from harzburgite; just below harzburgite (within
  // 0.001: pure harzburgite); just above basalt (within 1e-7 + 1e-5).
  const Case cases[] = {{hz + 0.25 * (bs - hz), 0.8, 0.25 * 0.8}, {hz - 0.0009, 1.0, 0.0}, {bs + 1e-5, 0.5, 0.5}};
  for (const Case& k : cases) {
    const double rest = (1 - k.fsio2) / 3;
    std::vector<double> c = solid_with_oxides({k.fsio2 * k.scale, rest * k.scale, rest * k.scale, rest * k.scale});
    map_oxides_to_fixedcomps(c, "solid");
    EXPECT_NEAR(c[0], k.basalt, 1e-12) << k.fsio2;
    EXPECT_NEAR(c[0] + c[1], k.scale, 1e-12);
  }
  // A vector without oxides keeps its fixed entries at 0.
  std::vector<double> zero = solid_with_oxides({0, 0, 0, 0});
  zero[0] = 0.7;
  map_oxides_to_fixedcomps(zero, "solid");
  EXPECT_EQ(zero[0], 0.0);
  // The melt registry is chosen by any other state word.
  std::vector<double> f(6, 0.0);
  for (int i = 0; i < 4; ++i) f[i] = tracerstuff.oxides_harz(i + 1);
  map_oxides_to_fixedcomps(f, "melt ");
  EXPECT_NEAR(f[4], 0.0, 1e-12);
  EXPECT_NEAR(f[5], 1.0, 1e-12);
}

TEST_F(OxideMapping, WithContinentalCrustSilicaAboveBasaltSplitsBasaltAndCrust) {
  configure(true);
  const double bs = tracerstuff.oxides_basalt(1), cr = tracerstuff.oxides_ccrust(1);
  const double fsio2 = bs + 0.4 * (cr - bs), rest = (1 - fsio2) / 3;
  std::vector<double> c = solid_with_oxides({fsio2, rest, rest, rest});
  map_oxides_to_fixedcomps(c, "solid");
  EXPECT_NEAR(c[2], 0.4, 1e-12);  // continental crust
  EXPECT_NEAR(c[0], 0.6, 1e-12);  // basalt
  EXPECT_EQ(c[1], 0.0);           // harzburgite
  // And the forward mapping of that mixture returns the oxides of the rows.
  std::array<double, 4> ox{};
  map_fixedcomps_to_oxides(c, "solid", ox);
  EXPECT_NEAR(ox[0], 0.6 * bs + 0.4 * cr, 1e-12);
}

TEST_F(OxideMapping, OutOfRangeSilicaEndsTheRun) {
  const double hz = tracerstuff.oxides_harz(1), bs = tracerstuff.oxides_basalt(1);
  std::vector<double> low = solid_with_oxides({hz - 0.002, 0.5, 0.3, 0.2 - (hz - 0.002) + 0.0});
  EXPECT_ENDS_RUN(map_oxides_to_fixedcomps(low, "solid"), "fraction of SiO2 < that of harzburgite");
  std::vector<double> high = solid_with_oxides({bs + 2e-5, 0.2, 0.2, 0.6 - bs - 2e-5});
  EXPECT_ENDS_RUN(map_oxides_to_fixedcomps(high, "solid"), "fraction of SiO2 > that of basalt");
  std::vector<double> over(6, 0.0);
  over[0] = 0.7;
  over[1] = 0.7;
  std::array<double, 4> ox{};
  EXPECT_ENDS_RUN(map_fixedcomps_to_oxides(over, "solid", ox), "fsilicate>1");
}

TEST_F(OxideMapping, OffModeLeavesEverythingAndBulkOxidesWeighSolidAndMelt) {
  writable(tracerstuff).oxides_compositions = false;
  std::vector<double> c = solid_with_oxides({0.5, 0.2, 0.2, 0.1});
  c[0] = 0.3;
  const std::vector<double> before = c;
  std::array<double, 4> ox{9, 9, 9, 9};
  map_fixedcomps_to_oxides(c, "solid", ox);
  map_oxides_to_fixedcomps(c, "solid");
  EXPECT_EQ(c, before);
  EXPECT_EQ(ox, (std::array<double, 4>{9, 9, 9, 9}));
  EXPECT_EQ(map_fixed_cf_to_oxides(c, std::vector<double>(6, 0.0)), (std::array<double, 4>{0, 0, 0, 0}));

  // Oxide mode: a cell of 0.75 solid basalt and 0.25 harzburgite melt.
  writable(tracerstuff).oxides_compositions = true;
  std::vector<double> cs(6, 0.0), f(6, 0.0);
  cs[0] = 0.75;
  f[5] = 0.25;
  const std::array<double, 4> bulk = map_fixed_cf_to_oxides(cs, f);
  const std::array<double, 4> b = row(tracerstuff.oxides_basalt), h = row(tracerstuff.oxides_harz);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(bulk[i], 0.75 * 0.75 * b[i] + 0.25 * 0.25 * h[i], 1e-14);
}

}  // namespace
}  // namespace orv
