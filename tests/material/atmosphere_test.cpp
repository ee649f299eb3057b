// Surface and atmosphere evolution: the climate of an empty atmosphere, the
// keywords, the pressure of an outgassed atmosphere in either unit system,
// weathering with and without rain.
#include "material/atmosphere.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "params/param_table.hpp"
#include "state/atmospherestuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using testsupport::literal;

class Atmosphere : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    // A dimensional Earth-sized shell as the unit and grid checks leave it.
    writable(refstat).deltat_dimensional = 1;
    writable(refstat).tcond_dimensional = 1;
    writable(refstat).tkappa_dimensional = 1;
    writable(refstat).g_dimensional = 1;
    writable(refstat).grav0 = 9.81;
    writable(grid).d_dimensional = 1;
    writable(grid).r_cmb = 3.48e6;
    writable(grid).domain_depth = 2.89e6;
  }
  double topt = 300;  // the top wall temperature the steps carry
  std::string step(double total_time, double outgassed, double& fw, double& psurf, double dmh2o = 0) {
    testing::internal::CaptureStdout();
    evolve_surface_conditions(0.05, total_time, topt, fw, outgassed, psurf, dmh2o);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Atmosphere, EmptySimpleAtmosphereAtPresent) {
  writable(atmospherestuff).atm_model = "simple";
  double fw = -1, psurf = -1;
  const std::string out = step(4600 * 3.15e13, 0, fw, psurf);
  EXPECT_NEAR(topt, 397.8701027, 5e-8);
  EXPECT_EQ(psurf, 0);
  EXPECT_EQ(fw, 0);  // no rain on a planet without an atmosphere
  EXPECT_NE(out.find("     Star evo: 2.614E+03 W/m^2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("     albedo: 1.700E-01 \n"), std::string::npos);
  EXPECT_NE(out.find("     Surface evo: 4600.0 Ma,  0.050 W/m^2,  397.9 K\n"), std::string::npos);
  writable(control).me0 = false;  // quiet
  EXPECT_NEAR(solar_constant(4600, 1.0820568e11), 2613.9621348, 5e-8);
  EXPECT_NEAR(solar_constant(0, 1.0820568e11), 2613.9621348 / 1.4, 5e-8);
}

TEST_F(Atmosphere, Keywords) {
  double fw = 0, psurf = 0;
  writable(atmospherestuff).atm_model = "constant";
  step(0, 0, fw, psurf);
  EXPECT_EQ(topt, 350);
  // "sophisticated" keeps the temperature in hand.
  writable(atmospherestuff).atm_model = "sophisticated";
  topt = 290;
  step(0, 0, fw, psurf);
  EXPECT_EQ(topt, 290);
  writable(atmospherestuff).atm_model = "Simple";
  EXPECT_ENDS_RUN(evolve_surface_conditions(0, 0, topt, fw, 0, psurf, 0), literal("ERROR: unrecognised atm_model"));
  writable(atmospherestuff).atm_model = "simple";
  EXPECT_ENDS_RUN(evolve_surface_conditions(0, 0, topt, fw, 0, psurf, 1.0), literal("ERROR: negative atmospheric mass"));
}

TEST_F(Atmosphere, PressureUsesTheRunsGravityAndRadiusInEitherUnitSystem) {
  writable(atmospherestuff).atm_model = "simple";
  const double outgassed = 1e-3;  // 100 x the outgassed amount
  const double mass = 2.1478296381345216e22 * outgassed / 100;
  const double r = 3.48e6 + 2.89e6;
  const double pc = mass * 9.81 / (12.5663708 * r * r);
  double fw = 0, psurf = 0;
  step(0, outgassed, fw, psurf);
  EXPECT_DOUBLE_EQ(psurf, pc);
  const double tg = topt;

  // The same planet in non-dimensional units: radius in depths, gravity in
  // g_dimensional; the model time and flux scale with the run's units.
  writable(refstat).deltat_dimensional = 2500;
  writable(refstat).tcond_dimensional = 3;
  writable(refstat).tkappa_dimensional = 1e-6;
  writable(refstat).g_dimensional = 9.81;
  writable(refstat).grav0 = 1;
  writable(grid).d_dimensional = 2.89e6;
  writable(grid).r_cmb = 3.48e6 / 2.89e6;
  writable(grid).domain_depth = 1;
  step(0, outgassed, fw, psurf);
  EXPECT_NEAR(psurf, pc, 1e-12 * pc);
  EXPECT_NEAR(topt * 2500, tg, 1e-9);
}

TEST_F(Atmosphere, Weathering) {
  // Rain needs a ground pressure at least the saturation pressure.
  const double psat = saturation_vapor_pressure(288);
  EXPECT_NEAR(psat, 1692.6984241311732, 1e-9);
  testing::internal::CaptureStdout();
  const weathering dry = weathering_rate(288, 0.5 * psat, 33, 1);
  const weathering wet = weathering_rate(288, 2 * psat, 33, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(dry.rain);
  EXPECT_EQ(dry.fwk, 0);
  EXPECT_EQ(dry.fwco2_supl, 0);
  EXPECT_GT(dry.fws, 0);
  EXPECT_TRUE(wet.rain);
  // At the reference state the kinetic rate is 1.2e13 mol/yr.
  EXPECT_NEAR(wet.fwk, 1.2e13 * 44.01e-6, 1e-3);
  EXPECT_NEAR(wet.fwco2_kin, 1.2e13 * 0.5 / 0.3 * 44.01e-6, 1e-3);
  EXPECT_GT(wet.fwco2_supl, 0);
  EXPECT_LT(wet.fwco2_supl, 0.5 * wet.fws);
  EXPECT_NE(out.find("     Effective weathering fluxes:"), std::string::npos);
}

}  // namespace
}  // namespace orv
