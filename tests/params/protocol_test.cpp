// The parameter reading protocol: file choice, defaults layering, messages,
// and the echo read back as a parameter file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "key_table_checks.hpp"
#include "params/echo.hpp"
#include "params/param_table.hpp"
#include "params/read_parameters.hpp"
#include "support/scratch_files.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/phase_change.hpp"
#include "state/plotpars.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// In reading order, which is also the order of the search messages: the verbose tests take entry i
// for output line i. par_text writes the groups in this order too, so the line numbers expected in
// the warnings depend on it.
const std::vector<std::string> kGroups = {
    "switches", "postprocessing", "geometry", "refstate", "boundaries", "t_init", "timein",
    "viscosity", "grainsize", "iteration", "multi", "ioin", "compin", "melt", "atm_stuff",
    "phase", "continents", "tracersin", "plot"};

// A parameter file of all groups, with `body` put inside the groups named,
// and the groups in `leave_out` left out.
std::string par_text(const std::vector<std::pair<std::string, std::string>>& body,
                     const std::vector<std::string>& leave_out = {}) {
  std::string s = "! test parameters\n";
  for (const std::string& g : kGroups) {
    if (std::find(leave_out.begin(), leave_out.end(), g) != leave_out.end()) continue;
    s += "&" + g + "\n";
    // Several entries for one group are all written, in the order given. An entry whose group is
    // not in kGroups, or is left out, is dropped without notice.
    for (const auto& [group, text] : body)
      if (group == g) s += "  " + text + "\n";
    s += "/\n";
  }
  return s;
}

// A final newline gives no empty last element, so the size is the number of lines; whether that
// newline was there cannot be seen from the result.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The records are global, so each test starts from the defaults and puts them back. Tests that
// read several texts in a row call assign_defaults again in between, because a key that a text
// does not name keeps its earlier value.
class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    // The verbose messages and the warning that verbose overrides quiet depend on me0, as
    // VerboseOverridesQuiet checks, so it must be true for the tests that compare output.
    writable(control).me0 = true;
    writable(control).me_verbose = false;
  }
  // Leave the records as the other tests of this program expect them.
  void TearDown() override {
    params::assign_defaults();
    writable(control).me0 = false;
    writable(control).me_verbose = false;
  }
};

TEST_F(Protocol, ChoosesTheFileFromTheFirstArgument) {
  const std::string long_name(1100, 'a');
  struct Case {
    std::vector<const char*> argv;
    std::string name;
    bool truncated;
  };
  // A first argument that starts with '-' selects "par", and a file name after it is not
  // considered. Arguments after the first are ignored, and a name of 1100 characters is cut to its
  // first 1024.
  const std::vector<Case> cases = {
      {{"orvane"}, "par", false},
      {{"orvane", "-v", "run.par"}, "par", false},
      {{"orvane", "run.par", "ignored"}, "run.par", false},
      {{"orvane", long_name.c_str()}, std::string(1024, 'a'), true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so choose_par_name must set the flag in both
    // cases and not only when it cuts a name.
    bool truncated = !c.truncated;
    EXPECT_EQ(choose_par_name(static_cast<int>(c.argv.size()), c.argv.data(), truncated), c.name);
    EXPECT_EQ(truncated, c.truncated);
  }
}

TEST_F(Protocol, ProbeFindsTheDefaultsGroupOnlyWhenWellFormed) {
  struct Case {
    std::string text;
    bool found;
    std::string name;
  };
  // The second text shows three rules at once: the group need not come first, its name may be in
  // upper case, and an empty group gives "par_defaults". In the last two a bad value and an
  // unknown key count as not found.
  const std::vector<Case> cases = {
      {"&default_parameters_parfile par_name_defaultparameters='base.par' /\n", true, "base.par"},
      {"&switches /\n&DEFAULT_PARAMETERS_PARFILE\n/\n", true, "par_defaults"},
      {"&switches verbose=.true. /\n", false, ""},
      {"&default_parameters_parfile par_name_defaultparameters=12x /\n", false, ""},
      {"&default_parameters_parfile no_such_key='x' /\n", false, ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    // Differs from every expected name, so a probe that reports success without setting the name
    // fails. What the name holds after a false result is not checked.
    std::string name = "unchanged";
    EXPECT_EQ(probe_defaults_group(in, name), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(name, c.name);
    }
  }
}

TEST_F(Protocol, ReadsGroupsInAnyOrderFirstOccurrenceCounts) {
  std::istringstream in(
      "&plot /\n&geometry nxtot=64, aspect_ratio=3.0 /\n" + par_text({{"timein", "nsteps=5"}}) +
      "&geometry nxtot=8 /\n");
  std::ostringstream out;
  // An empty string means success; otherwise the result is the error message. "f" is only the name
  // used in messages, and true requires all groups to be present.
  EXPECT_EQ(read_groups(in, "f", true, out), "");
  EXPECT_EQ(grid.nxtot, 64);
  EXPECT_EQ(grid.aspect_ratio(1), 3.0);
  EXPECT_EQ(grid.aspect_ratio(2), 1.0);  // a shorter list leaves the rest
  EXPECT_EQ(timestep.nsteps, 5);
  // Not verbose: only the warnings about the copies that are passed over.
  EXPECT_EQ(out.str(),
            " WARNING: second copy of namelist group geometry in parameter file f, line 8 is ignored (the first one counts)\n"
            " WARNING: second copy of namelist group plot in parameter file f, line 41 is ignored (the first one counts)\n"
            " WARNING: second copy of namelist group geometry in parameter file f, line 43 is ignored (the first one counts)\n");
}

TEST_F(Protocol, MissingGroupEndsTheRunOnlyWhenAllAreRequired) {
  // The first group, one from the middle and the last, since the end of the search could be
  // handled differently from the rest.
  for (const std::string& g : {std::string("switches"), std::string("geometry"), std::string("plot")}) {
    params::assign_defaults();
    std::istringstream in(par_text({{"timein", "nsteps=7"}}, {g}));
    std::ostringstream out;
    EXPECT_EQ(read_groups(in, "f", true, out),
              "ERROR namelist " + g + " not found\nA group must stand in the file even when every key keeps its "
              "default: an empty group (&" + g + " /) takes every default");
  }
  params::assign_defaults();
  std::istringstream in(par_text({{"timein", "nsteps=7"}}, {"switches", "geometry", "plot"}));
  std::ostringstream out;
  EXPECT_EQ(read_groups(in, "f", false, out), "");
  // Timein comes after the missing switches and geometry, so the value shows that reading went on
  // past them.
  EXPECT_EQ(timestep.nsteps, 7);
}

TEST_F(Protocol, FaultsNameTheGroupAndKeyAndTheFile) {
  struct Case {
    std::string body;
    std::string expect;  // must appear in the message
  };
  // An unknown key, a value of the wrong type, an index beyond the bounds 1 to 2, and text that
  // does not parse. For the last one only the group is required in the message.
  const std::vector<Case> cases = {
      {"nxtott=5", "nxtott"},
      {"nxtot='abc'", "nxtot"},
      {"aspect_ratio(3)=1.0", "aspect_ratio"},
      {"nxtot 5 = =", "geometry"},
  };
  for (const Case& c : cases) {
    params::assign_defaults();
    std::istringstream in(par_text({{"geometry", c.body}}));
    std::ostringstream out;
    const std::string msg = read_groups(in, "bad.par", true, out);
    EXPECT_NE(msg.find(c.expect), std::string::npos) << c.body << " -> " << msg;
    EXPECT_NE(msg.find("geometry"), std::string::npos) << msg;
    EXPECT_NE(msg.find("bad.par"), std::string::npos) << msg;
  }
}

TEST_F(Protocol, VerboseSearchLinesArePaddedAndCompleted) {
  std::istringstream in(par_text({{"switches", "verbose=.true."}}));
  std::ostringstream out;
  ASSERT_EQ(read_groups(in, "f", true, out), "");
  EXPECT_TRUE(control.me_verbose);
  const std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 19u);
  // Whether to print is known only once switches has been read, so its line is written afterwards
  // and has another form than the search lines.
  EXPECT_EQ(lines[0], "   read namelist switches");
  for (std::size_t i = 1; i < kGroups.size(); ++i) {
    std::string search = "  searching for namelist " + kGroups[i] + ":";
    // "  searching for namelist geometry:" has 34 characters and gets 6 blanks. With
    // postprocessing the text is exactly 40 long; a longer group name would be cut here.
    search.resize(40, ' ');
    EXPECT_EQ(lines[i], search + "   - READ");
  }
}

TEST_F(Protocol, SkippedGroupsContinueTheSearchLineAndTheLastIsClosed) {
  std::istringstream in(par_text({{"switches", "verbose=.true."}}, {"multi", "plot"}));
  std::ostringstream out;
  ASSERT_EQ(read_groups(in, "f", false, out), "");
  const std::vector<std::string> lines = lines_of(out.str());
  // 19 groups give 18 lines: the search for multi stays open and ioin continues on the same line,
  // while the search for plot, the last group, has a line to itself. That is why plot is at index
  // 17 and not 18.
  ASSERT_EQ(lines.size(), 18u);
  std::string iteration = "  searching for namelist iteration:", multi = "  searching for namelist multi:",
              ioin = "  searching for namelist ioin:", plot = "  searching for namelist plot:";
  for (std::string* s : {&iteration, &multi, &ioin, &plot}) s->resize(40, ' ');
  EXPECT_EQ(lines[9], iteration + "   - READ");
  EXPECT_EQ(lines[10], multi + ioin + "   - READ");
  EXPECT_EQ(lines[17], plot);
  // Checked on the raw text because lines_of drops the newline. Without it the next message of the
  // program would continue the line of plot.
  EXPECT_EQ(out.str().back(), '\n');
}

TEST_F(Protocol, VerboseOverridesQuiet) {
  for (bool me0 : {true, false}) {
    params::assign_defaults();
    writable(control).me0 = me0;
    std::istringstream in(par_text({{"switches", "verbose=T, quiet=T"}}));
    std::ostringstream out;
    ASSERT_EQ(read_groups(in, "f", true, out), "");
    EXPECT_FALSE(control.quiet);
    EXPECT_EQ(control.me_verbose, me0);
    const std::string warning = " WARNING: verbose setting overrides quiet mode\n";
    // Compares two truth values: the warning must be present when me0 is true and absent when it
    // is false. Quiet is cleared in both cases.
    EXPECT_EQ(out.str().find(warning) != std::string::npos, me0) << out.str();
  }
}

TEST_F(Protocol, FileWithoutSwitchesKeepsVerboseAndQuiet) {
  writable(control).me_verbose = true;
  writable(control).verbose = true;
  writable(control).quiet = true;  // as a defaults file might leave them
  std::istringstream in(par_text({}, {"switches"}));
  std::ostringstream out;
  ASSERT_EQ(read_groups(in, "f", false, out), "");
  EXPECT_TRUE(control.me_verbose);
  // Both flags remain set, although a switches group that sets both clears quiet: leaving the
  // group out must not apply that rule to values from an earlier file.
  EXPECT_TRUE(control.quiet);
}

// Runs the whole parameter step in a scratch directory holding `files`.
class ParameterStep : public Protocol {
 protected:
  // The tests use relative file names, so the scratch directory becomes the current one. The old
  // path is stored before the change, as TearDown needs it.
  void SetUp() override {
    Protocol::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path);
  }
  void TearDown() override {
    // Leaves the directory first: scratch_ is a member and is destroyed after TearDown, when the
    // process should no longer stand in it.
    std::filesystem::current_path(old_);
    Protocol::TearDown();
  }
  static void write(const std::string& name, const std::string& text) { testsupport::write_file(name, text); }
  static std::string read(const std::string& name) { return testsupport::read_file(name); }
  // Returns what read_parameters printed to standard output. The argument list starts with the
  // program name and has no null at its end, so its size is what bounds it.
  std::string run(std::vector<const char*> argv) {
    testing::internal::CaptureStdout();
    read_parameters(static_cast<int>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
  }
  testsupport::ScratchDir scratch_{"orvane_protocol"};
  std::filesystem::path old_;
};

TEST_F(ParameterStep, SingleFile) {
  write("par", par_text({{"ioin", "output_file_stem='run1'"}}));
  const std::string out = run({"orvane"});
  EXPECT_EQ(out,
            " Opening par file: par\n"
            "  ..and reading parameters from it\n"
            " Checking parameters\n");
  EXPECT_EQ(io.output_file_stem, "run1");
  std::ostringstream echo;
  print_all_namelists(echo);
  // The file name is output_file_stem plus "_parameters.dat", so the echo is written after the
  // parameters are read. Printing the records again must give the same text, which means the check
  // left them unchanged.
  EXPECT_EQ(read("run1_parameters.dat"), echo.str());
}

TEST_F(ParameterStep, DefaultsFileUnderTheParameterFile) {
  // Three layers meet here: nztot goes from the built-in 32 to 16 and then 24, and nsteps from 1
  // to 3 and then 9. The second file names only nztot in geometry, so nxtot keeps 64; it also
  // lacks most groups, which is accepted on top of a defaults file.
  write("base.par", par_text({{"geometry", "nxtot=64, nztot=16"}, {"timein", "nsteps=3"}}));
  write("my.par",
        "&default_parameters_parfile par_name_defaultparameters='base.par' /\n"
        "&timein nsteps=9 /\n&geometry nztot=24 /\n");
  const std::string out = run({"orvane", "my.par"});
  EXPECT_EQ(out,
            " Opening par file: my.par\n"
            " Reading default parameters from: base.par\n"
            "  ...and changed parameters from: my.par\n"
            " Checking parameters\n");
  EXPECT_EQ(grid.nxtot, 64);   // from the defaults file
  EXPECT_EQ(grid.nztot, 24);   // changed by the parameter file
  EXPECT_EQ(timestep.nsteps, 9);
  // The echo writes key names in upper case. Neither file sets the stem, so the default "output"
  // names the file.
  EXPECT_NE(read("output_parameters.dat").find("NXTOT=64,"), std::string::npos);
}

TEST_F(ParameterStep, EmptyDefaultsGroupReadsParDefaults) {
  write("par_defaults", par_text({{"timein", "nsteps=4"}}));
  write("par", "&default_parameters_parfile /\n");
  // "-x" is not taken as a file name, so "par" is opened, and its empty defaults group leads on to
  // par_defaults.
  const std::string out = run({"orvane", "-x"});
  EXPECT_NE(out.find(" Reading default parameters from: par_defaults\n"), std::string::npos);
  EXPECT_EQ(timestep.nsteps, 4);
}

TEST_F(ParameterStep, VerboseEchoGoesToStandardOutputBeforeChecking) {
  write("par", par_text({{"switches", "verbose=.true."}}));
  const std::string out = run({"orvane"});
  const std::string echo = read("output_parameters.dat");
  // Looks for the whole text of the echo file in the captured output, so both copies must be
  // identical. Only the checking message may follow it.
  const std::size_t at = out.find(echo);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.substr(at + echo.size()), " Checking parameters\n");
}

TEST_F(ParameterStep, EchoIsOverwrittenWhole) {
  // A long filler, so that old text left behind the end of the new echo would break the
  // comparison.
  write("output_parameters.dat", std::string(200000, 'x'));
  write("par", par_text({}));
  run({"orvane"});
  std::ostringstream echo;
  print_all_namelists(echo);
  EXPECT_EQ(read("output_parameters.dat"), echo.str());
}

TEST_F(Protocol, EchoHasAllGroupsAndKeysAndReadsBackByteForByte) {
  // Values that test the writer: texts with blanks, partly equal arrays,
  // awkward reals and the unset value.
  std::istringstream in(par_text({{"geometry", "shape='yin yang', aspect_ratio=0.1, 3e-300"},
                                  {"timein", "finish_at_time=1.3407807929942596e+154, dt_write=-2.5d-7"},
                                  {"compin", "ra_comp(3)=0.3, ra_comp(20)=2*1.0e10"},
                                  {"ioin", "output_file_stem='a b'"}}));
  std::ostringstream ignore;
  ASSERT_EQ(read_groups(in, "f", true, ignore), "");
  std::ostringstream first;
  print_all_namelists(first);
  const std::string echo = first.str();

  std::size_t groups = 0, keys = 0;
  // Matches only the line on which a key starts: one blank, the name in upper case and '='. A line
  // that merely continues an array's values does not start that way and is not counted.
  const std::regex entry("^ [A-Z0-9_]+=.*");
  for (const std::string& l : lines_of(echo)) {
    if (!l.empty() && l[0] == '&') ++groups;
    if (std::regex_match(l, entry)) ++keys;
  }
  // One line per key of the committed reference, which lists every key of
  // every table (compared with the tables by the group tests).
  std::size_t reference_keys = 0;
  // Needs ORVANE_TEST_DATA in the environment; without it the helper reports a failure and the sum
  // stays 0.
  for (const params::keytest::ReferenceGroup& g : params::keytest::committed_reference_groups())
    reference_keys += g.keys.size();
  EXPECT_EQ(groups, 19u);
  EXPECT_EQ(keys, reference_keys);
  EXPECT_EQ(echo.find("DEFAULT_PARAMETERS_PARFILE"), std::string::npos);

  // Clears the records, so the values checked next must come from the echo and not from the first
  // reading.
  params::assign_defaults();
  std::istringstream back(echo);
  ASSERT_EQ(read_groups(back, "echo", true, ignore), "");
  EXPECT_EQ(grid.shape, "yin yang");
  EXPECT_EQ(grid.aspect_ratio(2), 3e-300);
  // The input ra_comp(20)=2*1.0e10 is a repeat count: it fills elements 20 and 21, and 22 keeps
  // its default 0.
  EXPECT_EQ(comppars.ra_comp(21), 1.0e10);
  EXPECT_EQ(comppars.ra_comp(22), 0.0);
  std::ostringstream second;
  print_all_namelists(second);
  // Equal text after a second round means that no real lost digits and no blank in a text was
  // dropped on the way out or back in.
  EXPECT_EQ(second.str(), echo);
}

// Each key's declared range, checked from the table: the first key out of
// range in group order is named with its value; the scales of a
// dimensional run apply only to a dimensional run.
TEST(KeyRanges, TheTableNamesTheFirstKeyOutOfRange) {
  struct Case {
    void (*set)();
    const char* text;
  };
  // An empty text means no fault. For npix both sides of the upper limit are tried, 100000000
  // accepted and 100000001 refused. The last case breaks two keys and expects only alpha_adv, the
  // earlier one in group order.
  const Case cases[] = {
      {[] {}, ""},
      {[] { writable(timestep).nwrite = -3; }, "ERROR: nwrite = -3 must not be negative"},
      {[] { writable(timestep).alpha_diff = 0; }, "ERROR: alpha_diff = 0 must be positive and finite"},
      {[] { writable(timestep).alpha_adv = INFINITY; }, "ERROR: alpha_adv = inf must be positive and finite"},
      {[] { writable(timestep).dt_write = -1; }, "ERROR: dt_write = -1 must be positive"},
      {[] { writable(timestep).pbstimerequested = -2; }, "ERROR: pbstimerequested = -2 hours must not be negative"},
      {[] { writable(refstat).dens_dimensional = 0; }, "ERROR: dens_dimensional = 0 must be positive and finite"},
      {[] { writable(control).dimensional_units = false, writable(refstat).dens_dimensional = 0; }, ""},
      {[] { writable(refstat).tcond_dimensional = -1; }, "ERROR: tcond_dimensional = -1 must be zero or positive and finite"},
      {[] { writable(phase_change).basalt_frac_ref = 1.5; }, "ERROR: basalt_frac_ref = 1.5 must lie between 0 and 1"},
      {[] { writable(viscostuff).maxits_eta = 0; },
       "ERROR: maxits_eta = 0: the outer viscosity iteration needs at least one pass"},
      {[] { writable(plotpars).npix = 3; }, "ERROR: npix = 3: an image needs at least 4 pixels"},
      {[] { writable(plotpars).npix = 100000001; }, "ERROR: npix = 100000001: an image may have at most 100000000 pixels"},
      {[] { writable(plotpars).npix = 100000000; }, ""},
      {[] { writable(timestep).alpha_adv = -1, writable(phase_change).basalt_frac_ref = 2; },
       "ERROR: alpha_adv = -1 must be positive and finite"},
  };
  for (const Case& c : cases) {
    params::assign_defaults();
    writable(control).dimensional_units = true;
    // Must come last: one case turns dimensional_units off again to show that dens_dimensional = 0
    // is then accepted. The reset above keeps a fault from carrying over into the next case.
    c.set();
    EXPECT_EQ(params::range_fault(), c.text);
  }
}

}  // namespace
}  // namespace orv
