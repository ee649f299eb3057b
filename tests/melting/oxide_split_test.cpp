// The split of a bulk oxide composition into melt and solid: the bulk is
// reproduced, the Fe-Mg partition ratio holds, the phases' SiO2 follows the
// end members, and a bulk outside the end members stops the run.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "melting/oxide_split.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/comppars.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

class OxideSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(tracerstuff) = tracerstuff_t();
    writable(tracerstuff).oxides_compositions = true;
    bas = normal(tracerstuff.oxides_basalt);
    hz = normal(tracerstuff.oxides_harz);
  }
  static oxides normal(const FArray<double, 1>& a) {
    const double s = a(1) + a(2) + a(3) + a(4);
    return {a(1) / s, a(2) / s, a(3) / s, a(4) / s};
  }
  // The bulk of basalt fraction b, plus extra FeO moved from MgO.
  oxides bulk(double b, double feo_shift = 0) const {
    oxides n;
    for (int k = 0; k < 4; ++k) n[k] = b * bas[k] + (1 - b) * hz[k];
    n[1] -= feo_shift;
    n[2] += feo_shift;
    return n;
  }
  oxides bas, hz;
};

TEST_F(OxideSplit, BulkAndPartitionRatio) {
  for (double b : {0.0, 0.3, 0.6, 1.0})
    for (double shift : {0.0, 0.02})
      for (double phi : {0.0, 0.1, 0.3, 0.6, 0.9, 1.0}) {
        const oxides n = bulk(b, shift);
        oxides m{}, s{};
        oxides_melt_solid_new(n, phi, m, s);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(phi * m[k] + (1 - phi) * s[k], n[k], 1e-5) << b << " " << phi;
        if (phi > 0 && phi < 1) {
          EXPECT_NEAR((s[2] / s[1]) / (m[2] / m[1]), 0.25, 1e-5);
          // Basalt melts first: the melt's SiO2 is that of its end-member mix.
          const double mb = std::min(phi, b);
          EXPECT_NEAR(m[0], (mb * bas[0] + (phi - mb) * hz[0]) / phi, 1e-12);
          if (b == 1.0) { EXPECT_NEAR(s[0], bas[0], 1e-12); }
        }
      }
  oxides m{}, s{};
  oxides_melt_solid_new(bulk(0.4), 0.0, m, s);
  EXPECT_EQ(m, oxides{});
  oxides_melt_solid_new(bulk(0.4), 1.0, m, s);
  EXPECT_EQ(s, oxides{});
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(m[k], bulk(0.4)[k], 1e-15);
}

TEST_F(OxideSplit, BasaltFractionTolerance) {
  oxides m{}, s{};
  oxides_melt_solid_new(bulk(1.0000005), 0.5, m, s);  // taken as 1
  EXPECT_NEAR(m[0], bas[0], 1e-12);
  oxides_melt_solid_new(bulk(-5e-6), 0.5, m, s);  // taken as 0
  EXPECT_NEAR(s[0], hz[0], 1e-12);
  for (double b : {1.00001, -2e-5})
    EXPECT_ENDS_RUN(oxides_melt_solid_new(bulk(b), 0.5, m, s),
                    "ERROR in oxide_melt_solid_compositions: bulk basalt fraction out of range");
}

TEST_F(OxideSplit, NothingWithoutOxides) {
  writable(tracerstuff).oxides_compositions = false;
  oxides m{1, 2, 3, 4}, s{5, 6, 7, 8};
  oxides_melt_solid_new(bulk(0.5), 0.5, m, s);
  EXPECT_EQ(m, (oxides{1, 2, 3, 4}));
  EXPECT_EQ(s, (oxides{5, 6, 7, 8}));
}

// Oxide mode registries: composition fields SiO2..XO 1-4, basalt 5,
// harzburgite 6; melt fields SiO2..XO 1-4, basalt 5, harzburgite 6.
class OxideChange : public OxideSplit {
 protected:
  void SetUp() override {
    OxideSplit::SetUp();
    writable(comppars) = comppars_t();
    writable(meltstuff) = meltstuff_t();
    writable(comppars).c_sio2 = 1, writable(comppars).c_mgo = 2, writable(comppars).c_feo = 3, writable(comppars).c_xo = 4;
    writable(comppars).c_basalt = 5, writable(comppars).c_harz = 6;
    writable(comppars).ncompfields = 6;
    meltstuff_t& m = writable(meltstuff);
    m.m_sio2 = 1, m.m_mgo = 2, m.m_feo = 3, m.m_xo = 4;
    writable(meltstuff).m_basalt = 5, writable(meltstuff).m_harz = 6;
    writable(meltstuff).nmeltfields = 6;
    writable(meltstuff).nmeltfieldsrock = 4;
    writable(meltstuff).harzburgite_melts = true;
    for (int k = 1; k <= 4; ++k) {
      writable(tracerstuff).oxides_basalt(k) = bas[k - 1];
      writable(tracerstuff).oxides_harz(k) = hz[k - 1];
    }
  }
  // A cell of solid fraction 1 - phi of bulk n split at phi.
  void cell(double b, double phi, std::vector<double>& c0, std::vector<double>& f0) const {
    oxides m{}, s{};
    oxides_melt_solid_new(bulk(b), phi, m, s);
    c0.assign(6, 0.0);
    f0.assign(6, 0.0);
    for (int k = 0; k < 4; ++k) {
      c0[k] = s[k] * (1 - phi);
      f0[k] = m[k] * phi;
    }
  }
};

TEST_F(OxideChange, ConversionOfABasaltAndHarzburgiteChange) {
  std::vector<double> c0, f0;
  cell(0.5, 0.1, c0, f0);
  // No total change: oxide changes 0, the basalt and harzburgite entries kept.
  std::vector<double> df1 = {9, 9, 9, 9, 0.1, -0.1};
  dfhzbs_to_dfoxides(df1, c0, f0);
  EXPECT_EQ(df1, (std::vector<double>{0, 0, 0, 0, 0.1, -0.1}));
  // Equilibrium melting of 0.2 more: the new melt is the bulk's melt at 0.3.
  df1 = {0, 0, 0, 0, 0.2, 0};
  std::vector<double> f0b = f0;
  f0b[4] = 0.1;
  dfhzbs_to_dfoxides(df1, c0, f0b);
  oxides m{}, s{};
  oxides_melt_solid_new(bulk(0.5), 0.3, m, s);
  double total = 0;
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(df1[k], m[k] * 0.3 - f0[k], 1e-12);
    total += df1[k];
  }
  EXPECT_NEAR(total, 0.2, 1e-12);
  EXPECT_NEAR(df1[4] + df1[5], 0.2, 1e-9);  // recomputed from the oxide changes
  // Complete freezing: minus the present melt oxides.
  df1 = {0, 0, 0, 0, -0.1, 0};
  dfhzbs_to_dfoxides(df1, c0, f0b);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(df1[k], -f0[k], 1e-15);
}

TEST(MeltEquilibration, HarzburgiteMeltFreezesAgainstSolidBasalt) {
  // Basalt-harzburgite fields on one process: the cell with molten
  // harzburgite 0.1 and solid basalt 0.05 moves 0.05 each way; a cell within
  // 1e-7 of fully molten and cells without melt are left alone.
  testgrid::Shape shape;
  shape.nxtot = shape.nytot = 2;
  shape.nztot = 2;
  testgrid::build(shape);
  writable(comppars) = comppars_t();
  writable(meltstuff) = meltstuff_t();
  writable(tracerstuff) = tracerstuff_t();
  writable(comppars).c_basalt = 1, writable(comppars).c_harz = 2, writable(comppars).ncompfields = writable(comppars).ncompfieldsrock = 2;
  meltstuff_t& m = writable(meltstuff);
  m.m_basalt = 1, m.m_harz = 2, m.nmeltfields = m.nmeltfieldsrock = 2;
  writable(meltstuff).harzburgite_melts = true;
  const geominfo& g = grid.gl;
  FArray<double, 5> c(multi_layout(g, 2)), f(multi_layout(g, 2));
  c.fill(0.5);
  f.fill(0.0);
  auto set = [&](int ix, std::array<double, 4> v) {
    c(ix, 0, 0, 1, 1) = v[0], c(ix, 0, 0, 1, 2) = v[1], f(ix, 0, 0, 1, 1) = v[2], f(ix, 0, 0, 1, 2) = v[3];
  };
  set(0, {0.05, 0.75, 0.1, 0.1});
  set(1, {0.1, 0.0, 0.5 - 5e-8, 0.5});
  testing::internal::CaptureStdout();
  melt_solid_equilibrate_bulk_composition(c, f, g);
  const std::string out = testing::internal::GetCapturedStdout();
  auto get = [&](int ix) {
    return std::array<double, 4>{c(ix, 0, 0, 1, 1), c(ix, 0, 0, 1, 2), f(ix, 0, 0, 1, 1), f(ix, 0, 0, 1, 2)};
  };
  const std::array<double, 4> a = get(0), b = get(1);
  const std::array<double, 4> want_a = {0.0, 0.8, 0.15, 0.05}, want_b = {0.1, 0.0, 0.5 - 5e-8, 0.5};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(a[k], want_a[k], 1e-15);
    EXPECT_EQ(b[k], want_b[k]);
  }
  EXPECT_EQ(out, fformat("(a,es12.2,a,es12.2)", "   Melt-solid equilibration dc: mean = ", 0.05 / (1 + 1e-6),
                         "; max = ", 0.05));
}

TEST(Truncate01, SnapsNearZeroAndOne) {
  EXPECT_EQ(truncate01(0.99999995), 1.0);
  EXPECT_EQ(truncate01(-5e-8), 0.0);
  EXPECT_EQ(truncate01(0.5), 0.5);
  EXPECT_EQ(truncate01(1.0 + 2e-7), 1.0 + 2e-7);
}

}  // namespace
}  // namespace orv
