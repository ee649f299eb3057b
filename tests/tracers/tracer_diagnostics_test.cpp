// Tracer diagnostics on one process: surface-age stamps of tracers that
// arrive at, stay in or leave the top cell row, with the column mean of
// their ages; and the basalt depth record of a frame.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parallel/field_layout.hpp"
#include "support/scratch_files.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_diagnostics.hpp"
#include "tracers/tracer_store.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using tracertest::Box;

// Replaces the tracers by the given (x, y, z, type, previous height,
// surface-entry time) records of block 1, each of the ideal mass.
void set_tracers(TracerStore& ts, const std::vector<std::array<double, 6>>& recs) {
  const tracerstuff_t& t = tracerstuff;
  int n = 0;
  for (const auto& v : recs) {
    double* r = ts.record(++n, 1);
    r[0] = v[0];
    r[1] = v[1];
    r[2] = v[2];
    r[t.typepos - 1] = v[3];
    r[t.masspos - 1] = t.tracer_ideal_mass;
    if (t.prevpos > 0) r[t.prevpos - 1] = v[4];
    if (t.agepos > 0) r[t.agepos - 1] = v[5];
  }
  ts.ntrl(1) = n;
  update_ntrg(ts);
}

TEST(TracerDiagnostics, SurfaceAgesStampArrivalsAndDepartures) {
  TracerStore ts;
  tracertest::start(Box{4, 4, 8, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 64;
    writable(tracerstuff).tracers_surfage = true;
  });
  const tracerstuff_t& t = tracerstuff;
  const double top = 0.97, below = 0.5, now = 10;
  // arrives, stays (entered at 4), leaves, stays in the same column (entered at 8)
  set_tracers(ts, {{{0.1, 0.1, top, 0, below, 0}, {0.1, 0.1, top, 0, top, 4}, {0.3, 0.3, below, 0, top, 2},
                    {0.1, 0.1, top, 0, top, 8}}});
  FArray<double, 4> age(scalar_layout(grid.gl)), nmelt(scalar_layout(grid.gl));
  FArray<double, 3> ages(layer_layout(grid.gl));
  testing::internal::CaptureStdout();
  tracers_to_age(ts, true, now, age, nmelt, ages, 4, 4, 8, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ts.tra(t.agepos, 1, 1), now);
  EXPECT_EQ(ts.tra(t.agepos, 2, 1), 4);
  EXPECT_EQ(ts.tra(t.agepos, 3, 1), now + 1);
  // Column (0, 0): ages 0, 6 and 2.
  EXPECT_DOUBLE_EQ(ages(0, 0, 1), 8.0 / 3);
  EXPECT_EQ(ages(2, 2, 1), 0.0);
  std::istringstream lines(out);
  std::string line, counts, empty;
  while (std::getline(lines, line)) {
    if (line.find("#Tracers: (sur),(new),(old)") != std::string::npos) counts = line;
    if (line.find("#Empty cells at surface:") != std::string::npos) empty = line;
  }
  std::istringstream c(counts.substr(counts.find(')', counts.find("(old")) + 1));
  int sur = 0, fresh = 0, old = 0;
  c >> sur >> fresh >> old;
  EXPECT_EQ(sur, 3);
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(old, 2);
  EXPECT_NE(empty.find(" 15"), std::string::npos) << empty;
  EXPECT_NE(out.find("   (abs) Ages range: 0.000E+00- 6.000E+00 [---]"), std::string::npos) << out;
}

TEST(TracerDiagnostics, BasaltProfileRecordsFractionsPerHeight) {
  TracerStore ts;
  tracertest::start(Box{4, 4, 8, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 64;
  });
  // Pure basalt at the very top (last bin) and at height 0.3 (bin 2); a
  // type of 0.999 is not pure basalt.
  set_tracers(ts, {{{0.1, 0.1, 1.0, 1.0, 0, 0}, {0.1, 0.1, 0.3, 1.0, 0, 0}, {0.1, 0.1, 0.5, 0.999, 0, 0}}});
  const ::testsupport::ScratchDir dir;
  const std::string stem = dir.file("run");
  write_basalt_profile(ts, stem, 7, 0.25);
  write_basalt_profile(ts, stem, 8, 0.5);
  std::ifstream f(stem + "_BasaltDepthTime.dat");
  std::string first, second, third;
  ASSERT_TRUE(std::getline(f, first));
  ASSERT_TRUE(std::getline(f, second));
  EXPECT_FALSE(std::getline(f, third)) << "one line per call, appended";
  std::string want = "         7  2.500000E-01";
  for (int iz = 0; iz <= 8; ++iz) want += iz == 2 || iz == 8 ? "  5.000000E-01" : "  0.000000E+00";
  EXPECT_EQ(first, want);
  EXPECT_EQ(second.substr(0, 24), "         8  5.000000E-01");
}

}  // namespace
}  // namespace orv
