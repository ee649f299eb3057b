// Core evolution: the simple model and the driver's step (unit conversion,
// ownership of bott_val, the sensitivity for the implicit conduction, the
// report line), the Buffett-type and Labrosse-type models, the stratified
// layer and the entropy model.
#include "material/core_evolution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "material/core_buffett.hpp"
#include "material/core_entropy.hpp"
#include "material/core_labrosse.hpp"
#include "material/core_state.hpp"
#include "material/core_stratified.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using testsupport::literal;

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    // Dimensional scales as the unit check leaves them.
    writable(refstat).deltat_dimensional = 1;
    writable(refstat).tcond_dimensional = 1;
    writable(refstat).tkappa_dimensional = 1;
    writable(grid).d_dimensional = 1;
    writable(refstat).core_cooling = true;
  }
  // A non-dimensional run: 2500 K, 2.89e6 m, conductivity 3, diffusivity 1e-6.
  void nondimensional() {
    writable(refstat).deltat_dimensional = 2500;
    writable(refstat).tcond_dimensional = 3;
    writable(refstat).tkappa_dimensional = 1e-6;
    writable(grid).d_dimensional = 2.89e6;
  }
  // The core state the run state would own.
  CoreState core;
  double bott_val = 0;  // the CMB temperature (the bottom wall's) the core steps carry
  // Runs f with standard output captured and returns what it printed.
  template <class F>
  std::string captured(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Core, ModelKeywords) {
  const std::pair<const char*, core_kind> cases[] = {
      {"simple", core_kind::simple},     {"nimmo", core_kind::nimmo},     {"Nimmo", core_kind::nimmo},
      {"buffett", core_kind::buffett},   {"Buffett", core_kind::buffett}, {"labrosse", core_kind::labrosse},
      {"Labrosse", core_kind::labrosse}, {"simplex", core_kind::simple}};
  for (const auto& [word, kind] : cases) EXPECT_EQ(core_model_kind(word), kind) << word;
  EXPECT_ENDS_RUN(core_model_kind("Simple"), literal("ERROR: unrecognised core_model"));
}

TEST_F(Core, SimpleModelStep) {
  nondimensional();
  writable(refstat).core_model = "simple";
  writable(refstat).core_heatcap = 0.75;
  bott_val = 1.25;
  core.r_ic = 7;
  core.entprod = 3;
  captured([&] { initialize_core(core, bott_val, false); });
  EXPECT_EQ(core.r_ic, 0);
  EXPECT_EQ(core.bott_previous, 1.25);
  const double ttd = 2.89e6 * 2.89e6 / 1e-6;
  const double sensitivity = 2500 / (0.75 * ttd);
  EXPECT_DOUBLE_EQ(core.dtdot_df_core, sensitivity);

  // Zero flux: bit-for-bit the same temperature, and the sensitivity of the
  // last step stands instead of 0/0.
  captured([&] { evolve_core_qmr(core, bott_val, 0.0, 0.1, 0.01); });
  EXPECT_EQ(bott_val, 1.25);
  EXPECT_DOUBLE_EQ(core.dtdot_df_core, sensitivity);

  // A flux out of the core lowers the temperature by dt fbot / core_heatcap.
  const std::string out = captured([&] { evolve_core_qmr(core, bott_val, 6.0, 0.1, 0.01); });
  EXPECT_EQ(bott_val, 1.25 + 0.01 * (-6.0 / 0.75));
  EXPECT_EQ(core.bott_previous, bott_val);
  EXPECT_DOUBLE_EQ(core.dtdot_df_core, sensitivity);
  EXPECT_EQ(core.r_ic, 0);
  EXPECT_EQ(core.entprod, 0);
  const double myr = 0.1 * ttd / 3.15e13, fc = 6.0 * 3 * 2500 / 2.89e6;
  const double rate = -6.0 / 0.75 * 2500 / ttd * 3.15e13 * 1000;
  EXPECT_EQ(out, " " + std::string("  Core cooling:\n") +
                     core_evo_line(core_kind::simple, myr, fc, 1.25 * 2500, rate / 3.15e16, 0, 0));
  EXPECT_NE(out.find(" 0.0 km,    0.0 MW/K"), std::string::npos) << out;
}

TEST_F(Core, ForeignChangeOfBottValIsUndone) {
  writable(refstat).core_model = "simple";
  writable(refstat).core_heatcap = 1e13;
  bott_val = 4000;
  captured([&] { initialize_core(core, bott_val, false); });
  bott_val = 4100;  // another routine's change
  const std::string out = captured([&] { evolve_core_qmr(core, bott_val, 0.0, 0.0, 1.0); });
  EXPECT_EQ(bott_val, 4000);
  EXPECT_NE(out.find("Using previous botT_val"), std::string::npos) << out;
  EXPECT_NE(out.find("instead of"), std::string::npos);
}

TEST_F(Core, StartupRefusals) {
  bott_val = 4000;
  writable(refstat).core_model = "simple";
  writable(refstat).core_heatcap = 0;
  EXPECT_ENDS_RUN(initialize_core(core, bott_val, false), literal("ERROR: core_heatcap must be positive"));
  writable(refstat).core_heatcap = 1e13;
  writable(refstat).core_stratified = true;
  EXPECT_ENDS_RUN(initialize_core(core, bott_val, false),
                  literal("ERROR: core_stratified is only compatible with Buffett and Labrosse core models"));
  writable(refstat).core_model = "labrosse";
  writable(timestep).diffusion_implicit = true;
  EXPECT_ENDS_RUN(initialize_core(core, bott_val, false),
                  literal("ERROR: core_stratified and diffusion_implicit not yet compatible"));
  // Without core_cooling nothing is touched.
  writable(refstat).core_cooling = false;
  core.r_ic = 5;
  core.bott_previous = 3;
  initialize_core(core, bott_val, false);
  EXPECT_EQ(core.r_ic, 5);
  EXPECT_EQ(core.bott_previous, 3);
}

TEST_F(Core, BuffettModel) {
  writable(refstat).core_tmelt0 = 5600;
  // No inner core: the centre lies above the liquidus.
  double t = 4400, r_ic = 0, phi = 0;
  buffett_core_heat_rev(t, 3.15e13, 0.1, r_ic, 0, phi, core.tc_core);
  EXPECT_NEAR(t, 4399.778004698, 5e-10);
  EXPECT_EQ(r_ic, 0);
  const double q = buffett::cmb_area * 0.1, qad = 80945708598665.42 * 46 * 4400 / 3486000;
  EXPECT_DOUBLE_EQ(phi, (q - qad) * buffett::efs);

  // At 4000 K the inner core nucleates at the bisection radius; with zero
  // heat flow it stays there and the temperature stays on the adiabat.
  t = 4000;
  r_ic = 0;
  buffett_core_heat_rev(t, 3.15e13, 0.0, r_ic, 0, phi, core.tc_core);
  EXPECT_NEAR(r_ic, 1706129.26, 0.005);
  EXPECT_NEAR(t, 4000, 1e-9);
  const double r0 = r_ic;
  buffett_core_heat_rev(t, 3.15e13, 0.0, r_ic, 0, phi, core.tc_core);
  EXPECT_EQ(r_ic, r0);
  EXPECT_NEAR(t, 4000, 1e-9);

  // A flux grows the inner core and cools the CMB.
  buffett_core_heat_rev(t, 3.15e13, 0.1, r_ic, 0, phi, core.tc_core);
  EXPECT_GT(r_ic, r0);
  EXPECT_LT(t, 4000);
}

TEST_F(Core, LabrosseModel) {
  writable(refstat).core_tmelt0 = 5600;
  double t = 4000, ric = 0, phi = 0;
  evolve_core_labrosse(t, 3.15e13, 0.1, ric, 0, phi);
  EXPECT_NEAR(t, 3999.716668, 5e-7);
  EXPECT_EQ(ric, 0);

  // Cooling below the liquidus at the centre nucleates the inner core at
  // L sqrt((tmelt0 - Tcen)/k0 term).
  t = 5600 * labrosse::cmb_over_centre + 0.01;
  evolve_core_labrosse(t, 3.15e13, 0.1, ric, 0, phi);
  const double tcen = t / labrosse::cmb_over_centre;
  EXPECT_NEAR(ric, labrosse::L * std::sqrt((5600 - tcen) / labrosse::k0_term), 1e-6);

  // Zero flow keeps the radius and puts the CMB on the adiabat of the liquidus.
  ric = 1.2e6;
  evolve_core_labrosse(t, 3.15e13, 0.0, ric, 0, phi);
  EXPECT_EQ(ric, 1.2e6);
  EXPECT_DOUBLE_EQ(t, labrosse::cmb_over_centre * labrosse_liquidus(1.2e6));
  EXPECT_TRUE(std::isfinite(phi));
}

TEST_F(Core, ReportFormats) {
  EXPECT_EQ(core_evo_line(core_kind::labrosse, 12.5, 0.1, 4000, -2e-16, 1e6, 2e12),
            "     Core evo:   12.5 Ma,  0.100 W/m2, 4000.0 K,   -6.3 K/Gyr, 1000.0 km,    2.0 TW\n");
  EXPECT_EQ(core_evo_line(core_kind::labrosse, 12.5, 1e5, 4000, -2e-16, 1e6, 2e12),
            "     Core evo:   12.5 Ma,  1.0E+05 W/m2,   4000.0 K, -6.3E+00 K/Gyr,  1.0E+03 km,  2.0E+00 TW\n");
  EXPECT_EQ(core_evo_line(core_kind::simple, 12.5, 0.1, 4000, -2e-16, 0, 0),
            "     Core evo:   12.5 Ma,  0.100 W/m2, 4000.0 K,   -6.3 K/Gyr,    0.0 km,    0.0 MW/K\n");
}

TEST_F(Core, ModelDriverConvertsUnits) {
  // A non-dimensional Labrosse-type step advances the SI model and returns
  // the CMB temperature in model units.
  nondimensional();
  writable(refstat).core_model = "labrosse";
  writable(refstat).core_tmelt0 = 5600;
  bott_val = 1.6;
  captured([&] { initialize_core(core, bott_val, false); });
  const core_units u = core_unit_factors();
  const double fbot = 0.1 / u.flux_to_dimensional, dt = 3.15e13 / u.time_to_dimensional;
  captured([&] { evolve_core_qmr(core, bott_val, fbot, 0.0, dt); });
  double t = 4000, ric = 0, phi = 0;
  evolve_core_labrosse(t, 3.15e13, 0.1, ric, 0, phi);
  EXPECT_DOUBLE_EQ(bott_val * 2500, t);
  EXPECT_DOUBLE_EQ(core.entprod, phi);
  EXPECT_GT(core.dtdot_df_core, 0);
  EXPECT_NEAR(core.dtdot_df_core * fbot, (4000 - t) / 3.15e13, 1e-12 * (4000 - t) / 3.15e13);
}

// A stratified layer on a small profile.
class Stratified : public Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    writable(refstat).core_tmelt0 = 5600;
    writable(refstat).core_stratified = true;
    writable(refstat).core_nsmax = 11;  // 100 km spacing
    writable(refstat).core_nsub_time = 4;
    bott_val = 4000;
  }
};

TEST_F(Stratified, FreshLayerAndThinLabrosseStep) {
  writable(refstat).core_model = "labrosse";
  const std::string out = captured([&] { initialize_core(core, bott_val, false); });
  EXPECT_NE(out.find("Temperature at the center of the Earth="), std::string::npos);
  EXPECT_DOUBLE_EQ(core.tc_core, 4000 / labrosse::cmb_over_centre);
  EXPECT_EQ(core.s_core, 3000);
  ASSERT_TRUE(core.c_core.allocated());
  EXPECT_EQ(core.c_core(11), 0.05);

  // A layer below the grid spacing: the CMB follows the core below, the
  // CMB oxygen the partition, every other point the mixed core.
  captured([&] { evolve_core_qmr(core, bott_val, 0.05, 0, 3.15e13); });
  const double tcmb = bott_val;
  EXPECT_TRUE(std::isfinite(tcmb));
  EXPECT_LT(tcmb, 4000);
  EXPECT_DOUBLE_EQ(core.ts_core, labrosse::cmb_over_centre * core.tc_core);
  EXPECT_DOUBLE_EQ(tcmb, core.ts_core);
  EXPECT_TRUE(std::isfinite(core.s_core));
  for (int k = 1; k <= 11; ++k) EXPECT_TRUE(std::isfinite(core.c_core(k))) << k;
}

TEST_F(Stratified, ResolvedLayerLabrosseGrowsAndStaysFinite) {
  writable(refstat).core_model = "labrosse";
  captured([&] { initialize_core(core, bott_val, false); });
  core.s_core = 250000;  // points 2 and 3 inside the layer
  for (int k = 1; k <= 11; ++k) core.c_core(k) = 0.15 - 0.01 * (k - 1);
  const double s0 = core.s_core;
  // A flux far below the adiabatic one thickens the layer thermally.
  captured([&] { evolve_core_qmr(core, bott_val, 0.001, 0, 3.15e13); });
  EXPECT_TRUE(std::isfinite(bott_val));
  EXPECT_GT(core.s_core, s0);
}

TEST_F(Stratified, BuffettMixedCoreFollowsTheLayerFlux) {
  // Without an inner core the mixed core below the layer changes by
  // +F'/(10000 rs^3) per second, F' = 3 rs^2 dcdz rhoD.
  writable(refstat).core_model = "buffett";
  writable(refstat).core_nsub_time = 1;
  writable(refstat).core_tmelt0 = 5000;  // centre above the liquidus
  captured([&] { initialize_core(core, bott_val, false); });
  core.s_core = 250000;
  core.c_core.fill(0.1);
  const double qcmb = 0.2, dt = 3.15e10;
  double tcmb = 4000, ric = 0, phi = 0;
  buffett_core_stratified(core, tcmb, dt, qcmb, ric, 0, phi);
  const double rs = 3486000.0 - 250000;
  const double dcdz = 1e-5 * qcmb / 46;  // the CMB flux exceeds the adiabatic one
  const double fprime = 3 * rs * rs * dcdz * 0.00012;
  EXPECT_NEAR(core.c_core(11) - 0.1, dt * fprime / (10000 * rs * rs * rs), 1e-15);
  EXPECT_GT(core.c_core(11), 0.1);
  EXPECT_EQ(ric, 0);
}

TEST_F(Stratified, LayerAtTheBottomOfItsProfileStops) {
  writable(refstat).core_model = "labrosse";
  captured([&] { initialize_core(core, bott_val, false); });
  core.s_core = 1.01e6;  // deeper than the last point of the profile
  EXPECT_ENDS_RUN(evolve_core_qmr(core, bott_val, 0.05, 0, 3.15e13),
                  literal("ERROR: the stratified core layer reached the bottom of its composition profile"));
}

TEST(CoreOxygen, PartitionRisesWithTemperature) {
  const double lo = core_oxygen_partition(3500), hi = core_oxygen_partition(4500);
  EXPECT_GT(lo, 0);
  EXPECT_LT(hi, 1);
  EXPECT_GT(hi, lo);
}

class Entropy : public Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    captured([this] { initialize_core_nimmo(core.coremodel, 0); });
  }
};

TEST_F(Entropy, Startup) {
  const core_consts_t& c = core.coremodel.consts;
  // The core mass follows from rc, L and the central density alone.
  const double l = c.xl, rc = c.rc;
  const double mass =
      4 * 3.141592653589793 * 12500 *
      (l * l * l * std::sqrt(3.141592653589793) / 4 * std::erf(rc / l) - l * l * rc / 2 * std::exp(-rc * rc / (l * l)));
  EXPECT_NEAR(c.xmc, mass, 1e-6 * mass);  // erf to the accuracy of erfnr
  EXPECT_DOUBLE_EQ(c.pc, core_press(c, 0));
  EXPECT_EQ(core.coremodel.entropy.qst, 0);
}

TEST_F(Entropy, LiquidCoreFirstStep) {
  const core_consts_t& c = core.coremodel.consts;
  double dtcmdt = 0, ri = 5, entprod = 0;
  evolve_core(core.coremodel, 0.1, 6000, 100, dtcmdt, ri, entprod);
  EXPECT_EQ(ri, 0);
  EXPECT_EQ(c.isol, -1);
  EXPECT_EQ(c.x, c.x0);
  // First call: qst = -M cp and no latent or gravitational coefficient; no
  // potassium, no radiogenic heat.
  const double qcmb = 4 * 3.141592653589793 * c.rc * c.rc * 0.1;
  EXPECT_DOUBLE_EQ(dtcmdt, -qcmb / (c.xmc * c.cpc));
  EXPECT_TRUE(std::isfinite(entprod));
  const entropy_terms e = entcalc(core.coremodel, 0, 0, 6000, 6000, dtcmdt, 0);
  EXPECT_EQ(e.qr, 0);
  EXPECT_EQ(e.er, 0);
  EXPECT_EQ(e.ql, 0);
  EXPECT_EQ(e.qg, 0);
}

TEST_F(Entropy, SolidAndPartlySolidCoresStayFinite) {
  // Fully solid: the radius is the core radius and the outer-core terms
  // vanish instead of carrying 0 x infinity into the next step.
  double dtcmdt = 0, ri = 0, entprod = 0;
  evolve_core(core.coremodel, 0.1, 1000, 100, dtcmdt, ri, entprod);
  EXPECT_EQ(ri, core.coremodel.consts.rc);
  EXPECT_EQ(core.coremodel.consts.isol, 1);
  EXPECT_TRUE(std::isfinite(entprod));
  EXPECT_TRUE(std::isfinite(core.coremodel.entropy.qgt));
  evolve_core(core.coremodel, 0.1, 1000, 100, dtcmdt, ri, entprod);
  EXPECT_TRUE(std::isfinite(dtcmdt));

  // A partly solid core: a temperature between the melting points at the
  // CMB and at the centre.
  captured([this] { initialize_core_nimmo(core.coremodel, 0); });
  const solid2_result s = solid2(core.coremodel.consts, 4000);
  ASSERT_GT(s.ri, 0);
  ASSERT_LT(s.ri, core.coremodel.consts.rc);
  EXPECT_LT(s.dridtcm, 0);
  // Zero flux and no radiogenic heat: a cooling rate of 0 keeps the last
  // coefficients rather than 0/0.
  const double qgt = core.coremodel.entropy.qgt;
  evolve_core(core.coremodel, 0.0, 4000, 100, dtcmdt, ri, entprod);
  EXPECT_EQ(dtcmdt, 0);
  EXPECT_EQ(core.coremodel.entropy.qgt, qgt);
  EXPECT_TRUE(std::isfinite(entprod));
  evolve_core(core.coremodel, 0.1, 4000, 100, dtcmdt, ri, entprod);
  EXPECT_LT(dtcmdt, 0);
  EXPECT_TRUE(std::isfinite(core.coremodel.entropy.qgt));
  EXPECT_TRUE(std::isfinite(entprod));
}

TEST_F(Entropy, RadiogenicSource) {
  // Potassium alone, at the present (t' = 0) and 1000 Myr earlier.
  EXPECT_DOUBLE_EQ(cflux(core.coremodel, 4.66e9, 4660, 1e-4, 0, 0, 1), 1e-4 * 3.6e-9);
  EXPECT_DOUBLE_EQ(cflux(core.coremodel, 4.66e9, 3660, 1e-4, 0, 0, 1), 1e-4 * 3.6e-9 * std::exp(5.305e-10 * 1e9));
  // Mode 0 reuses the last concentrations whatever is passed.
  EXPECT_DOUBLE_EQ(cflux(core.coremodel, 4.66e9, 4660, 7, 7, 7, 0), 1e-4 * 3.6e-9);
}

}  // namespace
}  // namespace orv
