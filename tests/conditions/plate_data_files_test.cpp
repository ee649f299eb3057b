// Plate data files: the age step and file name, the surface-velocity and
// plate-identity readers (record order, read only when the step changes),
// the fault finder, the plate-identity temperature grid, and the refusal of
// faulty files with their name and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "conditions/plate_data_files.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using testsupport::literal;

// Gives each test a 3 by 2 by 4 cartesian grid and a scratch directory as working directory. The
// file stems are bare names, so the readers look for exactly the files the test has written there.
class PlateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gridtest::reset();
    writable(grid).shape = "cartesian";
    writable(grid).nxtot = 3;
    writable(grid).nytot = 2;
    writable(grid).nztot = 4;
    writable(grid).aspect_ratio(1) = 1.5;
    writable(grid).aspect_ratio(2) = 1.0;
    gridtest::build();
    writable(control).dimensional_units = true;
    writable(control).me0 = true;
    writable(refstat).seconds_in_year = 3.15576e7;
    // Ages count down from 10 Myr as model time runs: time 0 asks for the files of step 10, and 2
    // Myr for those of step 8.
    writable(bcs).vbc_file_start_myr = 10;
    writable(bcs).vbc_file_interval_myr = 1;
    writable(bcs).vbc_file_stem = "vel_";
    writable(bcs).plateid_file_stem = "pid_";
    // Saved before the move so that TearDown can leave the scratch directory before dir_ is
    // destroyed.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path);
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  // Header and (nxtot+2)(nytot+2) records, record k holding f(k).
  static std::string grid_file(const std::function<std::string(int)>& f) {
    std::ostringstream s;
    s << grid.nxtot << " " << grid.nytot << "\n";
    for (int k = 0; k < (grid.nxtot + 2) * (grid.nytot + 2); ++k) s << f(k) << "\n";
    return s.str();
  }
  double myr(double m) const { return m * 1e6 * refstat.seconds_in_year; }
  ::testsupport::ScratchDir dir_;
  std::filesystem::path old_;
};

TEST_F(PlateFiles, AgeStepAndName) {
  // Age 7.4 Myr with an interval of 2.5: int(7.4/2.5) * 2 = 4.
  writable(bcs).vbc_file_interval_myr = 2.5;
  EXPECT_EQ(plate_age_step(myr(10 - 7.4)), 4);
  // Trailing blanks of the stem are dropped and the step is padded with zeros to five digits.
  EXPECT_EQ(plate_file_name("vel_   ", 120), "vel_00120.txt");
}

TEST_F(PlateFiles, VelocityFileOrderAndRereading) {
  WallValues w;
  // The index ranges run from -1 to nxtot and nytot, so there is one entry for each file record;
  // the third index picks the velocity component.
  w.vplates.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}, Range{1, 1});
  ::testsupport::write_file("vel_00009.txt", grid_file([](int k) { return std::to_string(k) + ", " + std::to_string(-k); }));
  plate_file_state st;
  testing::internal::CaptureStdout();
  // The age is 10 - 0.1 = 9.9 Myr, which truncates to step 9.
  readpannorvelocityfile_age(myr(0.1), st, w);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("     9\n Reading surface velocity file vel_00009.txt"), std::string::npos) << out;
  // y runs fastest.
  EXPECT_EQ(w.vplates(-1, -1, 1, 1), 0);
  EXPECT_EQ(w.vplates(-1, 0, 1, 1), 1);
  // Each ix takes nytot + 2 = 4 records, so (0, -1) is record 4. The second number of a record
  // goes to component 2, hence -4 there.
  EXPECT_EQ(w.vplates(0, -1, 1, 1), 4);
  EXPECT_EQ(w.vplates(0, -1, 2, 1), -4);
  // The same step later: the file is not read again.
  std::filesystem::remove("vel_00009.txt");
  testing::internal::CaptureStdout();
  // Age 9.0 is still step 9, which st remembers from the first call. A second read would end the
  // run, since the file is gone.
  readpannorvelocityfile_age(myr(1.0), st, w);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PlateFiles, FaultFinder) {
  // Columns of plate numbers 5, 5, 901, 901 from iy = -1 upward (x fastest).
  ::testsupport::write_file("pid_00010.txt", grid_file([](int k) { return k / (grid.nxtot + 2) < 2 ? "5" : "901"; }));
  plate_file_state st;
  FArray<double, 1> yf(Range{-1, grid.nxtot});
  testing::internal::CaptureStdout();
  pannorfindfault2d(yf, 0.0, st);
  testing::internal::GetCapturedStdout();
  // Rows iy = -1 and 0 hold 5, rows 1 and 2 hold 901. The fault is put midway between row 0 and
  // row 1, at half a spacing, in each column including the border ones.
  for (int ix = -1; ix <= grid.nxtot; ++ix) EXPECT_DOUBLE_EQ(yf(ix), 0.5 * grid.gl.dy);
  // A column that is 901 throughout has no fault.
  ::testsupport::write_file("pid_00008.txt", grid_file([](int) { return "901"; }));
  // Age 8 differs from the step held in st, so the new file is read.
  EXPECT_ENDS_RUN(pannorfindfault2d(yf, myr(2.0), st), literal("ERROR: subduction zone not found"));
}

TEST_F(PlateFiles, TemperatureGrid) {
  writable(init).ocean_age = 60;
  writable(init).cont_thick = 100000;
  writable(grid).domain_depth = 1;  // heights below are fractions of a metre: every cell is shallow
  // Continent in the row iy = 0 (its first column 1e-11 off 301), ocean elsewhere.
  ::testsupport::write_file("gridPID_NE.xy", grid_file([](int k) {
                            if (k == grid.nxtot + 3) return std::string("301.00000000001");
                            return std::string(k / (grid.nxtot + 2) == 1 ? "301" : "7");
                          }));
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn;
  FArray<double, 4> t(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 1});
  // Unlike the velocity file, x runs fastest here: record nxtot + 3 = 6 is ix = 0, iy = 0, the
  // cell checked first below.
  readpannortemperaturefield(t, nx, ny, nz, 1);
  const double d = grid.domain_depth - grid.gl.z(1, 0);
  const double age = 60e6 * refstat.seconds_in_year;
  // Continental profile, linear from 273 at the surface over cont_thick. That this cell gets it
  // shows that plate numbers are compared with a tolerance, not exactly.
  EXPECT_DOUBLE_EQ(t(0, 0, 0, 1), 273 + 1300 * d / 100000);
  // Ocean cells follow half-space cooling: an error function of depth over twice the diffusion
  // length, with diffusivity 1e-6 and an age of 60 Myr.
  EXPECT_DOUBLE_EQ(t(0, 1, 0, 1), 273 + 1300 * erfnr(0.5 * d / std::sqrt(1e-6 * age)));
  // A border cell stays at zero even though the file has a record for it.
  EXPECT_EQ(t(-1, -1, -1, 1), 0.0);
}

TEST_F(PlateFiles, FaultyFilesNamed) {
  plate_file_state st;
  WallValues w;
  w.vplates.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}, Range{1, 1});
  struct Bad {
    std::string text;
    std::string message;
  };
  const Bad bad[] = {
      {grid_file([](int k) { return k == 3 ? std::string("1.0") : std::string("1 2"); }),
       "vel_00010.txt, line 5: expected 2 numbers (vx vy), found 1"},
      {grid_file([](int k) { return k == 0 ? std::string("1 x2") : std::string("1 2"); }),
       "vel_00010.txt, line 2: not a list of numbers"},
      {"3 2\n1 2\n", "vel_00010.txt, line 3: end of file, expected vx vy"},
      {"4 2\n", "ERROR in ReadPannorVelocityFile: nx (theta) points is different"},
      {"3 5\n", "ERROR in ReadPannorVelocityFile: ny (phi) points is different"},
      {"3.5 2\n", "vel_00010.txt, line 1: nx and ny must be integers"},
  };
  for (const Bad& b : bad) {
    ::testsupport::write_file("vel_00010.txt", b.text);
    // Time 0 is age 10, so each faulty text is read as vel_00010.txt.
    EXPECT_ENDS_RUN(readpannorvelocityfile_age(0.0, st, w), literal(b.message)) << b.message;
  }
  std::filesystem::remove("vel_00010.txt");
  EXPECT_ENDS_RUN(readpannorvelocityfile_age(0.0, st, w), literal("ERROR in ReadPannorVelocityFile: cannot open vel_00010.txt"));
  // The velocity file is still absent here, so getting this message rather than the one above
  // shows that the units are checked before the file is opened.
  writable(control).dimensional_units = false;
  EXPECT_ENDS_RUN(readpannorvelocityfile_age(0.0, st, w),
                  literal("ERROR in ReadPannorVelocityFile: need dimensional_units=.true."));
}

}  // namespace
}  // namespace orv
