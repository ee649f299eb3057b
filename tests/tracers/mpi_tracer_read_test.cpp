// mpi-procs: 1 2 4
// Reading a tracer file back on 1, 2 and 4 processes: every tracer the
// file holds inside the running domain is kept by the process that owns it,
// also one whose single-precision position was rounded just beyond the far
// side or below the near side; a tracer outside the domain is left out
// without complaint; slots the file lacks take their defaults; a file from a
// domain of another width keeps all its tracers and scales the ideal mass.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tracers/tracer_file.hpp"
#include "parallel/message.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_store.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

int total_tracers(const TracerStore& ts) {
  int n = 0;
  for (int ib = 1; ib <= grid.nbtot; ++ib) n += ts.ntrg(ib);
  return n;
}

// Tracers of all processes whose slot k holds v exactly.
int count_with(const TracerStore& ts, int k, double v) {
  int n = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) n += ts.tra(k, i, 1) == v ? 1 : 0;
  gisum(&n, 1, grid.gl);
  return n;
}

TEST(MpiTracerRead, KeepsTracersOnTheSidesAndFillsMissingSlots) {
  const std::string dir = "mpi_tracer_read_np" + std::to_string(numnodes_global());
  std::filesystem::create_directories(dir);
  const std::string stem = dir + "/run";
  const tracertest::Box unit{};
  TracerStore ts;
  tracertest::start(unit, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1000;
  });
  ASSERT_EQ(total_tracers(ts), 729);
  const double mass = tracerstuff.tracer_ideal_mass;
  // Process 0 adds three copies of its first tracer: rounded beyond the far
  // x side, rounded below the near y side, and well outside the domain.
  if (grid.gl.me == 0) {
    ASSERT_GE(ts.ntrl(1), 1);
    ASSERT_LE(ts.ntrl(1) + 3, ts.ntrpn_max);
    const double positions[3][2] = {{1 + 5e-7, 0.5}, {0.5, -4e-7}, {1.01, 0.5}};
    for (const auto& p : positions) {
      const int i = ++ts.ntrl(1);
      for (int k = 1; k <= tracerstuff.ntracervar; ++k) ts.tra(k, i, 1) = ts.tra(k, 1, 1);
      ts.tra(1, i, 1) = p[0];
      ts.tra(2, i, 1) = p[1];
    }
  }
  update_ntrg(ts);
  testing::internal::CaptureStdout();
  write_tracers(ts, stem, 1, 3, 0.5);
  testing::internal::GetCapturedStdout();

  // The same domain, with start positions recorded (three slots more).
  tracertest::start(unit, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1000;
    writable(tracerstuff).tracers_recstartpos = true;
  });
  const tracerstuff_t& t = tracerstuff;
  testing::internal::CaptureStdout();
  const TracerFileFrame fr = read_tracers(ts, stem, 1, {1.0, 1.0});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fr.istep, 3);
  EXPECT_DOUBLE_EQ(fr.time, 0.5);
  EXPECT_EQ(total_tracers(ts), 731);
  EXPECT_EQ(count_with(ts, 1, 1.0), 1) << "far x side";
  EXPECT_EQ(count_with(ts, 2, 0.0), 1 + (grid.nytot == 1 ? 730 : 0)) << "near y side";
  EXPECT_EQ(count_with(ts, t.startpos, t.tra_default(t.startpos)), 731);
  EXPECT_FLOAT_EQ(fr.ideal_mass, mass);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1));
    EXPECT_FLOAT_EQ(r[t.masspos - 1], mass);
  }
  if (grid.gl.me == 0) { EXPECT_NE(out.find(" Tracer variable x_Start is NOT in the input file"), std::string::npos); }

  // A domain twice as wide: every tracer of the file lies inside it.
  tracertest::Box wide{};
  wide.nx = 32;
  tracertest::start(wide, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1000;
  });
  testing::internal::CaptureStdout();
  const TracerFileFrame wide_fr = read_tracers(ts, stem, 1, {2.0, 1.0});
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(total_tracers(ts), 732);
  EXPECT_FLOAT_EQ(wide_fr.ideal_mass, 2 * mass);
  gsync();
}

}  // namespace
}  // namespace orv
