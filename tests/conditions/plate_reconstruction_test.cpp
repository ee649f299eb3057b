// Plate reconstructions: the plate velocity of a rotation (the equator
// under a north pole, the poles themselves), the rotation table (later row
// wins, a plate without a row is at rest), the plate of a point from a
// polygon file, the faulty files, the reconstruction clock (which age's files
// are read when, the initialisation stage, the end of the run) and the
// filled surface velocity of both Yin-Yang blocks against a rigid rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "conditions/plate_reconstruction.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using testsupport::literal;
constexpr double dtr = 0.017453292519943295;
constexpr double myr_s = 3.15576e13;  // seconds per million years of the clock

TEST(PlateVelocity, RotationAboutThePoles) {
  // 1 degree per million years about the north pole, at the equator of a
  // planet of radius 6371 km: eastward, in metres per second.
  for (const double lon : {0.0, 77.0, -120.0}) {
    const plate_velocity v = vitesse(0, lon, 1, 90, 0);
    EXPECT_NEAR(v.vx / myr_s, 3.5235546e-9, 5e-16) << lon;
    EXPECT_NEAR(v.vy, 0, 1e-9) << lon;
    EXPECT_NEAR(v.vp, v.vx, 1e-6);
    EXPECT_NEAR(v.azimutv, 90, 1e-9);
  }
  // The same speed northward at 90 degrees from an equatorial pole.
  const plate_velocity n = vitesse(0, 90, 1, 0, 0);
  EXPECT_NEAR(n.vy / myr_s, 3.5235546e-9, 5e-16);
  EXPECT_NEAR(n.vx, 0, 1e-9);
  // At the pole of rotation the point is at rest; at a geographic pole the
  // components are finite (the limit along the point's meridian).
  const plate_velocity p = vitesse(30, 40, 2, 30, 40);
  EXPECT_EQ(p.vp, 0);
  EXPECT_NEAR(p.vx, 0, 1e-9);
  EXPECT_NEAR(p.vy, 0, 1e-9);
  const plate_velocity g = vitesse(90, 0, 1, 0, 0);
  EXPECT_TRUE(std::isfinite(g.vx) && std::isfinite(g.vy) && std::isfinite(g.azimutv));
  EXPECT_NEAR(std::hypot(g.vx, g.vy), dtr * 6371000, 1e-6);
}

TEST(PlateVelocity, RotationTableRows) {
  const std::vector<stage_rotation> rows{{5, 90, 0, 1}, {6, 90, 0, 3}, {5, 90, 0, 2}};
  EXPECT_NEAR(get_pvel(5, 0, 0, rows).vx, 2 * dtr * 6371000, 1e-6);  // the later row of plate 5
  EXPECT_NEAR(get_pvel(6, 0, 0, rows).vx, 3 * dtr * 6371000, 1e-6);
  const plate_velocity none = get_pvel(8, 0, 0, rows);
  EXPECT_EQ(none.vx, 0);
  EXPECT_EQ(none.vy, 0);
  EXPECT_EQ(get_pvel(5, 0, 0, {}).vp, 0);
}

class PlateFilesInDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path);
    std::filesystem::create_directory("PlateReconstructionData");
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  ::testsupport::ScratchDir dir_;
  std::filesystem::path old_;
};

// Polygon file lines are "lon lat".
TEST_F(PlateFilesInDir, PlateOfAPoint) {
  // Plate 11: a square 0..10 with a repeated vertex line (dropped) and X
  // outside; plate 12: a larger square holding the first; plate 13: a
  // square far away.
  ::testsupport::write_file("p.xy",
                          "1000 11\n50 -20\n99 99\n0 0\n10 0\n10 0\n10 10\n0 10\n"
                          "1000 12\n100 -40\n0 0\n-20 -20\n30 -20\n30 30\n-20 30\n"
                          "1000 13.7\n-100 40\n0 0\n-90 -5\n-80 -5\n-80 5\n-90 5\n");
  const std::vector<plate_polygon_record> polys = read_plate_polygons("p.xy");
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys[0].vlat.size(), 4u);  // the repeated line is dropped
  EXPECT_EQ(polys[2].id, 13);
  plate_finder f(polys);
  EXPECT_EQ(f.getplate(5, 5), 11);    // in both squares: the first in the file
  EXPECT_EQ(f.getplate(0, 5), 11);    // on a side of the first
  EXPECT_EQ(f.getplate(20, 20), 12);
  EXPECT_EQ(f.getplate(0, -85), 13);
  EXPECT_EQ(f.getplate(-60, 150), 13);  // in no polygon: the last id
  EXPECT_EQ(f.getplate(-20, 50), 13);   // the reference point of plate 11 is not in it
}

TEST_F(PlateFilesInDir, FaultyFilesStop) {
  struct Bad {
    const char* text;
    std::string message;
  };
  const Bad bad[] = {
      {"", "ERROR in get_platesid: p.xy, holds no polygon"},
      {"0 0\n1000 1\n", "ERROR in get_platesid: p.xy, line 1: a plate polygon file begins with a header line"},
      {"1000 1\n5 5\n0 0\n1 x\n", "p.xy, line 4: expected 2 finite numbers\nError reading data file"},
      {"1000 1\n5 5\n0 0\n7\n", "p.xy, line 4: expected 2 finite numbers\nError reading data file"},
      {"1000 1\n", "ERROR in get_platesid: p.xy, line 1: header without its reference point"},
  };
  for (const Bad& b : bad) {
    ::testsupport::write_file("p.xy", b.text);
    EXPECT_ENDS_RUN(read_plate_polygons("p.xy"), literal(b.message)) << b.text;
  }
  ::testsupport::write_file("r.csv", "1, 90, 0, 1\n2, 90, 0\n");
  EXPECT_ENDS_RUN(read_stage_rotations("r.csv"), literal("r.csv, line 2: expected 4 finite numbers\nERROR reading data file"));
  EXPECT_ENDS_RUN(read_stage_rotations("none.csv"), literal("ERROR opening file none.csv: No such file or directory"));
  // Explicit closure of a plate polygon: the closing side joins equal vertices.
  ::testsupport::write_file("p.xy", "1000 4\n50 -20\n99 99\n0 0\n10 0\n10 10\n0 0\n");
  const std::vector<plate_polygon_record> polys = read_plate_polygons("p.xy");
  plate_finder f(polys);
  EXPECT_ENDS_RUN(f.getplate(5, 5), "DefSPolyBndry error:\n vertex +1 +and +4 +equals\n plate +4");
  EXPECT_ENDS_RUN(reconstruction_age_text(999.6), literal("ERROR: reconstruction age 999.6 Ma has no three-digit file name"));
  EXPECT_EQ(reconstruction_age_text(7.5), "008");
  EXPECT_EQ(reconstruction_age_text(199.4), "199");
}

// A whole Yin-Yang grid on one process, with files of several ages whose
// single plate rotates about the north pole at a rate that names the file.
class Reconstruction : public PlateFilesInDir {
 protected:
  void SetUp() override {
    PlateFilesInDir::SetUp();
    gridtest::reset();
    writable(grid).shape = "yinyang";
    writable(grid).nxtot = 8;
    writable(grid).nytot = 24;
    writable(grid).nztot = 4;
    gridtest::build();
    writable(control).me0 = true;
    writable(control).dimensional_units = true;
    walls.vplates.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}, Range{1, grid.nbtot});
    walls.vplates.fill(0.0);
    writable(bcs).platerecon_time_origin = 200;
    writable(bcs).platerecon_time_init = 0;
    writable(bcs).platerecon_time_end = 0;
  }
  void TearDown() override { PlateFilesInDir::TearDown(); }
  static void write_age(const std::string& nnn, double rate, double pole_lat = 90, double pole_lon = 0) {
    ::testsupport::write_file("PlateReconstructionData/topology_platepolygons_" + nnn + "Ma.xy",
                            "1000 3\n50 -20\n0 0\n0 0\n10 0\n10 10\n0 10\n");
    std::ostringstream r;
    r.precision(17);
    r << "3, " << pole_lat << ", " << pole_lon << ", " << rate << "\n";
    ::testsupport::write_file("PlateReconstructionData/equivalent_stage_rotation_tab_" + nnn + "Ma.csv", r.str());
  }
  // The rotation rate that the field shows: the eastward speed of yin
  // point (0, 0) divided by that of 1 degree per million years.
  double rate_shown() const {
    const geominfo& g = grid.gl;
    const double theta = (0.5) * g.dx + grid.theta0;
    return walls.vplates(0, 0, 2, 1) * myr_s / (dtr * 6371000 * std::sin(theta));
  }
  std::string call(double myr, platesvosk_state& st) {
    testing::internal::CaptureStdout();
    get_platesid(grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, grid.gl.nbpn, myr * myr_s, st, walls);
    return testing::internal::GetCapturedStdout();
  }
  WallValues walls;  // the imposed plate velocities the reconstruction fills
};

TEST_F(Reconstruction, ClockReadsTheNearestWholeAge) {
  write_age("200", 1);
  write_age("199", 2);
  platesvosk_state st;
  std::string out = call(0, st);
  EXPECT_NEAR(rate_shown(), 1, 1e-12);
  EXPECT_NE(out.find("Next 1Ma interval - calculating new surface velocity field"), std::string::npos) << out;
  EXPECT_NE(out.find("  time = 200.00; time_old =   0.00; Delta = -200.00 Ma"), std::string::npos) << out;
  // Age 199.6 enters a new whole million years and reads the files of 200 again.
  write_age("200", 5);
  out = call(0.4, st);
  EXPECT_NEAR(rate_shown(), 5, 1e-12);
  // Age 199.3: the same whole million years, nothing is read.
  std::filesystem::remove_all("PlateReconstructionData");
  out = call(0.7, st);
  EXPECT_NE(out.find("Surface velocity has not changed - skipping get_PID & get_pVEL"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(st.time_old, 200 - 0.7);
  // Age 198.5 reads the files of 199 (halves away from zero).
  std::filesystem::create_directory("PlateReconstructionData");
  write_age("199", 2);
  call(1.5, st);
  EXPECT_NEAR(rate_shown(), 2, 1e-12);
  // The run ends, with a failing status, at the first negative age.
  EXPECT_ENDS_RUN(get_platesid(grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, grid.gl.nbpn, 200.1 * myr_s, st, walls),
                  literal("ERROR: End of the run"));
}

TEST_F(Reconstruction, InitialisationStageKeepsTheFirstField) {
  writable(bcs).platerecon_time_init = 10;
  write_age("200", 1);
  platesvosk_state st;
  std::string out = call(0, st);
  EXPECT_NE(out.find("Initialisation stage:"), std::string::npos);
  EXPECT_NE(out.find("Initialising surface velocity field"), std::string::npos);
  EXPECT_NEAR(rate_shown(), 1, 1e-12);
  EXPECT_EQ(st.time_old, 0);
  std::filesystem::remove_all("PlateReconstructionData");
  out = call(9.9, st);
  EXPECT_NE(out.find("Imposing same surface velocity field for init"), std::string::npos) << out;
  EXPECT_NE(out.find("running for="), std::string::npos) << out;
  EXPECT_NEAR(rate_shown(), 1, 1e-12);
  // A continued run's first call within the stage computes the field again.
  writable(control).try_continue = true;
  std::filesystem::create_directory("PlateReconstructionData");
  write_age("200", 4);
  platesvosk_state fresh;
  out = call(5, fresh);
  EXPECT_NE(out.find("Initialising surface velocity field for try_continue"), std::string::npos) << out;
  EXPECT_EQ(fresh.time_old, 200);
  EXPECT_NEAR(rate_shown(), 4, 1e-12);
}

TEST_F(Reconstruction, BothBlocksFollowTheRigidRotation) {
  // A pole off the axes, so that both components are exercised.
  const double qlat = 35, qlon = -70, w = 1.5;
  write_age("200", w, qlat, qlon);
  platesvosk_state st;
  call(0, st);
  const double om[3] = {std::cos(qlat * dtr) * std::cos(qlon * dtr), std::cos(qlat * dtr) * std::sin(qlon * dtr),
                        std::sin(qlat * dtr)};
  const double speed = w * dtr * 6371000;
  // Colatitude and longitude components in the block's own frame of the
  // rotation about the geographic (yin-frame) axis om.
  auto expected = [&](int ib, double theta, double phi, int comp) {
    const double r[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    double yin[3] = {r[0], r[1], r[2]};
    if (ib == 2) yin[0] = -r[0], yin[1] = r[2], yin[2] = r[1];  // yang (x, y, z) is yin (-x, z, y)
    double v[3] = {om[1] * yin[2] - om[2] * yin[1], om[2] * yin[0] - om[0] * yin[2], om[0] * yin[1] - om[1] * yin[0]};
    if (ib == 2) {
      const double t[3] = {-v[0], v[2], v[1]};
      v[0] = t[0], v[1] = t[1], v[2] = t[2];
    }
    const double eth[3] = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
    const double eph[3] = {-std::sin(phi), std::cos(phi), 0};
    const double* e = comp == 1 ? eth : eph;
    return speed * (v[0] * e[0] + v[1] * e[1] + v[2] * e[2]);
  };
  const geominfo& g = grid.gl;
  double worst = 0;
  for (int ib = 1; ib <= 2; ++ib)
    for (int ix = -1; ix <= grid.nxtot; ++ix)
      for (int iy = -1; iy <= grid.nytot; ++iy) {
        const double vth = expected(ib, ix * g.dx + grid.theta0, (iy + 0.5) * g.dy + grid.phi0, 1);
        const double vph = expected(ib, (ix + 0.5) * g.dx + grid.theta0, iy * g.dy + grid.phi0, 2);
        worst = std::max(worst, std::abs(walls.vplates(ix, iy, 1, ib) * myr_s - vth));
        worst = std::max(worst, std::abs(walls.vplates(ix, iy, 2, ib) * myr_s - vph));
      }
  EXPECT_LT(worst, 1e-6 * speed);
}

TEST_F(Reconstruction, NonDimensionalScaleAndGridChecks) {
  writable(control).dimensional_units = false;
  writable(refstat).ra0 = 1e8;
  write_age("200", 1);
  platesvosk_state st;
  testing::internal::CaptureStdout();
  get_platesid(grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, grid.gl.nbpn, 0, st, walls);
  testing::internal::GetCapturedStdout();
  const double theta = 0.5 * grid.gl.dx + grid.theta0;
  // 1 metre per million years becomes 0.09164129 when ra0 is 1e8.
  EXPECT_NEAR(walls.vplates(0, 0, 2, 1), 0.09164129 * dtr * 6371000 * std::sin(theta), 1e-9);
  writable(control).yinyang = false;
  EXPECT_ENDS_RUN(get_platesid(1, 1, 1, 1, 0, st, walls), literal("ERROR: plates_Vosk mode only works on YinYang!"));
}

}  // namespace
}  // namespace orv
