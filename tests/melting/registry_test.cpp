// The composition and melt registries: field numbers and counts in their
// fixed order for the worked cases, the switches they force or clear, the
// derived melt constants and clamped shares, and the combinations that end
// the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "melting/composition_registry.hpp"
#include "melting/melt_registry.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// Defaults of every key, then `keys`, then both checks.
void run_checks(const std::function<void()>& keys) {
  params::assign_defaults();
  // Rebuilding these three structs wipes field numbers and derived values left by an earlier case.
  // control, bcs, contstuff and the other groups are not rebuilt here, so their fresh start rests
  // on assign_defaults and on the tests clearing their own switches.
  writable(comppars) = comppars_t();
  writable(meltstuff) = meltstuff_t();
  writable(tracerstuff) = tracerstuff_t();
  // Repeated because the three new structs hold only their constructors' values; the key defaults
  // must be back before the case sets its own keys.
  params::assign_defaults();
  writable(control).me0 = true;
  keys();
  // The order is fixed: a case that the melting check stops does not reach the composition check.
  check_melting();
  check_composition_and_tracers();
}

// run_checks, returning what the checks printed.
std::string check(const std::function<void()>& keys) {
  // The capture ends only if the checks return, so this helper suits cases that are expected to
  // pass.
  testing::internal::CaptureStdout();
  run_checks(keys);
  return testing::internal::GetCapturedStdout();
}

TEST(Registries, CompositionFieldsInTheirFixedOrder) {
  struct Case {
    std::function<void()> keys;
    // Each address is taken before any case runs and read after its checks, which works because
    // run_checks assigns into the existing structs instead of replacing them.
    std::vector<std::pair<const int*, int>> fields;
    // Expected totals: in the continental case below, 9 fields give 7 rock ones (without metal and
    // air), 8 without air and 9 in bulk.
    int ncomp, rock, nonair, bulk;
  };
  const comppars_t& c = comppars;
  const std::vector<Case> cases = {
      {[] {
         writable(control).tracers = true;
         writable(tracerstuff).basalt_harzburgite = true;
       },
       {{&c.c_basalt, 1}, {&c.c_harz, 2}, {&c.c_air, -1}},
       2, 2, 2, 2},
      {[] {
         // Basalt and harzburgite take 1 and 2 although only oxides are requested. The oxides
         // follow at 3 to 6, water at 7, the three K-Ar fields at 8 to 10 and grain size at 11,
         // outside the trace element range 7 to 10.
         writable(control).tracers = true;
         writable(tracerstuff).oxides_compositions = true;
         writable(tracerstuff).traceelement_water = true;
         writable(tracerstuff).traceelement_k_ar = true;
         writable(tracerstuff).track_grainsize = true;
       },
       {{&c.c_sio2, 3}, {&c.c_xo, 6}, {&c.c_h2o, 7}, {&c.c_k40, 8}, {&c.c_ar36, 10}, {&c.c_gs, 11}, {&c.c_te1, 7},
        {&c.c_ten, 10}, {&c.c_xx1, 5}, {&c.ncompfieldsnonx, 7}, {&tracerstuff.ntraceelements, 4}},
       11, 2, 2, 2},
      {[] {
         // The continental fields go between harzburgite and the primordial layer, with metal and
         // air last; the numbers do not follow the order in which the switches are set here.
         writable(control).tracers = true;
         writable(control).cont_tracers = true;
         writable(contstuff).cont_crust = true;
         writable(contstuff).proterozoic_belts = true;
         writable(contstuff).phanerozoic_sutures = true;
         writable(tracerstuff).basalt_harzburgite = writable(tracerstuff).primordial_layer = writable(tracerstuff).metal = true;
         writable(bcs).air_layer = true;
       },
       {{&c.c_archean, 3}, {&c.c_ccrust, 4}, {&c.c_proterozoic, 5}, {&c.c_phanerozoic, 6}, {&c.c_prim, 7},
        {&c.c_metal, 8}, {&c.c_air, 9}},
       9, 7, 8, 9},
      // Heat production is dropped when K, U and Th give it.
      {[] {
         // All 12 fields are trace elements, three from K-Ar and nine from U-Th-Pb-He, so the
         // rock, non-air and bulk counts stay 0.
         writable(control).tracers = true;
         writable(tracerstuff).traceelement_hpe = writable(tracerstuff).traceelement_k_ar = writable(tracerstuff).traceelement_u_th_pb_he = true;
       },
       {{&c.c_hpe, -1}, {&c.c_k40, 1}, {&c.c_he3, 12}, {&c.c_te1, 1}},
       12, 0, 0, 0},
      // Composition without tracers and without fields still has one field.
      {[] { writable(control).composition = true; }, {{&c.c_basalt, -1}}, 1, 0, 0, 0},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    check(cases[k].keys);
    for (const auto& [field, want] : cases[k].fields) EXPECT_EQ(*field, want) << "case " << k;
    EXPECT_EQ(c.ncompfields, cases[k].ncomp) << "case " << k;
    EXPECT_EQ(c.ncompfieldsrock, cases[k].rock) << "case " << k;
    EXPECT_EQ(c.ncompfieldsnonair, cases[k].nonair) << "case " << k;
    EXPECT_EQ(c.ncompfieldsbulk, cases[k].bulk) << "case " << k;
  }
  // run_checks does not rebuild these groups, so the switches are put back by hand for the tests
  // that follow in the same process.
  writable(control).cont_tracers = false;
  writable(contstuff).cont_crust = writable(contstuff).proterozoic_belts = writable(contstuff).phanerozoic_sutures = false;
  writable(bcs).air_layer = false;
}

TEST(Registries, SwitchesForcedOrCleared) {
  // Nothing to carry: every material switch is cleared, nothing numbered.
  std::string out = check([] {
    writable(tracerstuff).basalt_harzburgite = true;
    writable(bcs).air_layer = true;
  });
  EXPECT_NE(out.find(" NO compositional variations (tracers=.false. and composition=.false.)"), std::string::npos);
  EXPECT_EQ(out.find(" Number of composition fields:"), std::string::npos);
  EXPECT_FALSE(tracerstuff.basalt_harzburgite);
  EXPECT_FALSE(bcs.air_layer);
  EXPECT_EQ(comppars.ncompfields, 0);
  // Oxide mode makes typed basalt-harzburgite tracers and fractions of the oxides.
  out = check([] {
    // Both carriers are requested at once to show that tracers win; tracers_everywhere starts
    // false so that a true afterwards can only come from the checks.
    writable(control).tracers = true;
    writable(control).composition = true;
    writable(tracerstuff).oxides_compositions = true;
    writable(tracerstuff).tracers_everywhere = false;
  });
  EXPECT_NE(out.find("WARNING: switching compositional fields off because tracers enabled"), std::string::npos);
  EXPECT_FALSE(control.composition);
  EXPECT_TRUE(tracerstuff.tracers_everywhere);
  EXPECT_TRUE(tracerstuff.basalt_harzburgite);
  EXPECT_NEAR(tracerstuff.oxides_basalt(1), 0.5061, 1e-12);
  EXPECT_NEAR(tracerstuff.oxides_basalt(4), 0.3114, 1e-12);
  writable(control).tracers = false;
}

TEST(Registries, MeltFieldsAndConstants) {
  // Bound once to the live struct, so it shows the result of each later check call.
  const meltstuff_t& m = writable(meltstuff);
  // Melting off: no field, constants untouched, the solidus lines still printed.
  std::string out = check([] {});
  EXPECT_NE(out.find("********** Melting OFF ***********"), std::string::npos);
  EXPECT_NE(out.find("  Solidus dependent on depth (static pressure)"), std::string::npos);
  EXPECT_EQ(m.nmeltfields, 0);
  EXPECT_EQ(m.m_basalt, -1);
  EXPECT_EQ(m.darcy_coeff, 0.0);
  // Oxide mode: four oxides, basalt, then harzburgite forced to melt.
  check([] {
    // harzburgite_melts is not set here; m_harz = 6 instead of -1 shows that it was forced. Of the
    // six melt fields, the rock count takes in just the four oxides.
    writable(control).tracers = writable(control).melting = true;
    writable(tracerstuff).oxides_compositions = true;
  });
  EXPECT_EQ(m.m_xo, 4);
  EXPECT_EQ(m.m_basalt, 5);
  EXPECT_EQ(m.m_harz, 6);
  EXPECT_EQ(m.nmeltfieldsrock, 4);
  // Basalt only: metal melts only with tracer metal; shares are clamped.
  check([] {
    writable(control).tracers = writable(control).melting = true;
    writable(control).dimensional_units = true;
    writable(refstat).grav0 = 9.81;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(meltstuff).eruption = writable(meltstuff).intrusion = true;
    // Clamped to 1 before the sum is tested: with intrude_fraction 0 the sum is then exactly 1 and
    // passes, whereas an unclamped 1.5 would end the run.
    writable(meltstuff).erupt_fraction = 1.5;
    writable(meltstuff).intrude_fraction = 0;
  });
  EXPECT_EQ(m.nmeltfields, 1);
  EXPECT_FALSE(m.metal_melts);
  EXPECT_EQ(m.erupt_fraction, 1.0);
  // The expected value is 3e-11 times the grav0 of 9.81. The tolerance has to be this small
  // because the usual 1e-12 would let through an error of about 0.3 percent.
  EXPECT_NEAR(m.darcy_coeff, 2.943e-10, 1e-22);
  EXPECT_NEAR(m.d_erupt, m.d_erupt_earth, 1e-12);
  writable(control).tracers = writable(control).melting = writable(control).dimensional_units = false;
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so these cases come
// before the Registries tests despite their place in the file.
TEST(RegistriesDeathTest, CombinationsThatCannotRun) {
  struct Case {
    std::function<void()> keys;
    // A regular expression, hence the escaped plus sign and the " *" that accepts any padding
    // around printed numbers.
    const char* message;
  };
  const Case cases[] = {
      {[] { writable(control).melting = true; }, "ERROR: need tracers when including melting"},
      {[] {
         writable(control).tracers = writable(control).melting = true;
       },
       "ERROR: need basalt_harzburgite in order to treat melting"},
      {[] {
         // Each share is below 1, so clamping changes nothing and the sum of 1.1 is what stops the
         // run.
         writable(control).tracers = writable(control).melting = true;
         writable(tracerstuff).basalt_harzburgite = true;
         writable(meltstuff).eruption = writable(meltstuff).intrusion = true;
         writable(meltstuff).erupt_fraction = 0.6;
         writable(meltstuff).intrude_fraction = 0.5;
       },
       "ERROR: erupt_fraction\\+intrude_fraction>1"},
      {[] {
         // Composition without tracers may run, as a case above shows, but not with an air layer.
         // With neither carrier the air layer is merely switched off.
         writable(control).composition = true;
         writable(bcs).air_layer = true;
       },
       "ERROR: Need tracers to treat air_layer"},
      {[] {
         // These switches add up to 26 fields, one over the limit, so changing how many fields any
         // of them adds alters the number in the expected message.
         writable(control).tracers = true;
         writable(tracerstuff).oxides_compositions = writable(tracerstuff).traceelement_hpe = writable(tracerstuff).traceelement_water = true;
         writable(tracerstuff).traceelement_carbon = writable(tracerstuff).traceelement_nitrogen = true;
         writable(tracerstuff).traceelement_u_th_pb_he = writable(tracerstuff).traceelement_sm_nd = true;
         writable(tracerstuff).track_grainsize = writable(grainsizeparameters).gs_twophases = writable(tracerstuff).metal = true;
       },
       "ERROR: nCompFields *26 *>MAXNCOMP *25 *: edit maxdims_mod and recompile"},
      // The depletion shift divides by the reference basalt share, the
      // composition-dependent melting temperature by 1 minus it.
      {[] {
         // Melting stays off here, so this limit has to be tested whether or not melting is on.
         writable(meltstuff).c_dependent_solidus = true;
         writable(phase_change).basalt_frac_ref = 0;
       },
       "ERROR: basalt_frac_ref must not be 0 with c_dependent_solidus"},
      {[] {
         writable(meltstuff).cf_dependent_tmelting = true;
         writable(phase_change).basalt_frac_ref = 1;
       },
       "ERROR: basalt_frac_ref must not be 1 with cf_dependent_tmelting"},
      // The felsic-source windows are total pressures.
      {[] { writable(meltstuff).trackttgsource = true; }, "ERROR: total_pressure must be .true. for trackttgsource"},
  };
  // Calls run_checks directly, since check would start a capture that is not ended when the run
  // stops inside it.
  for (const Case& c : cases) EXPECT_ENDS_RUN(run_checks(c.keys), c.message);
}

}  // namespace
}  // namespace orv
