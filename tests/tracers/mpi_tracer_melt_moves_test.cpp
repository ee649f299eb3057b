// mpi-procs: 1 2 4
// Tracer moves of a melting step across processes split in z (a 4x4x8 box,
// so 2 and 4 processes split the column): intruded tracers split into a
// height range held by the process above are delivered to it, compaction
// hands tracers down again, and erupting tracers of a column are gathered
// on its top process and become crust, also below the top process's range,
// topping up light crust down to the base of the column's crust.
// Every tracer ends held by the process that owns its position, and the
// count and mass are those the moves give on every layout.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "tracer_test_run.hpp"
#include "tracers/compact_tracers.hpp"
#include "tracers/erupt_tracers.hpp"
#include "tracers/intrude_tracers.hpp"
#include "tracers/tracer_store.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

// The 4x4x8 box (width 0.5, depth 1) with an empty store.
void empty_column_box(TracerStore& ts, const std::function<void()>& keys) {
  tracertest::start(tracertest::Box{4, 4, 8, true}, ts, [&] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 2048;
    keys();
  });
  ts.ntrl.fill(0);
}

using tracertest::one_per_column;

struct Totals {
  int count = 0;
  double mass = 0;
};

// Count and mass over all processes; every tracer must be its holder's.
Totals totals(const TracerStore& ts) {
  const tracerstuff_t& t = tracerstuff;
  Totals s;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1)) << r[0] << " " << r[1] << " " << r[2];
    s.mass += r[t.masspos - 1];
  }
  s.count = ts.ntrl(1);
  gisum(&s.count, 1, grid.gl);
  grsum(&s.mass, 1, grid.gl);
  return s;
}

TEST(MpiTracerMeltMoves, IntrusionDeliversSplitTracersAndCompactionHandsThemBack) {
  TracerStore ts;
  empty_column_box(ts, [] { writable(meltstuff).intrusion = true; });
  const geominfo& g = grid.gl;
  const double m0 = tracerstuff.tracer_ideal_mass;
  const int columns = grid.nxtot * grid.nytot;
  one_per_column(ts, 0.1, 9.6, 2.5 * m0);

  FArray<double, 3> zlo(layer_layout(g)), zhi(layer_layout(g));
  FArray<double, 4> uz(scalar_layout(g));
  zlo.fill(0.6);
  zhi.fill(0.9);
  uz.fill(0.0);
  testing::internal::CaptureStdout();
  intrude_tracers(ts, zlo, zhi, uz, g.nxpn, g.nypn, g.nzpn, g.nbpn, /*draw_step=*/-1);
  const std::string out = testing::internal::GetCapturedStdout();
  if (g.me == 0) { EXPECT_NE(out.find("   Intruded     16 tracers, creating    48 new tracers"), std::string::npos) << out; }
  Totals s = totals(ts);
  EXPECT_EQ(s.count, 3 * columns);
  EXPECT_NEAR(s.mass, 2.5 * m0 * columns, 1e-12 * s.mass);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    EXPECT_NEAR(ts.tra(tracerstuff.typepos, i, 1), 2.6, 1e-12);
    EXPECT_GE(ts.tra(3, i, 1), 0.6);
    EXPECT_LT(ts.tra(3, i, 1), 0.9);
  }

  // Compaction by -0.3 brings every tracer into [0.3, 0.6).
  FArray<double, 4> zd(scalar_layout(g)), t(scalar_layout(g));
  FArray<double, 5> c(multi_layout(g, 1)), f(multi_layout(g, 1));
  zd.fill(-0.3);
  t.fill(0.0);
  c.fill(0.0);
  f.fill(0.0);
  compact_tracers(ts, zd, t, c, f, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  s = totals(ts);
  EXPECT_EQ(s.count, 3 * columns);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    EXPECT_GE(ts.tra(3, i, 1), 0.3 - 1e-12);
    EXPECT_LT(ts.tra(3, i, 1), 0.6);
  }
}

TEST(MpiTracerMeltMoves, EruptingTracersOfAColumnBecomeCrustOnTheRightProcesses) {
  TracerStore ts;
  empty_column_box(ts, [] { writable(meltstuff).eruption = true; });
  const geominfo& g = grid.gl;
  const double m0 = tracerstuff.tracer_ideal_mass;
  const int columns = grid.nxtot * grid.nytot;
  one_per_column(ts, 0.1, 4.3, 2.5 * m0);
  // The erupted layer reaches 0.7 below the surface, below the top process
  // of a split column.
  FArray<double, 3> dmin(layer_layout(g)), dmax(layer_layout(g)), dcrust(layer_layout(g));
  dmin.fill(0.0);
  dmax.fill(0.7);
  dcrust.fill(0.7);
  testing::internal::CaptureStdout();
  erupt_tracers(ts, dmin, dmax, dcrust, g.nxpn, g.nypn, g.nzpn, g.nbpn, /*draw_step=*/-1,
                ::testsupport::walls().topt_val);
  const std::string out = testing::internal::GetCapturedStdout();
  if (g.me == 0) {
    EXPECT_NE(out.find("   Erupted     16 tracers, merging with      0 existing tracers and creating    48 new"),
              std::string::npos)
        << out;
  }
  const Totals s = totals(ts);
  EXPECT_EQ(s.count, 3 * columns);
  EXPECT_NEAR(s.mass, 2.5 * m0 * columns, 1e-12 * s.mass);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    EXPECT_NEAR(ts.tra(tracerstuff.typepos, i, 1), 0.3, 1e-12);
    EXPECT_GT(ts.tra(3, i, 1), 0.3);
  }
}

TEST(MpiTracerMeltMoves, EruptedMassTopsUpLightCrustBelowTheTopProcess) {
  // Light crust (0.3 ideal masses, type 0.2) in each of the six levels from
  // the surface down to depth 0.75 of every column, and 3.6 ideal masses of
  // type 0.3 erupting into a crust 0.7 deep: the top-up walks the crust from
  // the top down, also below the top process of a split column (depth 0.5
  // on 2 and 4 processes), filling five tracers by 0.7 and the sixth by
  // 0.1, which leaves nothing for new tracers, on every layout.
  TracerStore ts;
  empty_column_box(ts, [] {
    writable(meltstuff).eruption = true;
    writable(tracerstuff).merge_erupting_tracers = true;
  });
  const geominfo& g = grid.gl;
  const double m0 = tracerstuff.tracer_ideal_mass;
  const int columns = grid.nxtot * grid.nytot;
  for (int level = 2; level <= 7; ++level) one_per_column(ts, (level + 0.5) / 8, 0.2, 0.3 * m0);
  one_per_column(ts, 0.05, 4.3, 3.6 * m0);
  FArray<double, 3> dmin(layer_layout(g)), dmax(layer_layout(g)), dcrust(layer_layout(g));
  dmin.fill(0.0);
  dmax.fill(0.05);
  dcrust.fill(0.7);
  testing::internal::CaptureStdout();
  erupt_tracers(ts, dmin, dmax, dcrust, g.nxpn, g.nypn, g.nzpn, g.nbpn, /*draw_step=*/-1,
                ::testsupport::walls().topt_val);
  const std::string out = testing::internal::GetCapturedStdout();
  if (g.me == 0) {
    EXPECT_NE(out.find("   Erupted     16 tracers, merging with     96 existing tracers and creating     0 new"),
              std::string::npos)
        << out;
  }
  const Totals s = totals(ts);
  EXPECT_EQ(s.count, 6 * columns);
  EXPECT_NEAR(s.mass, 5.4 * m0 * columns, 1e-12 * s.mass);
  const tracerstuff_t& t = tracerstuff;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    const bool deepest = r[2] < 0.35;
    EXPECT_NEAR(r[t.masspos - 1], (deepest ? 0.4 : 1.0) * m0, 1e-12 * m0) << "z " << r[2];
    EXPECT_NEAR(r[t.typepos - 1], deepest ? 0.225 : 0.27, 1e-12) << "z " << r[2];
  }
}

TEST(MpiTracerMeltMoves, GatheringIntoAFullStoreGrowsIt) {
  TracerStore ts;
  empty_column_box(ts, [] { writable(meltstuff).eruption = true; });
  const geominfo& g = grid.gl;
  one_per_column(ts, 0.1, 4.3, tracerstuff.tracer_ideal_mass);
  const int mine = ts.ntrl(1);
  // The top process of a split column holds a store one record short of
  // full (of empty records, type 0).
  if (g.top && g.nnz > 1) ts.ntrl(1) = ts.ntrpn_max - 1;
  const int before = ts.ntrl(1);
  gather_erupting_tracers(ts);
  // Every erupting tracer of the column arrived on its top process.
  int erupting = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double t = ts.tra(tracerstuff.typepos, i, 1);
    if (t >= 4 && t <= 5) ++erupting;
  }
  if (!g.top) {
    EXPECT_EQ(erupting, 0);
  }
  EXPECT_LE(ts.ntrl(1), ts.ntrpn_max);
  EXPECT_GE(ts.ntrl(1), before);
  gisum(&erupting, 1, g);
  EXPECT_EQ(erupting, grid.nxtot * grid.nytot);
  if (!g.top) {
    for (int i = 1; i <= mine; ++i) EXPECT_EQ(ts.tra(tracerstuff.typepos, i, 1), deleted_tracer);
  }
}

}  // namespace
}  // namespace orv
