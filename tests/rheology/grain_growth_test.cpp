// Grain growth of one point: the single-phase law with its equilibrium snap
// and bounds, the two-phase law with Zener pinning, the damage fraction and
// the transition crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/param_table.hpp"
#include "rheology/grain_growth.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Default keys; creep of layer 4 of system 1 entirely by dislocation (the
// diffusion prefactor 0), no activation energies or volumes.
void dislocation_only() {
  params::assign_defaults();
  writable(viscostuff).rheopref.fill(0.0);
  writable(viscostuff).rheopref(2, 4, 1) = 1.0;
}

TEST(GrainGrowth, SinglePhaseReachesItsEquilibriumSizeOverALongStep) {
  dislocation_only();
  const grainsizeparameters_t& g = grainsizeparameters;
  ASSERT_EQ(g.ftopgs, 1e-5);
  ASSERT_EQ(g.fbotgs, 1e-5);
  EXPECT_NEAR(grow_single_phase(100.0, 1e20, 1600.0, 0.0, 3e6, 1e-8), 2817583.5187, 1e-4);
  // From above, too.
  EXPECT_NEAR(grow_single_phase(5e6, 1e20, 1600.0, 0.0, 3e6, 1e-8), 2817583.5187, 1e-4);
}

TEST(GrainGrowth, SinglePhaseShortStepsBoundsAndColdTracers) {
  dislocation_only();
  const grainsizeparameters_t& g = grainsizeparameters;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // dt = 0 only clamps.
  EXPECT_EQ(grow_single_phase(0.5, 0.0, 1600.0, 0.0, 3e6, 1e-8), 1.0);
  EXPECT_EQ(grow_single_phase(2e7, 0.0, 1600.0, 0.0, 3e6, 1e-8), 1e7);
  EXPECT_EQ(grow_single_phase(nan, 0.0, 1600.0, 0.0, 3e6, 1e-8), 1e7);
  EXPECT_EQ(grow_single_phase(300.0, 0.0, 1600.0, 0.0, 3e6, 1e-8), 300.0);
  // A step within the allowed change is one explicit step.
  const double k = g.gg_k0(1) * std::exp(-g.gg_e(1) / (8.3144598 * 1600.0));
  const double rate = k / (2.0 * 100.0) - 100.0 * 100.0 * (g.gs_lambda3 / g.gs_lambda2) / 3e6 * 1e-5 * 1e-8;
  EXPECT_NEAR(grow_single_phase(100.0, 1.0, 1600.0, 0.0, 3e6, 1e-8), 100.0 + rate, 1e-12);
  // Colder than 800 K grows at the 800 K rate (the damage fraction and the
  // creep factors do not depend on temperature here).
  const double dt = 1e10;
  EXPECT_EQ(grow_single_phase(100.0, dt, 500.0, 0.0, 3e6, 1e-8), grow_single_phase(100.0, dt, 800.0, 0.0, 3e6, 1e-8));
  EXPECT_NE(grow_single_phase(100.0, dt, 900.0, 0.0, 3e6, 1e-8), grow_single_phase(100.0, dt, 800.0, 0.0, 3e6, 1e-8));
}

TEST(GrainGrowth, DamageFractionRunsFromTopToBottomValue) {
  EXPECT_NEAR(damage_fraction(1e-3, 1e-5, 300.0), 1e-3, 1e-18);
  EXPECT_NEAR(damage_fraction(1e-3, 1e-5, 4000.0), 1e-5, 1e-18);
  EXPECT_NEAR(damage_fraction(1e-3, 1e-5, 2150.0), 1e-4, 1e-17);
}

TEST(GrainGrowth, TransitionCrossings) {
  params::assign_defaults();
  struct Case {
    double zold, z;
    int k;
  };
  const double h1 = 2890000.0 - 410000.0, h4 = 2890000.0 - 2740000.0;
  const Case cases[] = {
      {h1 + 1.0, h1 - 1.0, 1}, {h1 - 1.0, h1 + 1.0, 1},  // both directions
      {h1, h1 - 1000.0, 0},    {h1 + 1000.0, h1, 0},      // starting or ending on a level
      {h4 + 1.0, h4 - 1.0, 4}, {1e6, 1.1e6, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(crossed_transition(c.zold, c.z), c.k) << c.zold << " -> " << c.z;
}

TEST(GrainGrowth, TwoPhasesHoldWithoutTimeAndPinnedGrainsHold) {
  params::assign_defaults();
  writable(viscostuff).rheopref.fill(1.0);
  double gs1 = 1000.0, gs2 = 50.0, r = 100.0;
  grow_two_phases(gs1, gs2, r, 0.0, 1600.0, 3e6, 1e-8, false);
  EXPECT_EQ(gs1, 1000.0);
  EXPECT_EQ(gs2, 50.0);
  EXPECT_EQ(r, 100.0);
  // Shallow: phase 1 (fraction 0.3) is pinned for gs1/r >= 1.96; phase 2
  // (fraction 0.7, gs2/r = 0.5) is not.
  grow_two_phases(gs1, gs2, r, 1e4, 1600.0, 3e6, 1e-8, false);
  EXPECT_EQ(gs1, 1000.0);
  EXPECT_NE(gs2, 50.0);
  EXPECT_NE(r, 100.0);
  EXPECT_TRUE(std::isfinite(gs2) && std::isfinite(r));
}

TEST(GrainGrowth, SettingsThatCannotTrackGrainSizeAreNamed) {
  params::assign_defaults();
  writable(control).dimensional_units = false;
  EXPECT_EQ(grainsize_setting_error(), "");  // grain size off
  writable(tracerstuff).track_grainsize = true;
  EXPECT_NE(grainsize_setting_error().find("track_grainsize needs dimensional_units"), std::string::npos);
  writable(control).dimensional_units = true;
  EXPECT_NE(grainsize_setting_error().find("track_grainsize needs tracers_temperature"), std::string::npos);
  writable(tracerstuff).tracers_temperature = true;
  // The dislocation share needs both prefactors of the layer it reads (the
  // default 0 would make it 0/0), unless the calibration sets them.
  const std::string prefactors = "track_grainsize needs positive strain-rate prefactors";
  EXPECT_NE(grainsize_setting_error().find(prefactors), std::string::npos);
  writable(viscostuff).rheopref(1, 4, 1) = 1e-12;
  EXPECT_NE(grainsize_setting_error().find(prefactors), std::string::npos);
  writable(viscostuff).rheopref(2, 4, 1) = 1e-12;
  EXPECT_EQ(grainsize_setting_error(), "");
  writable(viscostuff).rheopref(1, 4, 1) = 0;
  writable(grainsizeparameters).renormrheoparstoanticipategs = true;
  EXPECT_EQ(grainsize_setting_error(), "");
  params::assign_defaults();
}

}  // namespace
}  // namespace orv
