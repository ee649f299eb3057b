/*
 * Checks the text files that a run appends to over its life: how their names come from the stem,
 * how prepare_scalar_files starts, keeps or cuts them, and how single rows and blocks are laid
 * out. Feature switches in the global records decide which files are handled, so a test sets the
 * switches first, puts old contents on disk, makes the call and reads the files back. The
 * stratified core file is the exception: it is overwritten at each write and read back into a
 * state.
 */
#include "driver/scalar_files.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "driver/corr_cont_core_files.hpp"
#include "driver/plates_files.hpp"
#include "driver/rprof_file.hpp"
#include "driver/time_series.hpp"
#include "driver_test_grid.hpp"
#include "support/death_test_output.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using drvtest::lines_of;
using drvtest::read_file;
using drvtest::write_file;

// The switches are global, so SetUp clears the records before each test. GoogleTest makes a new
// fixture object per test, which gives each its own scratch directory and names inside it.
class ScalarFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    drvtest::reset_records();
    names = make_scalar_file_names(dir.file("run"));
  }
  drvtest::ScratchDir dir;
  scalar_file_names names;
};

TEST_F(ScalarFiles, NamesAndTooLongStem) {
  // Trailing blanks of the stem are cut before the suffix is added.
  const scalar_file_names n = make_scalar_file_names("out   ");
  EXPECT_EQ(n.time_name, "out_time.dat");
  EXPECT_EQ(n.plates_name, "out_plates_analyse.dat");
  EXPECT_EQ(n.stratified_name, "out_stratified.dat");
  // A stem of 90 characters is too long and ends the run with exit code 1.
  EXPECT_EXIT(make_scalar_file_names(std::string(90, 'a')), ::testing::ExitedWithCode(1), "");
}

TEST_F(ScalarFiles, FreshRunStartsEveryFileItAppendsTo) {
  writable(control).cont_rafts = true;
  writable(control).plates_analyse = true;
  writable(contstuff).fourier_coeff = true;
  writable(contstuff).ncont = 1;
  // The time series is left out of the old files on purpose: a fresh run refuses an existing one
  // unless overwrite_old_files is set. For the same reason it is removed again before the second
  // call below.
  for (const std::string* f : {&names.rprof_name, &names.cont_name, &names.corr_name, &names.plates_name,
                               &names.torpol_name})
    write_file(*f, "old\n");
  prepare_scalar_files(names, false);
  EXPECT_EQ(read_file(names.time_name), time_series_header(false));
  // The profile file starts with one blank line, while the continent, correlation and
  // toroidal-poloidal files start empty.
  EXPECT_EQ(read_file(names.rprof_name), "\n");
  EXPECT_EQ(read_file(names.plates_name), " #istep   #time   #Rtp_vol   #Rtp_surf   #Mob   #Plate\n");
  for (const std::string* f : {&names.cont_name, &names.corr_name, &names.torpol_name})
    EXPECT_EQ(read_file(*f), "") << *f;

  // Files of switched-off features are not touched.
  std::filesystem::remove(names.time_name);
  writable(control).cont_rafts = writable(control).plates_analyse = writable(contstuff).fourier_coeff = false;
  for (const std::string* f : {&names.cont_name, &names.corr_name, &names.torpol_name}) write_file(*f, "old\n");
  prepare_scalar_files(names, false);
  for (const std::string* f : {&names.cont_name, &names.corr_name, &names.torpol_name})
    EXPECT_EQ(read_file(*f), "old\n") << *f;
}

// A continued run keeps what it finds and creates the missing files of optional features. The time
// series and the profiles are different: the run must have written them before, so their absence
// means there is nothing to continue.
TEST_F(ScalarFiles, ContinuedRunKeepsFilesAndNeedsTimeAndProfiles) {
  writable(control).cont_rafts = true;
  writable(control).plates_analyse = true;
  writable(contstuff).fourier_coeff = true;
  writable(contstuff).ncont = 1;
  write_file(names.time_name, "t\n");
  write_file(names.rprof_name, "r\n");
  write_file(names.plates_name, "p\n");
  // No restart frame is given, so nothing is cut and even contents without step numbers stay as
  // they are.
  prepare_scalar_files(names, true);
  EXPECT_EQ(read_file(names.time_name), "t\n");
  EXPECT_EQ(read_file(names.rprof_name), "r\n");
  EXPECT_EQ(read_file(names.plates_name), "p\n");
  // Missing ones are created empty.
  for (const std::string* f : {&names.torpol_name, &names.corr_name, &names.cont_name}) {
    EXPECT_TRUE(std::filesystem::exists(*f)) << *f;
    EXPECT_EQ(read_file(*f), "") << *f;
  }
  std::filesystem::remove(names.rprof_name);
  // The other files all exist by now, so the missing profile file is what ends the run.
  EXPECT_EXIT(prepare_scalar_files(names, true), ::testing::ExitedWithCode(1), "");
}

// Every file a run appends to, with the rows of steps 0 to 7 and of frames
// 0, 1 and 2 (steps 0, 3, 6): a run continued from frame 1 (step 3) keeps
// the rows up to step 3 and frame 1, and says what it dropped, one line a
// file.
TEST_F(ScalarFiles, ContinuedRunCutsItsFilesBackToTheRestartFrame) {
  writable(control).cont_rafts = true;
  writable(control).plates_analyse = true;
  writable(contstuff).fourier_coeff = true;
  writable(contstuff).ncont = 1;
  writable(io).morbprof_write = true;
  // The basalt file is not among the names. Its path comes from this stem, which therefore has to
  // match the one used in SetUp.
  writable(io).output_file_stem = dir.file("run");
  const std::string basalt = dir.file("run_BasaltDepthTime.dat");
  // Rows 0 to n - 1, each starting with its step number. The expected file after the cut is the
  // same call with 4 in place of 8.
  auto rows = [](const std::string& head, int n, const std::string& row) {
    std::string t = head;
    for (int i = 0; i < n; ++i) t += std::to_string(i) + row;
    return t;
  };
  // One block per frame, made of a heading and two layer lines. The step stands in the heading
  // alone, so a block has to be dropped as a whole.
  auto blocks = [](const std::string& head) {
    std::string t = head;
    for (int step : {0, 3, 6}) t += frame_block_header(step, step / 10.0) + "  1.0\n  2.0\n";
    return t;
  };
  // One row per frame, starting with step * f: a factor of 3 gives the steps 0, 3, 6, and a factor
  // of 1 the frame numbers 0, 1, 2.
  auto frames = [](const std::string& head, int step) {
    std::string t = head;
    for (int f = 0; f <= 2; ++f) t += std::to_string(step * f) + " 0.5\n";
    return t;
  };
  const std::string header = time_series_header(false), plates = " #istep   #time\n";
  write_file(names.time_name, rows(header, 8, "  1.0E+00\n"));
  write_file(names.rprof_name, blocks("\n"));
  write_file(names.corr_name, blocks(""));
  write_file(names.cont_name, rows("", 8, " 0.5\n"));
  write_file(names.plates_name, frames(plates, 3));
  // These lines carry no step or frame number, so the cut has to count them: frames 0 and 1 keep
  // two lines. This relies on one line being written per frame.
  write_file(names.torpol_name, "a\nb\nc\n");
  write_file(basalt, frames("", 1));
  ::testing::internal::CaptureStdout();
  // Step 3, frame 1. Files with steps are cut after 3, files with frame numbers after 1.
  prepare_scalar_files(names, true, restart_frame{3, 1});
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file(names.time_name), rows(header, 4, "  1.0E+00\n"));
  const std::string two_blocks = frame_block_header(0, 0) + "  1.0\n  2.0\n" + frame_block_header(3, 0.3) + "  1.0\n  2.0\n";
  EXPECT_EQ(read_file(names.rprof_name), "\n" + two_blocks);
  EXPECT_EQ(read_file(names.corr_name), two_blocks);
  EXPECT_EQ(read_file(names.cont_name), rows("", 4, " 0.5\n"));
  EXPECT_EQ(read_file(names.plates_name), plates + "0 0.5\n3 0.5\n");
  EXPECT_EQ(read_file(names.torpol_name), "a\nb\n");
  EXPECT_EQ(read_file(basalt), "0 0.5\n1 0.5\n");
  const auto l = lines_of(said);
  // One line for each of the seven files written above, beginning with the time series and the
  // profiles.
  ASSERT_EQ(l.size(), 7u) << said;
  EXPECT_EQ(l[0], " " + names.time_name + ": dropped 4 rows after restart frame 1 (step 3): steps 4 to 7");
  EXPECT_EQ(l[1], " " + names.rprof_name + ": dropped 1 block after restart frame 1 (step 3): step 6");

  // Continued again from the same frame: nothing more to drop, nothing said.
  ::testing::internal::CaptureStdout();
  prepare_scalar_files(names, true, restart_frame{3, 1});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(read_file(names.time_name), rows(header, 4, "  1.0E+00\n"));
}

TEST_F(ScalarFiles, FreshRunWithExistingTimeSeries) {
  write_file(names.time_name, "old\n");
  // EXPECT_EXIT runs the call in a child process, so the test goes on afterwards and can try again
  // with overwriting allowed.
  EXPECT_EXIT(prepare_scalar_files(names, false), ::testing::ExitedWithCode(1), "");
  writable(io).overwrite_old_files = true;
  prepare_scalar_files(names, false);
  EXPECT_EQ(read_file(names.time_name), time_series_header(false));
}

TEST_F(ScalarFiles, CorrelationNeedsContinents) {
  writable(contstuff).fourier_coeff = true;
  // The correlation compares temperature with continents, so the run ends when it is switched on
  // and there are none.
  writable(contstuff).ncont = 0;
  ::testing::internal::CaptureStdout();
  EXPECT_EXIT(prepare_scalar_files(names, false), ::testing::ExitedWithCode(1), "");
  ::testing::internal::GetCapturedStdout();
}

TEST_F(ScalarFiles, PlatesFiles) {
  write_file(names.plates_name, "old\n");
  write_file(names.torpol_name, "old\n");
  // The last argument tells a continued run, which keeps both files; with false they are started
  // afresh.
  start_plates_files(names.plates_name, names.torpol_name, true);
  EXPECT_EQ(read_file(names.plates_name), "old\n");
  EXPECT_EQ(read_file(names.torpol_name), "old\n");
  start_plates_files(names.plates_name, names.torpol_name, false);
  EXPECT_EQ(read_file(names.plates_name), " #istep   #time   #Rtp_vol   #Rtp_surf   #Mob   #Plate\n");
  EXPECT_EQ(read_file(names.torpol_name), "");

  plate_analysis pa;
  pa.rtp[0] = 0.5;
  pa.rtp[1] = 0.25;
  pa.f80 = 0.125;
  pa.vprms = 2;
  pa.vtrms = 1;
  writable(grid).nztot = 2;
  writable(grid).zg.allocate(Range{0, 1}, Range{-1, 2});
  writable(grid).zg(1, 0) = 0.25;
  writable(grid).zg(1, 1) = 0.75;
  allocate_plate_analysis(pa, 2);
  // The toroidal part is half the poloidal one in each component and level, so the ratio of their
  // rms values is 0.5 whatever the number of components.
  for (int iz = 0; iz <= 1; ++iz)
    for (int j = 1; j <= 3; ++j) {
      pa.vpprof(j, iz) = 2 * j;
      pa.vtprof(j, iz) = j;
    }
  ::testing::internal::CaptureStdout();
  report_plate_analysis(pa, 12, 3.0, 4.0, 1.0, names.plates_name);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), plates_console_block(pa, 4.0, 1.0));
  // The report stores the mobility in pa: surface over volume rms velocity, 1.0 / 4.0.
  EXPECT_DOUBLE_EQ(pa.mobility, 0.25);
  EXPECT_EQ(lines_of(read_file(names.plates_name))[1], "    12  3.00E+00  5.00E-01  2.50E-01  2.50E-01  1.25E-01");
  writable(control).quiet = true;  // quiet: no row
  report_plate_analysis(pa, 13, 3.0, 4.0, 1.0, names.plates_name);
  // The heading and the row of step 12; step 13 left nothing.
  EXPECT_EQ(lines_of(read_file(names.plates_name)).size(), 2u);

  const std::string block = plates_console_block(pa, 4.0, 1.0);
  EXPECT_NE(block.find("  Vol-avg Vrms: total = 4.00E+00; P = 2.00E+00; T = 1.00E+00; T/P = 5.00E-01\n"),
            std::string::npos);
  EXPECT_NE(block.find("  Mobility (=Vrms_surf/Vrms_vol) = 0.2500\n"), std::string::npos);
  // In a compressible run the block goes without the line of volume-averaged velocities.
  writable(control).compressible = true;
  EXPECT_EQ(plates_console_block(pa, 4.0, 1.0).find("Vrms:"), std::string::npos);

  append_torpol_line(names.torpol_name, pa);
  const std::string t = read_file(names.torpol_name);
  // Two levels of 8 columns of 12 characters, and a single newline: all levels of a frame share
  // one line.
  EXPECT_EQ(t.size(), 96u * 2 + 1);
  EXPECT_EQ(t.substr(0, 36), "  2.5000E-01  2.0000E+00  4.0000E+00");
  EXPECT_EQ(t.substr(84, 12), "  5.0000E-01");  // toroidal over poloidal rms
}

TEST_F(ScalarFiles, CorrelationBlocks) {
  // The 9 at harmonic 0 marks a value that must not appear, as the rows begin with harmonic 1.
  const double c_[] = {9, 1, 2}, at_[] = {9, 3, 4}, bt_[] = {9, 5, 6}, ac_[] = {9, 7, 8}, bc_[] = {9, -1, -2};
  // Harmonics 0 .. 2.
  auto h = [](const double* a) { return FView<const double, 1>(a, Range{0, 2}); };
  const auto c = h(c_), at = h(at_), bt = h(bt_), ac = h(ac_), bc = h(bc_);
  // With no harmonics the heading is still written.
  EXPECT_EQ(correlation_block(5, 2.5, 0, c, at, bt, ac, bc),
            "*******************step:      5 ; time =   2.5000E+00\n");
  const auto l = lines_of(correlation_block(5, 2.5, 2, c, at, bt, ac, bc));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "  1.0000E+00  3.0000E+00  5.0000E+00  7.0000E+00 -1.0000E+00");
  // The coefficients of a band without levels (NaN) are written as absent.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cn_[] = {9, nan, nan}, acn_[] = {9, nan, nan};
  // "absent" fills the same 12 characters as a number, so the columns stay aligned. The
  // temperature coefficients are known and are written as usual.
  EXPECT_EQ(lines_of(correlation_block(5, 2.5, 1, h(cn_), at, bt, h(acn_), h(acn_)))[1],
            "      absent  3.0000E+00  5.0000E+00      absent      absent");
  write_file(names.corr_name, "");
  // append_correlation_block takes no count of harmonics; it comes from this setting. Two blocks
  // of a heading and two rows make the 6 lines below.
  writable(contstuff).n_harmonics = 2;
  append_correlation_block(names.corr_name, 5, 2.5, c, at, bt, ac, bc);
  append_correlation_block(names.corr_name, 6, 3.5, c, at, bt, ac, bc);
  EXPECT_EQ(lines_of(read_file(names.corr_name)).size(), 6u);
  // Harmonic 3 would lie outside the coefficients 0 to 2, so the run ends and no row is read past
  // them. The backslashes are there because the message is matched as a regular expression.
  EXPECT_ENDS_RUN(correlation_block(5, 2.5, 3, c, at, bt, ac, bc),
                  "ERROR in correlation_block: coefficients \\(0:2\\) for 3 harmonics");
}

TEST_F(ScalarFiles, ContinentRow) {
  RaftState rafts;
  rafts.ncont = 2;
  rafts.cont_v(1, 1) = 1;
  rafts.cont_v(2, 1) = 2;
  rafts.cont_xy(1, 1) = 3;
  rafts.cont_xy(2, 1) = 4;
  rafts.cont_xy(2, 2) = 8;
  const auto v = drvtest::numbers_of(cont_row(0.5, rafts));
  // The time comes first, then for each continent its two velocities and its two coordinates.
  // Continent 2 has only its second coordinate set, so its group is 0, 0, 0, 8.
  EXPECT_EQ(v, (std::vector<double>{0.5, 1, 2, 3, 4, 0, 0, 0, 8}));
}

TEST_F(ScalarFiles, StratifiedCoreRoundTrip) {
  writable(refstat).core_nsmax = 3;
  CoreState core;
  core.r_ic = 3.48e6;
  core.c_core.allocate(Range{1, 3});
  core.c_core(1) = 0.5;
  core.c_core(2) = -2e-120;
  core.c_core(3) = 7;
  core.s_core = 1.25;
  core.tc_core = 4000;
  core.ts_core = 3.5e150;
  const std::string text = stratified_text(core);
  // Exponents of three digits drop the letter E to keep the column width: 3.5e150 becomes
  // 3.5000000+150. The reader has to accept this form, which the round trip below checks.
  EXPECT_EQ(text,
            "  3.4800000E+06  1.2500000E+00  4.0000000E+03  3.5000000+150\n"
            "  5.0000000E-01\n"
            " -2.0000000-120\n"
            "  7.0000000E+00\n");
  CoreState earlier;
  earlier.r_ic = 1.0;
  write_stratified(names.stratified_name, earlier);
  write_stratified(names.stratified_name, core);  // only the latest state is kept
  EXPECT_EQ(read_file(names.stratified_name), text);

  drvtest::reset_records();
  // The reset cleared the number of coefficients, and the reader needs it again to fill c_core,
  // which is not allocated here.
  writable(refstat).core_nsmax = 3;
  CoreState back;
  read_stratified(names.stratified_name, back);
  EXPECT_DOUBLE_EQ(back.r_ic, 3.48e6);
  EXPECT_DOUBLE_EQ(back.ts_core, 3.5e150);
  EXPECT_DOUBLE_EQ(back.c_core(2), -2e-120);
  EXPECT_DOUBLE_EQ(back.c_core(3), 7);

  // Values may spread over several lines.
  write_file(names.stratified_name, "1 2\n3 4 99\n5, 6\n7\n");
  // The first four numbers form one record and the coefficients the next, which starts on a new
  // line. A comma separates values as a blank does.
  read_stratified(names.stratified_name, back);
  EXPECT_DOUBLE_EQ(back.ts_core, 4);
  EXPECT_DOUBLE_EQ(back.c_core(1), 5);  // the 99 is the rest of a record already read
  EXPECT_DOUBLE_EQ(back.c_core(3), 7);

  // The first record is complete, but one coefficient is there where three are needed.
  write_file(names.stratified_name, "1 2 3 4\n5\n");  // too short
  EXPECT_EXIT(read_stratified(names.stratified_name, back), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(read_stratified(dir.file("none.dat"), back), ::testing::ExitedWithCode(1), "");
  // Trying to read must not leave an empty file behind. The call ran in a child process, but the
  // directory is shared, so the check holds.
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.dat")));
}

}  // namespace
}  // namespace orv
