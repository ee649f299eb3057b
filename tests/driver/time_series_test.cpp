/*
 * Checks the time-series file, from the text of its header and rows to the calls that start it,
 * extend it and end the run on a file fault. A row is the step in 8 characters followed by
 * 15-character numbers, with more columns when the atmosphere or a stratified core is switched on.
 * record_step joins the parts: it takes the diagnostics, appends the row and prints a report,
 * depending on the settings and the process. The file must exist before a row is appended, so the
 * tests create it first.
 */
#include "driver/time_series.hpp"

#include <gtest/gtest.h>

#include "driver/diagnostics.hpp"
#include "driver_test_grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using drvtest::read_file;

class TimeSeries : public ::testing::Test {
 protected:
  // The divisors 2, 4 and 8 differ, so a column divided by the wrong one shows up, and the
  // quotients are exact. The diagnostics are allocated before a test writes entries such as
  // d.fmean(1).
  void SetUp() override {
    drvtest::reset_records();
    allocate_step_diagnostics(d);
    d.surf_area = 2;
    d.etamean = 4;
    writable(grid).gvolume = 8;
  }
  // GoogleTest builds a new fixture object for each test, so these members carry nothing over; the
  // global records would, hence the reset in SetUp.
  step_diagnostics d;
  time_row_state x;
  drvtest::ScratchDir dir;
};

// Field i (1-based, after the step) of a row.
std::string field(const std::string& row, int i) { return row.substr(8 + 15 * (i - 1), 15); }

TEST_F(TimeSeries, HeaderTextAndLength) {
  const std::string h = time_series_header(false);
  EXPECT_EQ(h,
            "istep  time  F_top  F_bot   Tmin  Tmean Tmax  Vmin  Vrms Vmax  eta_min  eta_mean  eta_max   ra_eff "
            "Nu_top  Nu_bot   C_min  C_mean  C_max F_mean  F_max  erupt_rate  erupta erupt_heatflux entrainment "
            "Cmass_error H_int r_innercore Tsurf  Tcmb \n");
  EXPECT_EQ(h.size(), 241u);
  const std::string ha = time_series_header(true);
  EXPECT_EQ(ha.size(), 241u + 132u);
  // Position 240 held the newline of the short header. The atmosphere columns start there, and the
  // newline moves to the end.
  EXPECT_EQ(ha.substr(240),
            " erupta_total  outgassed_water  Psurf  weathering  mH2O_total  mH2O_mantle  mH2O_crust  dmH2O "
            " outgassed_carbon  outgassed_nitrogen \n");
}

TEST_F(TimeSeries, RowFieldsAndNumberForms) {
  d.ftop = -1.5;
  // A three-digit exponent drops the letter E, which keeps the field 15 characters wide and the
  // later columns in place.
  d.fbot = 1e100;
  d.tmean = 0.123456789;
  writable(refstat).ra0 = 1e7;
  d.fmean(1) = 0.25;
  x.melt.erupt_rate = 3;
  x.melt.erupta_total = 4;
  x.melt.erupt_heatflux = 5;
  d.rh_gsum = 7;
  x.r_ic = 11;
  x.topt_val = 0.1;
  x.bott_val = 1.3;
  const std::string row = time_series_row(12, 0.0, d, x);
  // The step lies outside the numbered fields, so field 1 is the time and field n is the header's
  // column n + 1.
  EXPECT_EQ(row.substr(0, 8), "      12");
  EXPECT_EQ(field(row, 1), "  0.0000000E+00");
  EXPECT_EQ(field(row, 2), " -1.5000000E+00");
  EXPECT_EQ(field(row, 3), "  1.0000000+100");
  EXPECT_EQ(field(row, 5), "  1.2345679E-01");
  // 1e7 / 4 = 2.5e6. Below, 3 / 2 = 1.5 uses the surface area and 4 / 8 = 0.5 the volume.
  EXPECT_EQ(field(row, 13), "  2.5000000E+06");  // ra_eff = ra0 / eta_mean
  EXPECT_EQ(field(row, 19), "  2.5000000E-01");  // F_mean: the total-melt entry
  EXPECT_EQ(field(row, 21), "  1.5000000E+00");  // erupt_rate / surface area
  EXPECT_EQ(field(row, 22), "  5.0000000E-01");  // erupta / volume
  EXPECT_EQ(field(row, 23), "  5.0000000E+00");  // erupt_heatflux
  EXPECT_EQ(field(row, 26), "  7.0000000E+00");
  EXPECT_EQ(field(row, 27), "  1.1000000E+01");
  EXPECT_EQ(field(row, 29), "  1.3000000E+00");
  // 8 + 15 * 29 + 1 = 444 characters, the last one being the newline.
  EXPECT_EQ(row.size(), 8u + 15u * 29u + 1u);
  EXPECT_EQ(row.back(), '\n');
}

TEST_F(TimeSeries, ColumnCountsWithAtmosphereAndStratifiedCore) {
  struct Case {
    bool atmosphere, stratified;
    std::size_t values;
  };
  // The atmosphere adds 10 values and the stratified core 3, independently of each other, so both
  // together give 29 + 13 = 42.
  for (const Case c : {Case{false, false, 29}, Case{true, false, 39}, Case{false, true, 32}, Case{true, true, 42}}) {
    writable(control).atmosphere = c.atmosphere;
    writable(refstat).core_stratified = c.stratified;
    x.ts_core = 9.5;
    x.psurf = 2.5;
    x.melt.erupta_total = 4;
    const std::string row = time_series_row(1, 1.0, d, x);
    EXPECT_EQ(row.size(), 8 + 15 * c.values + 1) << c.atmosphere << c.stratified;
    if (c.atmosphere) {
      EXPECT_EQ(field(row, 30), "  4.0000000E+00");  // erupta_total, not divided by the volume
      EXPECT_EQ(field(row, 32), "  2.5000000E+00");
    }
    if (c.stratified) {
      // ts_core closes the row with or without the atmosphere columns, as field 42 or field 32.
      EXPECT_EQ(field(row, static_cast<int>(c.values)), "  9.5000000E+00");
    }
  }
}

TEST_F(TimeSeries, FreshRunCreatesHeaderContinuedRunKeepsFile) {
  const std::string name = dir.file("run_time.dat");
  // The two flags are "continued" and "overwrite". This call needs neither, because the scratch
  // directory does not hold the file yet.
  start_time_series(name, false, false);
  EXPECT_EQ(read_file(name), time_series_header(false));
  append_time_row(name, "row\n");
  start_time_series(name, true, false);  // continued: kept as it is
  EXPECT_EQ(read_file(name), time_series_header(false) + "row\n");
  start_time_series(name, false, true);  // overwrite_old_files: started anew
  EXPECT_EQ(read_file(name), time_series_header(false));
}

TEST_F(TimeSeries, FileFaultsEndTheRun) {
  const std::string name = dir.file("run_time.dat");
  drvtest::write_file(name, "old\n");
  // EXPECT_EXIT runs the call in a child process, so the test goes on after the exit. The file on
  // disk is shared, which lets the next line check that the old contents survived.
  EXPECT_EXIT(start_time_series(name, false, false), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file(name), "old\n");
  // A continued run expects its file to be there and does not start a new one; appending a row
  // follows the same rule.
  EXPECT_EXIT(start_time_series(dir.file("missing_time.dat"), true, false), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(append_time_row(dir.file("missing_time.dat"), "row\n"), ::testing::ExitedWithCode(1), "");
}

TEST_F(TimeSeries, RecordStepSkipsFirstPassOfContinuedRun) {
  const std::string tname = dir.file("c_time.dat"), cname = dir.file("c_cont.dat");
  drvtest::write_file(tname, "");
  drvtest::write_file(cname, "");
  writable(control).quiet = true;
  writable(control).cont_rafts = true;
  RaftState rafts;
  rafts.ncont = 1;
  writable(init).continue_run = true;
  // The step equals the starting step 7 of a continued run, whose row belongs to the earlier part
  // of the run; writing it again would repeat it.
  record_step(d, 7, 7, 1.0, true, 0, x, tname, cname, rafts);
  EXPECT_EQ(read_file(tname), "");
  EXPECT_EQ(read_file(cname), "");
  ::testing::internal::CaptureStdout();
  record_step(d, 8, 7, 2.0, false, 0, x, tname, cname, rafts);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // quiet: no report, but the rows
  EXPECT_EQ(drvtest::lines_of(read_file(tname)).size(), 1u);
  EXPECT_EQ(read_file(tname).substr(0, 8), "       8");
  // One raft gives five numbers in the second file, written in the same call as the time row.
  EXPECT_EQ(drvtest::numbers_of(read_file(cname)).size(), 5u);
}

TEST_F(TimeSeries, RecordStepOnFreshRunWritesStepZeroAndReport) {
  const std::string tname = dir.file("f_time.dat");
  drvtest::write_file(tname, "");
  ::testing::internal::CaptureStdout();
  // Here too the step equals the starting step, but continue_run is not set, so the row for step 0
  // is written.
  record_step(d, 0, 0, 0.0, true, 0, x, tname, "", RaftState{});
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("     Top flux and Nu = "), std::string::npos);
  EXPECT_EQ(read_file(tname).substr(0, 23), "       0  0.0000000E+00");
  // SetUp stored 2 here; record_step replaces it with the grid's own surface area.
  EXPECT_DOUBLE_EQ(d.surf_area, grid.garea);
}

TEST_F(TimeSeries, RecordStepDoesNothingOffProcessZero) {
  const std::string tname = dir.file("n_time.dat");
  drvtest::write_file(tname, "");
  writable(control).me0 = false;
  // Step 3 is past the starting step and the run is not continued, so me0 alone keeps the file
  // empty.
  record_step(d, 3, 0, 0.0, false, 0, x, tname, "", RaftState{});
  EXPECT_EQ(read_file(tname), "");
}

}  // namespace
}  // namespace orv
