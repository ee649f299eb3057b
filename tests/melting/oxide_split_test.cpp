// The split of a bulk oxide composition into melt and solid: the bulk is
// reproduced, the Fe-Mg partition ratio holds, the phases' SiO2 follows the
// end members, and a bulk outside the end members stops the run.
#include <gtest/gtest.h>

#include "melting/oxide_split.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/tracerstuff.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

class OxideSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    tracerstuff = tracerstuff_t();
    tracerstuff.oxides_compositions = true;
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
          if (b == 1.0) EXPECT_NEAR(s[0], bas[0], 1e-12);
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
  tracerstuff.oxides_compositions = false;
  oxides m{1, 2, 3, 4}, s{5, 6, 7, 8};
  oxides_melt_solid_new(bulk(0.5), 0.5, m, s);
  EXPECT_EQ(m, (oxides{1, 2, 3, 4}));
  EXPECT_EQ(s, (oxides{5, 6, 7, 8}));
}

TEST(Truncate01, SnapsNearZeroAndOne) {
  EXPECT_EQ(truncate01(0.99999995), 1.0);
  EXPECT_EQ(truncate01(-5e-8), 0.0);
  EXPECT_EQ(truncate01(0.5), 0.5);
  EXPECT_EQ(truncate01(1.0 + 2e-7), 1.0 + 2e-7);
}

}  // namespace
}  // namespace orv
