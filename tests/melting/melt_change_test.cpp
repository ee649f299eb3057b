// Melting temperature and the melt change of one cell with latent heat: the
// energy balance in its melting, freezing and clamped cases, the order in
// which basalt and harzburgite melt and freeze, the depletion shift, the
// composition-dependent melting temperature, and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "melting/melt_change.hpp"
#include "melting/melt_registry.hpp"
#include "melting/melting_temperature.hpp"
#include "material/solidus.hpp"
#include "params/param_table.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// Solid basalt (field 1) and harzburgite (field 2); melt field 1 basalt,
// field 2 harzburgite when it melts; a constant solidus of 1 and one unit of
// melting temperature per unit of melt fraction.
class MeltChange : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    writable(comppars) = comppars_t();
    writable(meltstuff) = meltstuff_t();
    params::assign_defaults();
    writable(comppars).ncompfields = writable(comppars).ncompfieldsrock = 2;
    writable(comppars).c_basalt = 1;
    writable(comppars).c_harz = 2;
    writable(meltstuff).solidus_function = "linear";
    writable(meltstuff).tsol0 = 1.0;
    writable(meltstuff).dtsol_dz = 0.0;
    writable(meltstuff).latent_dtmelt = 1.0;
    harzburgite(false);
  }
  static void harzburgite(bool on) {
    writable(meltstuff).harzburgite_melts = on;
    writable(meltstuff).m_basalt = 1;
    writable(meltstuff).m_harz = on ? 2 : -1;
    writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = on ? 2 : 1;
  }
  // The cell's melt change at temperature t0, depth 0.5.
  static std::vector<double> solve(double t0, std::vector<double> c0, std::vector<double> f0) {
    std::vector<double> dv(meltstuff.nmeltfields);
    df_hzbs(t0, 0.5, 0.0, c0, f0, dv);
    return dv;
  }
};

TEST_F(MeltChange, EnergyBalanceWithFixedSolidus) {
  struct Case {
    bool harz;
    double t0;
    std::vector<double> c0, f0, dv;
  };
  const Case cases[] = {
      {false, 1.3, {0.5, 0.5}, {0.0}, {0.3}},              // T - Ts 0.3, solid basalt 0.5
      {false, 1.3, {0.2, 0.8}, {0.0}, {0.2}},              // clamped to the basalt present
      {false, 0.7, {0.2, 0.5}, {0.3}, {-0.3}},             // freezing
      {false, 0.7, {0.4, 0.5}, {0.1}, {-0.1}},             // freezing clamped to the melt present
      {false, 0.7, {0.5, 0.5}, {0.0}, {0.0}},              // below the solidus without melt
      {false, 1.3, {0.0, 0.5}, {0.5}, {0.0}},              // above it with all basalt molten
      {false, 1.0, {0.5, 0.5}, {0.0}, {0.0}},              // exactly on it
      {false, 1.0 + 5e-8, {0.5, 0.5}, {0.0}, {0.0}},       // a change below 1e-7 is none
      {true, 1.3, {0.1, 0.9}, {0.0, 0.0}, {0.1, 0.2}},     // basalt melts first, then harzburgite
      {true, 0.85, {0.1, 0.6}, {0.2, 0.1}, {-0.05, -0.1}}, // harzburgite melt freezes first
  };
  for (const Case& c : cases) {
    harzburgite(c.harz);
    const std::vector<double> dv = solve(c.t0, c.c0, c.f0);
    ASSERT_EQ(dv.size(), c.dv.size());
    for (std::size_t i = 0; i < dv.size(); ++i) EXPECT_NEAR(dv[i], c.dv[i], 1e-14) << "t0 " << c.t0 << " field " << i;
  }
}

TEST_F(MeltChange, LatentHeatOfADimensionalRun) {
  writable(control).tracers = writable(control).melting = writable(control).dimensional_units = true;
  writable(tracerstuff).basalt_harzburgite = true;
  writable(refstat).grav0 = 9.81;
  writable(refstat).cp_s(1, 1) = 1200;
  writable(meltstuff).latent_heat = 6e5;
  testing::internal::CaptureStdout();
  check_melting();
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(meltstuff.latent_dtmelt, 500.0);
  // 100 K above a solidus of 1500 K melts 100/500 of the cell.
  writable(meltstuff).tsol0 = 1500;
  const std::vector<double> dv = solve(1600, {0.5, 0.5}, {0.0});
  EXPECT_NEAR(dv[0], 0.2, 1e-14);
}

TEST_F(MeltChange, DepletionShiftEndsOnTheNewMeltingTemperature) {
  // Melting basalt raises the solidus by 250 K / 2500 K per reference share
  // of 0.4: the search must end exactly on the shifted melting temperature.
  writable(meltstuff).c_dependent_solidus = true;
  writable(tracerstuff).basalt_harzburgite = true;
  writable(meltstuff).deltatsol_depletion_dimensional = 250;
  writable(refstat).deltat_dimensional = 2500;
  writable(phase_change).basalt_frac_ref = 0.4;
  for (double t0 : {1.05, 1.02, 1.3}) {
    const std::vector<double> c0 = {0.4, 0.6}, f0 = {0.0};
    const std::vector<double> dv = solve(t0, c0, f0);
    const std::vector<double> c1 = {c0[0] - dv[0], c0[1]}, f1 = {dv[0]};
    double sm, sf;
    const double t_new = tmelting(0.5, c1, f1, sm, sf, 0.0);
    EXPECT_NEAR(t0 - dv[0], t_new, 1e-13) << t0;
    EXPECT_NEAR(dv[0], (t0 - 1) / (1 + 0.1 / 0.4), 1e-13);
    EXPECT_NEAR(sm, 0.25, 1e-15);
  }
}

TEST_F(MeltChange, CompositionDependentMeltingTemperature) {
  writable(meltstuff).cf_dependent_tmelting = true;
  writable(phase_change).basalt_frac_ref = 0.25;
  writable(refstat).deltat_dimensional = 2500;
  harzburgite(true);
  const double d = 0.5;
  writable(meltstuff).tsol0 = 0.5 * tliquidus(d);
  const double ts = tsolidus(d), tl = tliquidus(d), b = 0.25, tb = ts + b * (tl - ts);
  ASSERT_GT(tl, ts);
  double sm, sf;
  struct Case {
    std::vector<double> c, f;
    double t;
  };
  const Case cases[] = {
      {{0.25, 0.75}, {0.0, 0.0}, ts},                              // reference share, no melt
      {{0.5, 0.5}, {0.0, 0.0}, tb + 2 * (ts - tb)},                // twice the reference share: r = 2
      {{0.9, 0.1}, {0.0, 0.0}, tb + 2 * (ts - tb)},                // r capped at 2
      {{0.0, 1.0}, {0.0, 0.0}, tb + (tl - tb) / (1 - b)},          // no basalt, no melt: h = 1
      {{0.0, 0.8}, {0.1, 0.1}, tb + 0.5 * (tl - tb) / (1 - b)},    // half the melt harzburgite
  };
  for (const Case& c : cases) EXPECT_NEAR(tmelting(d, c.c, c.f, sm, sf), c.t, 1e-12);

  // The cell ends on its melting temperature within the search tolerance,
  // and the melt change conserves energy.
  const std::vector<double> c0 = {0.2, 0.8}, f0 = {0.0, 0.0};
  const double t0 = ts + 0.1;
  const std::vector<double> dv = solve(t0, c0, f0);
  EXPECT_GT(dv[0], 0.0);
  const std::vector<double> c1 = {c0[0] - dv[0], c0[1] - dv[1]}, f1 = {dv[0], dv[1]};
  const double t1 = t0 - (dv[0] + dv[1]) * meltstuff.latent_dtmelt;
  EXPECT_NEAR(t1, tmelting(d, c1, f1, sm, sf), 2e-5 * (1 + std::abs(sm)));
}

TEST_F(MeltChange, StopsOnTemperaturesThatAreNotNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_ENDS_RUN(solve(nan, {0.5, 0.5}, {0.0}), "ERROR in df_hzbs: temperature not a number");
  writable(meltstuff).tsol0 = nan;
  EXPECT_ENDS_RUN(solve(1.0, {0.5, 0.5}, {0.0}), "ERROR in df_hzbs: temperature not a number");
}

TEST_F(MeltChange, StopsOnImplausibleFractions) {
  // Melt beyond 1 after the change.
  EXPECT_ENDS_RUN(solve(1.3, {0.5, 0.5}, {0.9}), "ERROR in df_hzbs: molten basalt>1");
}

}  // namespace
}  // namespace orv
