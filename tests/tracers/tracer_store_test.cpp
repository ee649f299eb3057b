// The tracer store on one process: record layout by switches, lattice
// placement and typing by region, compaction, type snapping, deletion of
// empty tracers, and the position checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "state/bcs.hpp"
#include "state/phase_change.hpp"
#include "state/settings_writer.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_checks.hpp"
#include "tracers/tracer_store.hpp"
#include "tracers/tracer_types.hpp"

namespace orv {
namespace {

using tracertest::Box;

std::vector<std::string> slot_names() {
  std::vector<std::string> n;
  for (int i = 1; i <= tracerstuff.ntracervar; ++i) n.push_back(trimmed(tracerstuff.tracervarname[i - 1]));
  return n;
}

TEST(TracerStore, LayoutFollowsTheSwitches) {
  struct Case {
    std::function<void()> keys;
    std::vector<std::string> names;
    int te1pos, ntraceelements;
  };
  const std::vector<Case> cases = {
      {[] { writable(tracerstuff).imode_tra = "even"; }, {"x", "y", "z", "Type", "Mass"}, 6, 0},
      // Sm-Nd alone forces typed tracers and its three slots start the elements.
      {[] {
         writable(tracerstuff).imode_tra = "even";
         writable(tracerstuff).tracers_everywhere = false;
         writable(tracerstuff).traceelement_sm_nd = true;
       },
       {"x", "y", "z", "Type", "Mass", "147Sm", "144Nd", "143Nd"}, 6, 3},
      {[] {
         writable(tracerstuff).imode_tra = "even";
         writable(tracerstuff).tracers_recstartpos = true;
         writable(tracerstuff).tracers_surfage = true;
       },
       {"x", "y", "z", "Type", "Mass", "PrevPos", "SurfAge", "x_Start", "y_Start", "z_Start"}, 8, 0},
      {[] {
         writable(tracerstuff).imode_tra = "even";
         writable(tracerstuff).tracers_everywhere = false;
       },
       {"x", "y", "z"}, 0, 0},
  };
  for (const Case& c : cases) {
    TracerStore ts;
    tracertest::start(Box{4, 1, 4, false}, ts, c.keys);
    EXPECT_EQ(slot_names(), c.names);
    EXPECT_EQ(tracerstuff.te1pos, c.te1pos);
    EXPECT_EQ(tracerstuff.ntraceelements, c.ntraceelements);
    if (!tracerstuff.tracers_everywhere) {
      EXPECT_EQ(tracerstuff.typepos, 1);  // the deletion mark sits on x
      EXPECT_EQ(tracerstuff.masspos, 0);
    }
  }
}

TEST(TracerStore, EvenLatticeOfAUnitBoxHas729TracersTypedByTheCrust) {
  TracerStore ts;
  const std::string out = tracertest::start(Box{8, 8, 8, true}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1000;
  });
  EXPECT_NE(out.find("  Adjusting #tracers from "), std::string::npos);
  ASSERT_EQ(ts.ntrl(1), 729);
  EXPECT_EQ(ts.ntrg(1), 729);
  const tracerstuff_t& t = tracerstuff;
  // Unit box of unit reference density: the ideal mass is 1/729.
  EXPECT_NEAR(t.tracer_ideal_mass, 1.0 / 729, 1e-14);
  int basalt = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double z = ts.tra(3, i, 1), type = ts.tra(t.typepos, i, 1);
    EXPECT_EQ(type, z >= 0.9 ? 1.0 : 0.0) << z;  // d_crust 0.1: basalt at the top
    basalt += type == 1.0;
    EXPECT_EQ(ts.tra(t.masspos, i, 1), t.tracer_ideal_mass);
  }
  EXPECT_EQ(basalt, 81);  // the top layer of the 9 x 9 x 9 lattice
}

TEST(TracerStore, BackgroundTypesByRegion) {
  TracerStore ts;
  tracertest::start(Box{4, 1, 4, false}, ts, [] { writable(tracerstuff).imode_tra = "even"; });
  const int tp = tracerstuff.typepos;
  auto type_at = [&](double z) {
    const int n0 = ts.ntrl(1);
    TracerTemplate tmpl{};
    determine_type_and_add_tracer(ts, 0.5, 0.0, z, 1, tmpl);
    EXPECT_EQ(ts.ntrl(1), n0 + 1);
    return ts.tra(tp, ts.ntrl(1), 1);
  };
  // A bottom basalt layer of 0.2 with a transition of half-width 0.05.
  writable(tracerstuff).d_crust = -0.2;
  writable(tracerstuff).w_crust = 0.05;
  EXPECT_EQ(type_at(0.1), 1.0);
  EXPECT_EQ(type_at(0.3), 0.0);
  EXPECT_NEAR(type_at(0.2), 0.5, 1e-12);
  // With basalt_harzburgite every background tracer is the reference mixture.
  writable(tracerstuff).basalt_harzburgite = true;
  EXPECT_EQ(type_at(0.95), phase_change.basalt_frac_ref);
  // Air comes first: inside the air layer even a primordial point is air.
  writable(bcs).air_layer = true;
  writable(bcs).air_thickness = 0.1;
  writable(tracerstuff).primordial_layer = true;
  writable(tracerstuff).d_primordial = 1.0;
  EXPECT_EQ(type_at(0.95), 6.0);
  EXPECT_EQ(type_at(0.5), 7.0);
  writable(bcs).air_layer = false;
  writable(bcs).air_thickness = 0;
}

TEST(TracerStore, CompactionSnappingAndEmptyTracers) {
  TracerStore ts;
  tracertest::start(Box{4, 1, 4, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 10;
  });
  const tracerstuff_t& t = tracerstuff;
  const int n = ts.ntrl(1);
  ASSERT_GE(n, 6);
  for (int i = 1; i <= n; ++i) ts.tra(1, i, 1) = i;  // tag records by x
  // Holes in the middle and the last two deleted: survivors keep their
  // values, the tail is trimmed without moving anything else.
  for (int i : {2, 4, n - 1, n}) ts.tra(t.typepos, i, 1) = deleted_tracer;
  consolidate_tracers(ts);
  ASSERT_EQ(ts.ntrl(1), n - 4);
  std::vector<double> tags;
  for (int i = 1; i <= ts.ntrl(1); ++i) tags.push_back(ts.tra(1, i, 1));
  std::sort(tags.begin(), tags.end());
  std::vector<double> want;
  for (int i = 1; i <= n - 2; ++i)
    if (i != 2 && i != 4) want.push_back(i);
  EXPECT_EQ(tags, want);
  EXPECT_EQ(ts.ntrg(1), n - 4);
  // Zero mass and ultra-low mass are deleted; the ultra-low mass is zeroed.
  ts.tra(t.masspos, 1, 1) = 0.0;
  ts.tra(t.masspos, 2, 1) = t.tracer_ideal_mass * 1e-11;
  testing::internal::CaptureStdout();
  delete_0mass_tracers(ts);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("   Deleted        1 empty and        1 ultra-low mass tracers"), std::string::npos) << out;
  EXPECT_EQ(ts.ntrl(1), n - 6);
  // Every record deleted leaves an empty block.
  for (int i = 1; i <= ts.ntrl(1); ++i) ts.tra(t.typepos, i, 1) = deleted_tracer;
  consolidate_tracers(ts);
  EXPECT_EQ(ts.ntrl(1), 0);

  const std::pair<double, double> snaps[] = {{1.005, 1}, {-0.005, 0}, {1.01, 1.01}, {0.99, 0.99},
                                             {3.995, 4}, {8.995, 9},   {10.005, 10}, {5.5, 5.5}};
  for (auto [in, out2] : snaps) {
    double v = in;
    check_tratype_range(v);
    EXPECT_EQ(v, out2) << in;
  }
}

TEST(TracerStore, AFullBlockGrowsAndKeepsItsRecords) {
  // Copies, arrivals and new tracers into a full block grow the store: the
  // records held stay as they were, the new ones follow them.
  TracerStore ts;
  tracertest::start(Box{4, 1, 4, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 10;
  });
  const tracerstuff_t& t = tracerstuff;
  const int nv = t.ntracervar, n = ts.ntrl(1);
  ASSERT_GE(n, 2);
  allocate_tracer_store(ts, n);  // exactly full
  ts.ntrl(1) = n;
  for (int i = 1; i <= n; ++i) {
    double* r = ts.record(i, 1);
    for (int s = 0; s < nv; ++s) r[s] = 0.1;
    r[0] = 0.01 * i;
    r[t.typepos - 1] = 0.5;
    r[t.masspos - 1] = 1.0;
  }
  const std::vector<double> held(ts.record(1, 1), ts.record(1, 1) + n * nv);
  copy_tracer_0mass_newtype(ts, 1, 1, 3.0);
  EXPECT_GT(ts.ntrpn_max, n);
  EXPECT_EQ(ts.ntrl(1), n + 1);
  EXPECT_TRUE(std::equal(held.begin(), held.end(), ts.record(1, 1)));
  EXPECT_EQ(ts.tra(t.typepos, n + 1, 1), 3.0);
  EXPECT_EQ(ts.tra(t.masspos, n + 1, 1), 0.0);
  // Many more at once: the store grows to what they need.
  for (int k = 0; k < 5 * n; ++k) EXPECT_EQ(append_tracer_record(ts, held.data(), 1), 0);
  EXPECT_EQ(ts.ntrl(1), 6 * n + 1);
  EXPECT_LE(ts.ntrl(1), ts.ntrpn_max);
  EXPECT_EQ(ts.tra(1, 6 * n + 1, 1), held[0]);
  reserve_tracer_records(ts, 1, 1000);
  EXPECT_GE(ts.ntrpn_max, ts.ntrl(1) + 1000);
  EXPECT_TRUE(std::equal(held.begin(), held.end(), ts.record(1, 1)));
}

TEST(TracerStore, ChecksPullTracersBackAndCensusCountsClasses) {
  TracerStore ts;
  tracertest::start(Box{4, 1, 4, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 10;
  });
  double* r = ts.record(1, 1);
  r[0] = -1e-7;
  r[2] = 1.0000005;
  double* q = ts.record(2, 1);
  q[2] = 1.00001;
  q[0] = -1e-3;
  testing::internal::CaptureStdout();
  check_int_tracers(ts);
  check_tracers(ts);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r[0], 0.0);
  EXPECT_EQ(r[2], 1.0);
  EXPECT_EQ(q[0], 0.0);
  EXPECT_EQ(q[2], 1.0);
  EXPECT_NE(out.find("WARNING: tracer x<x0"), std::string::npos);
  EXPECT_NE(out.find("WARNING: tracer z>zmax"), std::string::npos);
  EXPECT_NE(out.find("WARNING: tracer x<0"), std::string::npos);
  EXPECT_EQ(out.find("WARNING: tracer z>D"), std::string::npos);  // just above the top: silent

  EXPECT_EQ(tracer_type_class(1.0), 0);
  EXPECT_EQ(tracer_type_class(3.0), 1);
  EXPECT_EQ(tracer_type_class(deleted_tracer), 12);
  for (double unknown : {16.5, 11.0, 12.0}) EXPECT_EQ(tracer_type_class(unknown), 13);
  testing::internal::CaptureStdout();
  const auto n = count_tracer_types(ts);
  const std::string census = testing::internal::GetCapturedStdout();
  EXPECT_EQ(n[0], ts.ntrl(1));
  EXPECT_NE(census.find("#TRACERS OF DIFFERENT TYPES:"), std::string::npos);
  EXPECT_NE(census.find("     solid hz-bs:"), std::string::npos);
}

}  // namespace
}  // namespace orv
