// The post-processor's parameter input (group order, read-on groups, the
// climate group left out, verbose announcements) and its continuation
// settings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "params/echo.hpp"
#include "params/param_table.hpp"
#include "postpro/postpro_parameters.hpp"
#include "postpro/postpro_setup.hpp"
#include "state/atmospherestuff.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/plotpars.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Parameter structs such as control, grid and io are globals shared by the whole test program, so
// each test starts from the defaults and puts them back when it ends. Tests that loop over several
// cases repeat the reset themselves, because SetUp runs once per test and not once per case.
class Postpro : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    // The announcements checked in GroupOrderAndClimateGroup are expected with me0 true, and
    // TearDown sets it back to false.
    writable(control).me0 = true;
    writable(control).me_verbose = false;
  }
  void TearDown() override {
    params::assign_defaults();
    writable(control).me0 = false;
    writable(control).me_verbose = false;
  }
};

// The groups as text, in the order given, `body` inside the group it names.
std::string groups_text(const std::vector<std::string>& order,
                        const std::vector<std::pair<std::string, std::string>>& body = {}) {
  std::string s;
  for (const std::string& g : order) {
    s += "&" + g + "\n";
    // A body entry is written only when its group appears in the order; otherwise it is dropped
    // silently. With order {"geometry"} and body {"geometry", "nztot=24"} the text is "&geometry",
    // "  nztot=24" and "/" on three lines. Several entries for one group are written in the order
    // given.
    for (const auto& [group, text] : body)
      if (group == g) s += "  " + text + "\n";
    s += "/\n";
  }
  return s;
}

// FaultsEndTheRead picks groups by position: 1 is postprocessing, 2 is geometry and 13 is melt,
// counted from 0. Reordering or extending this list means adjusting those indices and the count of
// 17 announcements.
const std::vector<std::string> kEighteen = {
    "switches", "postprocessing", "geometry", "refstate", "boundaries", "t_init", "timein", "viscosity", "grainsize",
    "iteration", "multi", "ioin", "compin", "melt", "phase", "continents", "tracersin", "plot"};

// Returns the fault text, which is empty when the read succeeds. The name "par" reappears in the
// expected messages as "(parameter file par)". The console text is handed back even when the read
// ends in a fault.
std::string read_text(const std::string& text, std::string* console = nullptr) {
  std::istringstream in(text);
  std::ostringstream out;
  const std::string fault = read_postpro_groups(in, "par", out);
  if (console) *console = out.str();
  return fault;
}

TEST_F(Postpro, EmptyGroupsKeepEveryDefault) {
  std::ostringstream before, after;
  // Comparing the full printout before and after catches a change in any printed parameter without
  // naming them one by one.
  print_all_namelists(before);
  EXPECT_EQ(read_text(groups_text(kEighteen)), "");
  print_all_namelists(after);
  EXPECT_EQ(after.str(), before.str());
}

TEST_F(Postpro, GroupOrderAndClimateGroup) {
  const std::vector<std::pair<std::string, std::string>> body = {
      {"atm_stuff", "atm_model='constant'"}, {"refstate", "tref_surf=1234.5"}, {"geometry", "nztot=24"},
      {"plot", "t_plot=.true."}, {"switches", "verbose=.true."}};
  // Taken before the loop, while the defaults from SetUp still hold.
  const std::string default_atm = atmospherestuff.atm_model;
  struct Case {
    const char* what;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"table order", kEighteen},
      {"other groups before, between and after the first three",
       {"plot", "refstate", "switches", "melt", "boundaries", "postprocessing", "t_init", "timein", "geometry",
        "viscosity", "grainsize", "iteration", "multi", "ioin", "compin", "phase", "continents", "tracersin"}},
      {"with the climate group in the middle",
       {"switches", "atm_stuff", "postprocessing", "geometry", "refstate", "boundaries", "t_init", "timein",
        "viscosity", "grainsize", "iteration", "multi", "ioin", "compin", "melt", "phase", "continents", "tracersin",
        "plot"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset, 1234.5 and 24 from the previous case would satisfy the checks even if
    // the current read set nothing.
    params::assign_defaults();
    // The switches group must turn verbose on itself. A true left from the previous case would
    // hide a failure to do so.
    writable(control).me_verbose = false;
    std::string console;
    ASSERT_EQ(read_text(groups_text(c.order, body), &console), "");
    EXPECT_EQ(refstat.tref_surf, 1234.5);
    EXPECT_EQ(grid.nztot, 24);
    EXPECT_TRUE(plotpars.t_plot);
    // Only the last case has atm_stuff in its text, where the group must be skipped: its value is
    // not taken, and the announcement count stays the same.
    EXPECT_EQ(atmospherestuff.atm_model, default_atm);
    EXPECT_TRUE(control.me_verbose);
    // One announcement for each group after switches, in reading order.
    std::istringstream lines(console);
    std::vector<std::string> said;
    for (std::string l; std::getline(lines, l);) said.push_back(l);
    // Eighteen groups less switches, which is read while verbose is still false. This is an ASSERT
    // because front() and back() on an empty vector are undefined.
    ASSERT_EQ(said.size(), 17u);
    EXPECT_EQ(said.front(), " " + std::string("  namelist postprocessing"));
    // The second case puts plot first in the text, yet it is still announced last, so
    // announcements follow the reader's own order and not that of the file.
    EXPECT_EQ(said.back(), " " + std::string("  namelist plot"));
  }
}

TEST_F(Postpro, FaultsEndTheRead) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  std::vector<std::string> swapped = kEighteen;
  // Swaps postprocessing and geometry. The first three groups must follow one another in the text,
  // whereas the later ones may stand anywhere, as the second case of GroupOrderAndClimateGroup
  // shows.
  std::swap(swapped[1], swapped[2]);
  std::vector<std::string> no_melt = kEighteen;
  // Position 13 is melt. Being one of the freely placed groups, its message names no preceding
  // group.
  no_melt.erase(no_melt.begin() + 13);
  const std::vector<Case> cases = {
      {"geometry ahead of postprocessing", groups_text(swapped),
       "ERROR namelist geometry not found after namelist postprocessing (parameter file par)"},
      {"postprocessing ahead of switches", groups_text({"postprocessing", "switches", "geometry"}),
       "ERROR namelist postprocessing not found after namelist switches (parameter file par)"},
      {"a group missing", groups_text(no_melt), "ERROR namelist melt not found (parameter file par)"},
      {"a key of another group", groups_text(kEighteen, {{"geometry", "tref_surf=1.0"}}), "tref_surf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Groups read before the fault may already have changed parameters, so the next case starts
    // from the defaults again.
    params::assign_defaults();
    const std::string fault = read_text(c.text);
    // The message is searched for as a part of the fault, so the last case needs to give only the
    // offending key. An empty fault fails too, since no expected message is empty.
    EXPECT_NE(fault.find(c.message), std::string::npos) << fault;
  }
}

TEST_F(Postpro, ContinuationSettings) {
  // The first four values after the label are inputs, and the last four are what the settings must
  // be after the call. In a continuation, immediate eruption gives "random" melt with zero
  // amplitude, while the other mode gives "read" and keeps 0.25. Tracers are read unless only
  // meshed fields are restarted.
  struct Case {
    const char* what;
    bool try_continue;
    std::string erupt_mode;
    bool meshed_only, plasticity;
    std::string imode_melt;
    double amp_melt;
    std::string imode_tra, imode_vp;
  };
  // The velocity-pressure mode imode_vp becomes "read" only in the third case, which has both a
  // continuation and plasticity. The first has plasticity without a continuation, and the second a
  // continuation without plasticity.
  const std::vector<Case> cases = {
      {"fresh run", false, "immediate", false, true, "start", 0.25, "random", "zero"},
      {"immediate eruption", true, "immediate", false, false, "random", 0.0, "read", "zero"},
      {"other eruption, plasticity", true, "porous", false, true, "read", 0.25, "read", "read"},
      {"meshed fields only", true, "porous", true, false, "read", 0.25, "random", "zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    params::assign_defaults();
    writable(control).me0 = false;
    writable(control).try_continue = c.try_continue;
    writable(meltstuff).erupt_mode = c.erupt_mode;
    // The starting values from here on differ from "read", so a mode switched by the call can be
    // told from one left alone.
    writable(meltstuff).imode_melt = "start";
    writable(meltstuff).amp_melt = 0.25;
    writable(io).restart_from_meshed_fields_only = c.meshed_only;
    writable(viscostuff).plasticity = c.plasticity;
    writable(tracerstuff).imode_tra = "random";
    writable(io).imode_vp = "zero";
    writable(io).output_file_stem = "runstem";
    writable(init).imode_t = "cosine";
    // Starts as true so that the fresh run shows the flag being cleared, and not merely left at
    // false.
    writable(init).continue_run = true;
    postpro_continuation_settings();
    EXPECT_EQ(init.continue_run, c.try_continue);
    EXPECT_EQ(meltstuff.imode_melt, c.imode_melt);
    EXPECT_EQ(meltstuff.amp_melt, c.amp_melt);
    EXPECT_EQ(tracerstuff.imode_tra, c.imode_tra);
    EXPECT_EQ(io.imode_vp, c.imode_vp);
    EXPECT_EQ(init.imode_t, c.try_continue ? "read" : "cosine");
    if (c.try_continue) {
      EXPECT_EQ(comppars.imode_comp, "read");
      // A continuation reads from the run's own output, so the input file takes the output stem
      // set above, with frame 0.
      EXPECT_EQ(io.input_file, "runstem");
      EXPECT_EQ(io.input_frame, 0);
    }
  }
}

}  // namespace
}  // namespace orv
