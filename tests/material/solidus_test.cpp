// Solidus and liquidus: the dispatch by keyword, the curves, the PREM
// pressure, the unit of the result and the aborts outside the fits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "material/solidus.hpp"
#include "parallel/utilities.hpp"
#include "params/param_table.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using testsupport::literal;

// A dimensional run after the unit check: every scale 1, gravity 9.81.
class Solidus : public ::testing::Test {
 protected:
  // The defaults are assigned first because they would otherwise overwrite the settings below.
  // With a temperature scale of 1 the curves come back in kelvin.
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    writable(control).dimensional_units = true;
    writable(refstat).grav0 = 9.81;
    writable(refstat).deltat_dimensional = 1;
    writable(grid).d_dim_top = 0;
  }
};

// Death tests match only what the child process writes to stderr, so stdout is redirected there
// first. The routine and the message are checked in that order, with any text or line breaks
// between them. The routine must be a string literal, as it is joined to the prefix at compile
// time.
#define EXPECT_GABORT(statement, routine, message)                                                    \
  EXPECT_EXIT(                                                                                        \
      {                                                                                               \
        ::orv::testsupport::stdout_to_stderr();                                                       \
        statement;                                                                                    \
      },                                                                                              \
      ::testing::ExitedWithCode(134), literal("ERROR in " routine) + "(.|\n)*" + literal(message))

TEST_F(Solidus, CurvesAtChosenPressures) {
  EXPECT_DOUBLE_EQ(herzberg_tsolidus(1.0), 1375.15 + 132);
  EXPECT_DOUBLE_EQ(herzberg_tsolidus(10.0), 1359.15 - 57 + 390 * std::log(10.0));
  // Above 10 GPa the curve goes on as a straight line: the 2 is 12 - 10, giving 2274.039.
  EXPECT_DOUBLE_EQ(hirschmann_tsolidus(12.0), 2212.401 + 30.819 * 2);
  // This is the upper end of the permitted range, which still has to be accepted: 975 + 1562.5 =
  // 2537.5.
  EXPECT_DOUBLE_EQ(mars_tsolidus(25.0), 975 + 62.5 * 25);
  EXPECT_DOUBLE_EQ(chondrite_tsolidus(30.0), 520.735 * std::pow(39.6535, 0.4155));
  // The two branches of the CMAS solidus meet at 23.5 GPa.
  EXPECT_NEAR(cmas_tsolidus(23.5 - 1e-12), cmas_tsolidus(23.5), 1e-3);
  EXPECT_NEAR(herzberg_tsolidus_pwelk(0.0), 1416.19342, 1e-9);
}

TEST_F(Solidus, PremPressure) {
  // Near the surface the pressure is depth times a constant gradient of 25480 Pa per metre, so 10
  // km gives 0.2548 GPa. The deeper fits take the depth in km and give GPa directly.
  EXPECT_DOUBLE_EQ(prem_pressure(10.0), 10 * 1000 * 25480 / 1e9);
  EXPECT_DOUBLE_EQ(prem_pressure(100.0), -0.213082 + 3.32782);
  EXPECT_DOUBLE_EQ(prem_pressure(2800.0), -33.49617 + 0.05853999 * 2800);
  // The second argument selects the mantle-only mode, in which 2950 km is too deep although 2800
  // km was still accepted above without it.
  EXPECT_GABORT(prem_pressure(2950.0, true), "prem_pressure",
                "PREM mantle depth/pressure exceeded in mantle-only mode!");
  EXPECT_GABORT(prem_pressure(-5.0), "prem_pressure", "depth out of range:   -5.0 km");
}

TEST_F(Solidus, KeywordsAndUnits) {
  writable(meltstuff).solidus_function = "simple";
  // 100 km in metres; Earth-equivalent depth 100 km
  const double d = 1e5;
  // The depth goes in as metres and the law works in km: the linear term is 0.62 * 100 = 62. The
  // liquidus below uses 0.6 per km.
  EXPECT_DOUBLE_EQ(tsolidus(d), 2050 + 62 + 660 * (erfnr(100.0 / 220) - 1));
  EXPECT_DOUBLE_EQ(tliquidus(d), 2170 + 60 + 200 * (erfnr(100.0 / 220) - 1));
  writable(meltstuff).solidus_function = "Herzberg_Boehler";
  EXPECT_DOUBLE_EQ(tsolidus(d), herzberg_tsolidus(prem_pressure(100.0)));
  writable(meltstuff).solidus_function = "linear";
  writable(meltstuff).tsol0 = 0.5;
  writable(meltstuff).dtsol_dz = 2;
  // The linear law is tsol0 + dtsol_dz * depth = 0.5 + 2 * 0.25, with no conversion to km.
  EXPECT_DOUBLE_EQ(tsolidus(0.25), 1.0);
  // A non-dimensional run divides the simple law by the temperature scale,
  // the Hirschmann law not.
  writable(control).dimensional_units = false;
  writable(refstat).deltat_dimensional = 2500;
  writable(refstat).g_dimensional = 9.81;
  writable(grid).d_dimensional = 2.89e6;
  writable(meltstuff).solidus_function = "simple";
  // A depth of 0.1 is scaled by the dimensional depth to 289 km before the law is applied, and the
  // result is divided by the temperature scale of 2500.
  const double dd = 0.1 * 2890;
  EXPECT_DOUBLE_EQ(tsolidus(0.1), (2050 + 0.62 * dd + 660 * (erfnr(dd / 220) - 1)) / 2500);
  writable(meltstuff).solidus_function = "Hirschmann";
  EXPECT_DOUBLE_EQ(tsolidus(0.01), hirschmann_tsolidus(prem_pressure(28.9, true)));
  // Pressure given and asked for: Pa / 1e9 scaled from the non-dimensional pressure.
  writable(meltstuff).p_dependent_solidus = true;
  writable(refstat).drho_thermal = 0.125;
  writable(refstat).ra0 = 1e5;
  writable(refstat).dens_dimensional = 3300;
  // This is 1 GPa in non-dimensional form: 1e9 over the column pressure 3300 * 9.81 * 2.89e6,
  // times ra0 / drho_thermal = 8e5, or about 8551. The depth passed with it is 0, so the result
  // can only come from the pressure.
  const double p = 1e5 / 0.125 * 1e9 / (3300 * 9.81 * 2.89e6);
  EXPECT_NEAR(tsolidus(0.0, p), hirschmann_tsolidus(1.0), 1e-9);
}

TEST_F(Solidus, Aborts) {
  // Keywords are case-sensitive: "simple" is accepted elsewhere, while "Simple" stops the run.
  writable(meltstuff).solidus_function = "Simple";
  EXPECT_GABORT(tsolidus(0.0), "Tsolidus", "unknown solidus_function Simple");
  EXPECT_GABORT(boehler_tsolidus(141.0), "Boehler_Tsolidus", "p range of calibration exceeded at  141.0 GPa");
  // The limit of this fit is not sharp at 10 GPa: 12 GPa is still extrapolated, 14 GPa is refused.
  EXPECT_GABORT(hirschmann_tsolidus(14.0), "Hirschmann_Tsolidus", "should not be extrapolated far beyond 10 GPa");
  EXPECT_GABORT(hirschmannx_tsolidus(150.5), "HirschmannX_Tsolidus", "beyond 150 GPa");
  EXPECT_GABORT(mars_tsolidus(30.0), "Mars_Tsolidus", "beyond 25 GPa");
  EXPECT_GABORT(chondrite_tsolidus(151.0), "Chondrite_Tsolidus", "beyond 150 GPa");
}

TEST_F(Solidus, DepletionAndWaterShift) {
  // Component numbers count from 1, so c_basalt = 1 picks 0.1 and c_h2o = 3 picks 0.02. The shift
  // stays zero until c_dependent_solidus is set.
  const std::vector<double> c = {0.1, 0.9, 0.02};
  EXPECT_EQ(tsolidus_adjust(c), 0.0);
  writable(meltstuff).c_dependent_solidus = true;
  writable(meltstuff).deltatsol_depletion_dimensional = 60;
  writable(meltstuff).deltatsol_water_dimensional = 100;
  writable(tracerstuff).basalt_harzburgite = true;
  writable(comppars).c_basalt = 1;
  // Basalt is compared with a reference fraction of 0.2. Half of it is missing here, which raises
  // the solidus by half of 60, that is 30.
  EXPECT_DOUBLE_EQ(tsolidus_adjust(c), (1 - 0.1 / 0.2) * 60);
  writable(tracerstuff).traceelement_water = true;
  writable(comppars).c_h2o = 3;
  // Water lowers the solidus in proportion to its content: 0.02 * 100 = 2 is taken off the 30.
  EXPECT_DOUBLE_EQ(tsolidus_adjust(c), 30 - 2.0);
  const std::vector<double> rich = {0.3, 0.7, 0.0};
  // A basalt fraction of 0.3 would give (1 - 1.5) * 60 = -30, but enrichment does not lower the
  // solidus, so the shift is held at 0.
  EXPECT_DOUBLE_EQ(tsolidus_adjust(rich), 0.0);
}

}  // namespace
}  // namespace orv
