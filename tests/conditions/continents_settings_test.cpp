// Continent options: rafts against continental tracers.
#include <gtest/gtest.h>

#include <string>

#include "conditions/continents_settings.hpp"
#include "params/param_table.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// Gives the six flags one common value, so a test can start with all of them on and see which ones
// check_continents() turns off.
void set_all_belts_and_sutures(bool v) {
  contstuff_t& c = writable(contstuff);
  c.cont_crust = c.proterozoic_belts = c.proterozoic_sutures = v;
  c.phanerozoic_belts = c.phanerozoic_sutures = c.threed_sutures = v;
}

// The six flags in a fixed order, as letters 0/1.
std::string belts_and_sutures() {
  const contstuff_t& c = contstuff;
  std::string s;
  // The order fixes how the expected strings read: cont_crust comes first and threed_sutures last,
  // so "111110" means that only threed_sutures is off.
  for (bool f : {c.cont_crust, c.proterozoic_belts, c.proterozoic_sutures, c.phanerozoic_belts,
                 c.phanerozoic_sutures, c.threed_sutures})
    s += f ? '1' : '0';
  return s;
}

// One row of the table: the settings before the call (rafts to ncont), then the exact text printed
// and the settings expected after it.
struct Case {
  const char* name;
  bool rafts, cont_tracers, random_sutures;
  int ncont;
  std::string output;
  bool rafts_move, tracers;
  std::string flags;
};

class Continents : public ::testing::TestWithParam<Case> {
 protected:
  // The settings are global and shared by the cases, so each one starts again from the defaults
  // before it applies its own row.
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = false;  // these lines come from every process
  }
};

TEST_P(Continents, Reconcile) {
  const Case& c = GetParam();
  writable(control).cont_rafts = c.rafts;
  writable(control).cont_tracers = c.cont_tracers;
  writable(contstuff).ncont = c.ncont;
  writable(contstuff).random_sutures = c.random_sutures;
  // With every flag on beforehand, a 0 in the expected string proves that the call cleared that
  // flag; a 1 means it was left on.
  set_all_belts_and_sutures(true);
  testing::internal::CaptureStdout();
  check_continents();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
  EXPECT_EQ(contstuff.rafts_move, c.rafts_move);
  EXPECT_EQ(control.tracers, c.tracers);
  EXPECT_EQ(belts_and_sutures(), c.flags);
}

// Three continents without rafts give no warning and leave rafts_move off; with rafts, the same
// count turns it on. Without cont_tracers all six flags are cleared, even when random_sutures is
// set. With tracers, random_sutures decides only whether threed_sutures stays on.
INSTANTIATE_TEST_SUITE_P(
    Table, Continents,
    ::testing::Values(Case{"Neither", false, false, true, 3, "", false, false, "000000"},
                      Case{"OneRaft", true, false, false, 1, "", false, false, "000000"},
                      Case{"ThreeRafts", true, false, false, 3,
                           " WARNING: setting rafts_move=.true. because ncont>1\n", true, false, "000000"},
                      Case{"TracersRandomSutures", false, true, true, 1,
                           " WARNING: setting tracers to represent continents\n", false, true, "111111"},
                      Case{"TracersFixedSutures", false, true, false, 1,
                           " WARNING: setting tracers to represent continents\n", false, true, "111110"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContinentsRefusal, RaftsAndTracers) {
  params::assign_defaults();
  writable(control).cont_rafts = writable(control).cont_tracers = true;
  EXPECT_ENDS_RUN(check_continents(), " ERROR: both cont_rafts and cont_tracers enabled\n");
}

// The raft and continent arrays hold 16 entries; rafts need one.
TEST(ContinentsRefusal, NumberOfContinents) {
  params::assign_defaults();
  writable(contstuff).ncont = 17;
  EXPECT_ENDS_RUN(check_continents(), " ERROR: ncont must not exceed 16\n");
  writable(contstuff).ncont = 0;
  writable(control).cont_rafts = true;
  EXPECT_ENDS_RUN(check_continents(), " ERROR: cont_rafts needs ncont of at least 1\n");
  // The largest count accepted: the call returns, and since cont_rafts is still on and 16 > 1, it
  // turns rafts_move on.
  writable(contstuff).ncont = 16;
  testing::internal::CaptureStdout();
  check_continents();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(contstuff.rafts_move);
}

}  // namespace
}  // namespace orv
