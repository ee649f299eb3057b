// Unit system: the banner and scales of dimensional and non-dimensional runs,
// and the refusals of the start-up check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "material/units.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using testsupport::literal;

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
  }
  // Runs the check on whatever settings the test has written since SetUp and returns its printed
  // text. The converted values stay in refstat, so a second call would start from those.
  std::string run() {
    testing::internal::CaptureStdout();
    check_refstate();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Units, DimensionalDefaults) {
  // These inputs differ from 1 on purpose: the check has to replace the first three by 1, as its
  // banner announces, and to convert the fourth.
  writable(refstat).ra0 = 1e7;
  writable(refstat).di0 = 0.5;
  writable(refstat).drho_thermal = 0.05;
  writable(refstat).rh_tstart = 2.0;
  EXPECT_EQ(run(),
            " ********** DIMENSIONAL units\n"
            "  - Input Ra0, drho_thermal and Di0 are ignored\n"
            "\n");
  const refstat_t& r = refstat;
  EXPECT_EQ(r.density0, 3300);
  EXPECT_EQ(r.grav0, 9.81);
  EXPECT_EQ(r.deltat_super, 2500);
  // Diffusivity is conductivity over density times heat capacity: 3 / (3300 * 1200), about
  // 7.576e-7 m^2/s.
  const double kappa = 3.0 / (3300.0 * 1200.0);
  for (int s = 1; s <= 8; ++s)
    for (int l = 1; l <= 5; ++l) {
      EXPECT_EQ(r.cp_s(l, s), 1200);
      EXPECT_EQ(r.expan_s(l, s), 3e-5);
      EXPECT_DOUBLE_EQ(r.tkappa_s(l, s), kappa);
    }
  // In a dimensional run the fields already carry their units, so every scale listed here must be
  // 1 and multiplying by it changes nothing.
  for (double v : {r.g_dimensional, r.deltat_dimensional, r.dens_dimensional, r.expan_dimensional,
                   r.cp_dimensional, r.tkappa_dimensional, r.tcond_dimensional})
    EXPECT_EQ(v, 1);
  EXPECT_EQ(r.ra0, 1);
  EXPECT_EQ(r.di0, 1);
  EXPECT_EQ(r.drho_thermal, 1);
  EXPECT_EQ(r.seconds_in_year, 3.15576e7);
  // Converts m/s to cm per year: 100 times the seconds in a year.
  EXPECT_EQ(r.cm_yr, 3.15576e9);
  // The start time is given in years and kept in seconds, so the check rewrites it in place.
  EXPECT_EQ(r.rh_tstart, 2.0 * 3.15576e7);
  // The default half-life is huge and stays finite once in seconds.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_TRUE(std::isfinite(r.rh_halflife(i)));
    // The product is about 4.2e161, far below the largest double of about 1.8e308.
    EXPECT_EQ(r.rh_halflife(i), 1.3407807929942596e+154 * 3.15576e7);
  }
}

TEST_F(Units, NonDimensionalKeepsKeys) {
  writable(control).dimensional_units = false;
  writable(refstat).ra0 = 1e7;
  writable(refstat).drho_surf = 1;  // a non-dimensional contrast is fine here
  writable(refstat).drho_cmb = 1;
  // A non-dimensional run has a year length of 1, so this half-life must come out unchanged.
  writable(refstat).rh_halflife(2) = 4.5e9;
  EXPECT_EQ(run(), " ********** NON-dimensional units\n\n");
  const refstat_t& r = refstat;
  EXPECT_EQ(r.ra0, 1e7);
  EXPECT_EQ(r.di0, 1.18);
  EXPECT_EQ(r.drho_thermal, 0.125);
  EXPECT_EQ(r.g_dimensional, 9.81);
  EXPECT_EQ(r.dens_dimensional, 3300);
  EXPECT_EQ(r.deltat_dimensional, 2500);
  EXPECT_EQ(r.rh_halflife(2), 4.5e9);
  // The scale is derived from the dimensional conductivity, density and heat capacity, although
  // the layer values themselves are all 1.
  EXPECT_NEAR(r.tkappa_dimensional, 7.576e-7, 1e-10);
  for (double v : {r.density0, r.grav0, r.deltat_super, r.seconds_in_year, r.cm_yr}) EXPECT_EQ(v, 1);
  for (int s = 1; s <= 8; ++s)
    for (int l = 1; l <= 5; ++l) {
      EXPECT_EQ(r.cp_s(l, s), 1);
      EXPECT_EQ(r.expan_s(l, s), 1);
      EXPECT_EQ(r.tkappa_s(l, s), 1);
    }
}

TEST_F(Units, SixRadiogenicSourcesPass) {
  // Six is the largest accepted number of sources; the refusal cases below use seven.
  writable(refstat).nradiogenic = 6;
  run();
  EXPECT_EQ(refstat.density0, 3300);
}

TEST_F(Units, ContrastJustAboveOnePasses) {
  // Contrasts must be strictly above 1 in a dimensional run. A value barely above passes
  // unchanged, while exactly 1 is refused below.
  writable(refstat).drho_surf = 1.0000001;
  run();
  EXPECT_EQ(refstat.drho_surf, 1.0000001);
}

// One refusal case. The members with defaults come last, so a row can stop after the message and
// still hold valid values for the rest.
struct Refusal {
  const char* name;
  bool dimensional;
  int nradiogenic;
  double drho_surf, drho_cmb;
  const char* message;
  double tref_surf = 0.64;
  double gr_s_1_2 = 1.3;  // Grueneisen parameter of layer 1, system 2
  double ra0 = 1e5;
  double drho_thermal = 0.125;
};

// Takes SetUp from the fixture, so every case starts from the defaults again, and gets its row
// through the parameter interface.
class UnitsRefusal : public Units, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UnitsRefusal, StopsWithMessage) {
  const Refusal& c = GetParam();
  // All the values of the row are written, including the valid ones, so the outcome does not
  // depend on the defaults of the parameter table.
  writable(control).dimensional_units = c.dimensional;
  writable(refstat).nradiogenic = c.nradiogenic;
  writable(refstat).drho_surf = c.drho_surf;
  writable(refstat).drho_cmb = c.drho_cmb;
  writable(refstat).tref_surf = c.tref_surf;
  writable(refstat).gr_s(1, 2) = c.gr_s_1_2;
  writable(refstat).ra0 = c.ra0;
  writable(refstat).drho_thermal = c.drho_thermal;
  writable(control).dens_strat = true;
  // The text is matched with its leading blank and closing newline, so a message that merely
  // begins the same way does not count.
  EXPECT_ENDS_RUN(check_refstate(), literal(std::string(" ") + c.message + "\n"));
}

// Each row spoils one value and leaves the others valid, so the message can be traced to a single
// check. The names become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitsRefusal,
    ::testing::Values(Refusal{"SevenIsotopes", true, 7, 3000, 4337, "ERROR: too many radiogenic isotopes"},
                      Refusal{"SevenIsotopesNonDim", false, 7, 3000, 4337, "ERROR: too many radiogenic isotopes"},
                      Refusal{"SurfaceContrastOne", true, 1, 1, 4337,
                              "ERROR: set drho_surf & drho_cmb to sensible dimensional values"},
                      Refusal{"CmbContrastOne", true, 1, 3000, 1,
                              "ERROR: set drho_surf & drho_cmb to sensible dimensional values"},
                      Refusal{"SurfaceTemperatureZero", false, 1, 3000, 4337, "ERROR: tref_surf must not be 0", 0.0},
                      Refusal{"GrueneisenZero", true, 1, 3000, 4337, "ERROR: gr_s(1,2) must be > 0", 0.64, 0.0},
                      Refusal{"RayleighZeroNonDim", false, 1, 3000, 4337,
                              "ERROR: ra0 must not be 0 in a non-dimensional run", 0.64, 1.3, 0.0},
                      Refusal{"ThermalContrastZeroNonDim", false, 1, 3000, 4337,
                              "ERROR: drho_thermal must not be 0 in a non-dimensional run", 0.64, 1.3, 1e5, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
