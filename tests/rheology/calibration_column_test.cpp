// The grain-size calibration column: its set-up, the dissipation balance and
// stress cap of every layer, one sweep's velocity and grain-size rules, the
// scan interpolation and the velocity-scale bracket, and the checks of the
// calibrated prefactor branch.
#include <gtest/gtest.h>

#include <cmath>

#include "params/param_table.hpp"
#include "rheology/calibration_column.hpp"
#include "rheology/grainsize_calibration.hpp"
#include "rheology/setup_viscosity.hpp"
#include "creep_tables.hpp"
#include "rheology_setup.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// Creep tables of an Earth-like mantle in every layer.
void earth_creep() {
  params::assign_defaults();
  rheotest::uniform_creep(3e5, 5.3e5, 5e-6, 1.2e-5);
}

// The column as a run starts it, with 660 km jumps and prefactors that give
// mantle-like viscosities.
CalibrationColumn started_column(ColumnRheology& rh) {
  earth_creep();
  CalibrationColumn c;
  setup_calibration_column(c);
  add_visco_jump_in_prof(c, 10.0, 30.0, 3);
  c.stressprof.fill(3947305.0564188315);
  c.etaprofold.fill(1e22);
  c.logetavar.fill(0.0);
  c.vel(column::nz + 1) = column::v_plates;
  rh.adif = 8e-8;
  rh.adis = 5e-8;
  rh.vdifrescale = 0.05;
  rh.vdisrescale = 0.25;
  rh.zeta = 0.95;
  rh.ftop = rh.fbot = 1e-5;
  return c;
}

TEST(CalibrationColumn, SetUpLayersTransitionsAndTravelTimes) {
  earth_creep();
  CalibrationColumn c;
  setup_calibration_column(c);
  EXPECT_NEAR(column_depth_km(1), 2886.3875, 1e-9);
  EXPECT_NEAR(column_depth_km(400), 3.6125, 1e-9);
  // Top layers (<= 50 km) take layers 4 and 5; the deepest layer 1.
  EXPECT_EQ(c.nprof(1, 400), 4);
  EXPECT_EQ(c.nprof(2, 400), 5);
  EXPECT_EQ(c.nprof(1, 1), 1);
  // Above the first transition nothing lies above: no downward time; below
  // the last nothing lies below: no upward time.
  EXPECT_EQ(c.ggtimedown(400), 0.0);
  EXPECT_GT(c.ggtimeup(400), 0.0);
  EXPECT_EQ(c.ggtimeup(1), 0.0);
  EXPECT_GT(c.ggtimedown(1), 0.0);
  // Upper mantle: distance down to the next transition; lower mantle: up to
  // the last one.
  EXPECT_NEAR(c.dpt(400), 410000.0 - 3612.5, 1e-6);
  EXPECT_NEAR(c.dpt(1), 2886387.5 - 2740000.0, 1e-6);
  EXPECT_EQ(c.gsprof(200), 100.0);
  EXPECT_NEAR(c.t(400), 3.6125 / 100.0 * 1360.0 + 300.0 + 100.0 * (1.0 - std::pow((3.6125 - 1000.0) / 1445.0, 2)),
              1e-9);
}

TEST(CalibrationColumn, EveryUncappedLayerDissipatesTheColumnPower) {
  EXPECT_DOUBLE_EQ(column::di, 8.877371107266434e-09);
  const ColumnSwitches cases[] = {{true, true, true, true}, {true, false, true, true}, {false, true, false, false}};
  for (const ColumnSwitches& sw : cases) {
    ColumnRheology rh;
    const CalibrationColumn c = started_column(rh);
    int capped = 0, free = 0;
    for (int j = 1; j <= column::nz; ++j) {
      const LayerFlow lf = column_layer_flow(c, j, sw, rh);
      const double cap = 1e9 * column_depth_km(j) / 50.0;
      if (lf.capped) {
        ++capped;
        EXPECT_EQ(lf.stress, cap);
        EXPECT_DOUBLE_EQ(lf.eta, cap / (2.0 * lf.edot));
      } else {
        ++free;
        EXPECT_NEAR(2.0 * lf.eta * lf.edot * lf.edot, 8.877371107266434e-09, 1e-15 * 8.877371107266434e-09)
            << "layer " << j;
        EXPECT_LE(lf.stress, cap);
      }
    }
    EXPECT_GT(free, 0);
    EXPECT_GT(capped, 0) << "no layer reaches the cap";
  }
}

TEST(CalibrationColumn, SweepIntegratesVelocityAndEvolvesGrainSize) {
  ColumnRheology rh;
  CalibrationColumn c = started_column(rh);
  c.gsprof.fill(1.0);
  compute_profile(c, {true, true, false, false}, rh);
  for (int j = 1; j <= column::nz; ++j) {
    EXPECT_DOUBLE_EQ(c.vel(j), c.vel(j + 1) - c.strainrateprof(j) * column::dz * 1000.0);
    // Without evolution the diffusion law takes the size the caller reset.
    EXPECT_EQ(c.gsprof4eta(j), 1.0);
  }
  // With evolution and damage each layer grows from 1 and its diffusion law
  // takes the result; without damage it grows towards the same equilibrium,
  // so it ends no smaller.
  CalibrationColumn d = c;
  c.gsprof.fill(1.0);
  compute_profile(c, {true, true, true, true}, rh);
  d.gsprof.fill(1.0);
  compute_profile(d, {true, true, true, false}, rh);
  for (int j = 1; j <= column::nz; ++j) {
    EXPECT_EQ(c.gsprof4eta(j), c.gsprof(j));
    EXPECT_GE(c.gsprof(j), 0.1);
    EXPECT_GE(d.gsprof(j), c.gsprof(j) * (1.0 - 1e-12)) << "layer " << j;
  }
  EXPECT_EQ(c.gs_zener[0], 1.0);
}

TEST(CalibrationColumn, StageThreeJumpsShareTheRateBetweenMechanisms) {
  params::assign_defaults();
  writable(grainsizeparameters).chium = 2.0;
  writable(grainsizeparameters).chilm = 0.5;
  CalibrationColumn c;
  add_visco_jump_in_prof(c, 10.0, 30.0, 3);
  EXPECT_EQ(c.em66dif(400), 1.0);  // above 660 km
  EXPECT_DOUBLE_EQ(c.em66dif(1), 10.0 * 2.0 / 3.0 * 1.5 / 0.5);
  EXPECT_DOUBLE_EQ(c.em66dis(1), 30.0 * 1.5 / 3.0);
  add_visco_jump_in_prof(c, 10.0, 30.0, 2);
  EXPECT_EQ(c.em66dif(1), 10.0);
  EXPECT_EQ(c.em66dis(1), 30.0);
}

TEST(CalibrationColumn, VelocityScaleBracket) {
  double zeta = 1.0, zmin = 0.0, zmax = 1e30, v = 0.0;
  testing::internal::CaptureStdout();
  newzeta(zeta, zmin, zmax, v);  // no flux: nothing moves
  EXPECT_EQ(zeta, 1.0);
  EXPECT_EQ(zmin, 0.0);
  EXPECT_EQ(zmax, 1e30);
  EXPECT_EQ(v, 0.0001);
  v = 2.0;
  newzeta(zeta, zmin, zmax, v);
  EXPECT_EQ(zmin, 1.0);
  EXPECT_DOUBLE_EQ(zeta, 1.1);
  v = -1.0;
  newzeta(zeta, zmin, zmax, v);
  EXPECT_EQ(zmax, 1.1);
  EXPECT_DOUBLE_EQ(zeta, std::max(1.1 / 1.1, (3.0 * 1.1 + 1.0) / 4.0));
  // A bracket narrower than 1e-6 of zeta ends the iteration.
  zmin = 1.0;
  zmax = 1.0000005;
  zeta = 1.0;
  v = -1.0;
  newzeta(zeta, zmin, zmax, v);
  EXPECT_EQ(v, 0.0000001);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("zeta:"), std::string::npos);
}

TEST(CalibrationColumn, ScanInterpolatesTheBracketingPairInLogSpace) {
  const ScanEntry scan[] = {{0.0, 100.0, 1e-8, 0.1}, {0.05, 40.0, 4e-8, 0.4}, {0.1, 10.0, 1e-7, 1.6}, {0.15, 2.0, 1e-6, 3.0}};
  const ScanEntry r = interpolate_scan(scan, 4, 20.0);
  EXPECT_DOUBLE_EQ(r.rescale, 0.075);
  EXPECT_NEAR(r.prefactor, std::sqrt(4e-8 * 1e-7), 1e-14 * r.prefactor);
  EXPECT_DOUBLE_EQ(r.jump, 0.8);
  EXPECT_DOUBLE_EQ(interpolate_scan(scan, 4, 2.0).rescale, 0.15);
  EXPECT_ENDS_RUN(interpolate_scan(scan, 4, 200.0),
                  "lower-mantle viscosity jump deta_p\\(2,1\\) = +200\\.0+ +lies outside the scanned viscosity");
}

TEST(CalibrationColumn, CalibratedPrefactorsNeedChainedPhaseJumps) {
  refstatetest::build(true, 16, [] {
    writable(tracerstuff).track_grainsize = true;
    writable(grainsizeparameters).renormrheoparstoanticipategs = true;
  });
  EXPECT_ENDS_RUN(setup_viscosity(), "Must use phase_dep_Eeta and deta_p_correct_jumps for GS rescaling routine");
}

}  // namespace
}  // namespace orv
