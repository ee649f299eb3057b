// Phase changes: the start-up check, the phase functions of every shape, the
// buoyancy expansivity, and the phase-system and layer fractions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "material/phase_fractions.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "params/param_table.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using testsupport::literal;

// One system with one change at depth 0.5 of a non-dimensional run.
class PhaseFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    writable(control).dimensional_units = false;
    writable(control).phase_changes = true;
    writable(refstat).grav0 = 1;
    phase_change_t& p = writable(phase_change);
    p.nphase_systems = 1;
    p.nphase(1) = 1;
    p.dp0(1, 1) = 0.5;
    p.tp0(1, 1) = 0.6;
    p.w_p(1, 1) = 0.05;
    p.clap(1, 1) = 0.2;
    p.rho_p.fill(1.0);
  }
  void shape(const std::string& mode) { writable(phase_change).phase_mode(1, 1) = mode; }
  ChangeTable fph, dfph;
};

TEST_F(PhaseFunctions, TanhmodIsOddAndSteepened) {
  EXPECT_EQ(tanhmod(0.0), 0.0);
  for (double x : {0.1, 0.7, 2.0}) {
    EXPECT_DOUBLE_EQ(tanhmod(-x), -tanhmod(x));
    EXPECT_DOUBLE_EQ(tanhmod(x), std::tanh(x + x * x / 2));
  }
}

TEST_F(PhaseFunctions, SmoothShapeFollowsTemperatureThroughTheClapeyronSlope) {
  shape("function");
  // At the reference temperature the change is half passed at its depth.
  calc_fph_dfph(0.6, 0.6, 0.6, 0.5, 0.1, 0.1, fph, dfph);
  EXPECT_DOUBLE_EQ(fph(1, 1), 0.5);
  const double clapp = 0.2;
  const double f = [](double x) { return 0.5 * (1 + tanhmod(x)); }(0.1 / 0.05);
  EXPECT_DOUBLE_EQ(dfph(1, 1), clapp * (f - (1 - f)) / 0.2);
  // 0.5 hotter moves the change 0.1 deeper: the point at 0.6 is then half passed.
  calc_fph_dfph(1.1, 1.1, 1.1, 0.6, 0.1, 0.1, fph, dfph);
  EXPECT_NEAR(fph(1, 1), 0.5, 1e-14);
  // Without a local temperature the reference depth holds.
  calc_fph(kNoTemperature, 0, 0, 0.5, 0.1, 0.1, fph);
  EXPECT_DOUBLE_EQ(fph(1, 1), 0.5);
  // Changes that do not exist count as passed.
  EXPECT_EQ(fph(2, 1), 1.0);
  EXPECT_EQ(fph(4, 1), 1.0);
}

TEST_F(PhaseFunctions, ShapesTableOfCases) {
  struct Case {
    const char* mode;
    double t, tp, tm, d, fph, dfph;
  };
  const double clapp = 0.2, dz = 0.1;
  const Case cases[] = {
      // a step: above the depth nothing has passed, below everything; the
      // derivative lives within one spacing of the depth
      {"discont", 0.6, 0.6, 0.6, 0.45, 0.0, clapp / (2 * dz)},
      {"discont", 0.6, 0.6, 0.6, 0.3, 0.0, 0.0},
      {"discont", 0.6, 0.6, 0.6, 0.55, 1.0, clapp / (2 * dz)},
      {"discontinuous", 0.6, 0.6, 0.6, 0.8, 1.0, 0.0},
      // spread linearly over one cell
      {"deflection", 0.6, 0.6, 0.6, 0.5, 0.5, clapp / dz},
      {"deflection", 0.6, 0.6, 0.6, 0.3, 0.0, 0.0},
      {"deflection", 0.6, 0.6, 0.6, 0.7, 1.0, 0.0},
      // a thermal gradient of 1 per unit depth: the distance below is divided by 1 + 0.2
      {"deflection", 0.6, 0.7, 0.5, 0.512, 0.5 + 0.012 / 1.2 / dz, clapp / dz},
      // at the reference depth whatever the temperature
      {"eff_alpha", 3.0, 3.0, 3.0, 0.5, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    shape(c.mode);
    dfph.fill(-1);
    calc_fph_dfph(c.t, c.tp, c.tm, c.d, dz, dz, fph, dfph);
    EXPECT_NEAR(fph(1, 1), c.fph, 1e-12) << c.mode << " at " << c.d;
    if (std::string(c.mode) != "eff_alpha") {
      EXPECT_NEAR(dfph(1, 1), c.dfph, 1e-12) << c.mode << " at " << c.d;
    }
  }
}

TEST_F(PhaseFunctions, DeflectionWithZeroDenominatorEndsTheRun) {
  shape("deflection");
  // g = (tp - t)/dzp = -5, clapp = 0.2: 1 + g*clapp = 0
  EXPECT_ENDS_RUN(calc_fph_dfph(0.6, 0.1, 0.6, 0.6, 0.1, 0.1, fph, dfph),
                  literal("deflection of phase change") + ".*" + literal("system"));
}

TEST_F(PhaseFunctions, BuoyancyExpansivity) {
  phase_change_t& p = writable(phase_change);
  p.drho_p(1, 1) = 0.1;
  p.izph(1, 1) = 3;
  shape("eff_alpha");
  const double a = 0.1 * 0.2;
  EXPECT_DOUBLE_EQ(eff_alpha_buoyancy(0.5, 0, 0.1, 1), a / 0.05 * 0.5);
  shape("discont");
  EXPECT_DOUBLE_EQ(eff_alpha_buoyancy(0.5, 3, 0.1, 1), a / 0.1);
  EXPECT_EQ(eff_alpha_buoyancy(0.5, 2, 0.1, 1), 0.0);
  shape("function");
  EXPECT_EQ(eff_alpha_buoyancy(0.5, 3, 0.1, 1), 0.0);
}

TEST_F(PhaseFunctions, StartupCheckRefusals) {
  struct Case {
    void (*set)();
    const char* text;
  };
  const Case cases[] = {
      {[] { writable(phase_change).nphase_systems = 0; }, "ERROR: nphase_systems<1"},
      {[] { writable(phase_change).nphase_systems = 9; }, "ERROR: nphase_systems>MAXNPHSYS"},
      {[] { writable(phase_change).nphase(1) = 5; }, "ERROR: nphase>MAXNPH"},
      {[] { writable(phase_change).nphase(1) = -1; }, "ERROR: nphase<0"},
      {[] { writable(phase_change).phase_mode(1, 1) = "Function"; }, "ERROR: phase_mode(1,1) = 'Function'"},
      {[] { writable(phase_change).w_p(1, 1) = 0; }, "ERROR: w_p(1,1) must be > 0"},
  };
  for (const Case& c : cases) {
    SetUp();
    shape("function");
    c.set();
    EXPECT_ENDS_RUN(check_phase_changes(), literal(c.text));
  }
  // A zero width is harmless for a step and for changes that are not used.
  SetUp();
  shape("discont");
  writable(phase_change).w_p(1, 1) = 0;
  writable(phase_change).w_p(2, 1) = 0;
  check_phase_changes();
}

TEST_F(PhaseFunctions, DepthScalingBeforeTheGrid) {
  writable(phase_change).scale_pcdepths = true;
  writable(phase_change).g0_dimensional_pcdepths = 9.81;
  writable(refstat).g_dimensional = 3.7;
  writable(phase_change).d0_dimensional_pcdepths = 2.89e6;
  writable(grid).d_dimensional = 1.445e6;
  shape("function");
  check_phase_changes();
  EXPECT_DOUBLE_EQ(phase_change.dp0(1, 1), 0.5 * 9.81 / 3.7 * 2.0);
}

class Fractions : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    writable(refstat).nlyr.fill(1);
  }
  SystemFractions split(const std::vector<double>& c, const std::vector<double>& f) {
    SystemFractions s;
    cf_to_sysfrac(c, f, s);
    return s;
  }
  // A run with basalt (field 1) and harzburgite (field 2) and a varying assemblage.
  void varying() {
    writable(control).tracers = true;
    writable(refstat).phase_assemblage_varies_with_c = true;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(phase_change).nphase_systems = 2;
    writable(comppars).ncompfields = writable(comppars).ncompfieldsbulk = 2;
    writable(comppars).c_basalt = 1;
    writable(comppars).c_harz = 2;
  }
};

TEST_F(Fractions, FixedAssemblage) {
  writable(phase_change).nphase_systems = 2;
  SystemFractions s = split({}, {});
  EXPECT_DOUBLE_EQ(s(1), 0.6);
  EXPECT_DOUBLE_EQ(s(2), 0.4);
  writable(phase_change).nphase_systems = 1;
  EXPECT_EQ(split({}, {})(1), 1.0);
}

TEST_F(Fractions, VaryingAssemblage) {
  varying();
  SystemFractions s = split({0, 1}, {});
  EXPECT_DOUBLE_EQ(s(1), 0.75);
  EXPECT_DOUBLE_EQ(s(2), 0.25);
  s = split({1, 0}, {});
  EXPECT_DOUBLE_EQ(s(2), 1.0);
  // 10% basalt melt without melt systems joins px-gt.
  writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 1;
  writable(meltstuff).m_basalt = 1;
  s = split({0, 0.9}, {0.1});
  EXPECT_DOUBLE_EQ(s(2), 0.1 + 0.25 * 0.9);
  EXPECT_DOUBLE_EQ(s(1), 0.675);
}

TEST_F(Fractions, VaryingAssemblageRefusals) {
  varying();
  EXPECT_ENDS_RUN(split({0, 0.9995}, {}), literal("ERROR: sysfrac does not sum to 1"));
  EXPECT_ENDS_RUN(split({0, 0.9}, {}), literal("ERROR: C+f does not add to 1."));
  writable(refstat).perplex_properties = true;
  EXPECT_ENDS_RUN(split({0, 1}, {}), literal("Cf_to_sysfrac should not be called with perplex_properties"));
}

TEST_F(Fractions, LayerFractions) {
  writable(phase_change).nphase_systems = 1;
  writable(phase_change).nphase(1) = 3;
  writable(refstat).nlyr(1) = 4;
  ChangeTable fph;
  fph.fill(1.0);
  LayerTable lf;
  fph(3, 1) = 0;
  fph_to_phasefrac(fph, {}, {}, lf);
  EXPECT_EQ(lf(1, 1), 1.0);
  for (int l = 2; l <= 4; ++l) EXPECT_EQ(lf(l, 1), 0.0);
  fph(1, 1) = fph(2, 1) = 0;
  fph_to_phasefrac(fph, {}, {}, lf);
  EXPECT_EQ(lf(4, 1), 1.0);
  fph(1, 1) = 0.25, fph(2, 1) = 0.5, fph(3, 1) = 0.5;
  fph_to_phasefrac(fph, {}, {}, lf);
  EXPECT_DOUBLE_EQ(lf(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(lf(2, 1), 0.375);
  EXPECT_DOUBLE_EQ(lf(3, 1), 0.1875);
  EXPECT_DOUBLE_EQ(lf(4, 1), 0.1875);
}

}  // namespace
}  // namespace orv
