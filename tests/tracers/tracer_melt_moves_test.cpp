// Tracer changes of a melting step on one process: decay of the trace
// elements and water uptake, the column interpolation of vertical fields,
// compaction, the translation of a tracer into temperature, composition and
// melt, intrusion, eruption, the merging of light tracers and the water
// budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "parallel/field_layout.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "tracer_test_run.hpp"
#include "tracers/compact_tracers.hpp"
#include "tracers/erupt_tracers.hpp"
#include "tracers/tracer_exchange.hpp"
#include "tracers/intrude_tracers.hpp"
#include "tracers/merge_tracers.hpp"
#include "tracers/trace_element_decay.hpp"
#include "tracers/tracer_diagnostics.hpp"
#include "tracers/tracer_store.hpp"
#include "tracers/velocity_interp.hpp"
#include "tracers/water_exchange.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using tracertest::Box;

// A 4x4x4 unit box whose store is emptied for hand-placed tracers.
void empty_box(TracerStore& ts, const std::function<void()>& keys = [] {}) {
  // The caller's keys run last inside the start-up, so a test can add switches or override the two
  // defaults set here. The ideal tracer mass is worked out by this start, which is why tests read
  // it only afterwards.
  tracertest::start(Box{4, 4, 4, true}, ts, [&] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 512;
    keys();
  });
  // Zeroing the counts is enough to empty the store: records are numbered 1 to ntrl, so the next
  // append takes record 1 again, while the ideal mass from the start stays in force.
  ts.ntrl.fill(0);
}

// Appends a tracer with the default slots; returns its record number.
int put(TracerStore& ts, double x, double y, double z, double type, double mass) {
  // Slots other than position, type and mass get whatever tracer_record gives them; a test that
  // depends on one sets it itself.
  const std::vector<double> r = tracertest::tracer_record(x, y, z, type, mass);
  EXPECT_EQ(append_tracer_record(ts, r.data(), 1), 0);
  // An append goes to the end of block 1, so the new count is the 1-based record number. It holds
  // only until a deletion, which may move the last record into the gap.
  return ts.ntrl(1);
}

// The store is indexed slot first, then record, then block; this helper takes the record first and
// reads block 1 only.
double slot(const TracerStore& ts, int i, int pos) { return ts.tra(pos, i, 1); }

// Checks one step by hand-computed values, then 48 more against the closed form of the explicit
// scheme.
TEST(TracerDecay, ExplicitStepsOfEveryChainAndWaterUptake) {
  TracerStore ts;
  empty_box(ts, [] {
    writable(tracerstuff).traceelement_k_ar = writable(tracerstuff).traceelement_sm_nd = true;
    writable(tracerstuff).traceelement_u_th_pb_he = writable(tracerstuff).traceelement_water = true;
    writable(tracerstuff).ingas_water = true;
    writable(tracerstuff).ingas_depth = 0.25;
  });
  tracerstuff_t& t = writable(tracerstuff);
  t.k40lambda = 0.01;
  t.sm147lambda = 0.002;
  t.u238lambda = 0.003;
  t.u235lambda = 0.02;
  t.th232lambda = 0.001;
  // Exactly at ingas_depth (taken up), just below it, deep, and an air tracer
  // (decay runs for every type).
  const int deep = put(ts, 0.5, 0.5, 0.2, 0.3, 1);
  const int at_depth = put(ts, 0.5, 0.5, 0.75, 0.3, 1);
  const int below = put(ts, 0.5, 0.5, 0.7499, 0.3, 1);
  const int air = put(ts, 0.5, 0.5, 0.9, 6, 1);
  // With parents at 1 and daughters at 0, a parent slot reads directly as the fraction left and a
  // daughter slot as the yield times the fraction decayed.
  for (int i : {deep, at_depth, below, air}) {
    for (int pos : {t.k40pos, t.sm147pos, t.u238pos, t.u235pos, t.th232pos}) ts.tra(pos, i, 1) = 1;
    for (int pos : {t.ar40pos, t.nd143pos, t.nd144pos, t.pb206pos, t.pb207pos, t.pb208pos, t.he4pos, t.h2opos})
      ts.tra(pos, i, 1) = 0;
  }
  // A step of length 1 turns 1 into 1 - 0.01 = 0.99 for the first parent, and its daughter gains
  // 0.1048 * 0.01 = 0.001048. Water is taken up at depths up to and including 0.25, so z = 0.75
  // gets it and 0.7499 does not.
  timestep_traceelements_grainsize(ts, 1.0, {}, {}, {}, {}, WallValues{});
  EXPECT_DOUBLE_EQ(slot(ts, deep, t.k40pos), 0.99);
  EXPECT_DOUBLE_EQ(slot(ts, deep, t.ar40pos), 0.001048);
  EXPECT_EQ(slot(ts, at_depth, t.h2opos), 1.0);
  EXPECT_EQ(slot(ts, below, t.h2opos), 0.0);
  EXPECT_EQ(slot(ts, air, t.h2opos), 1.0);

  const int n = 49;
  // The loop starts at 1 because one step has already been taken above; together they make n = 49.
  for (int s = 1; s < n; ++s) timestep_traceelements_grainsize(ts, 1.0, {}, {}, {}, {}, WallValues{});
  struct Chain {
    int parent, daughter;
    double lambda, yield;
  };
  const Chain chains[] = {{t.k40pos, t.ar40pos, 0.01, 0.1048},
                          {t.sm147pos, t.nd143pos, 0.002, 1},
                          {t.u238pos, t.pb206pos, 0.003, 1},
                          {t.u235pos, t.pb207pos, 0.02, 1},
                          {t.th232pos, t.pb208pos, 0.001, 1}};
  double he = 0;
  // Helium gained per decay, in the order of the chains array; the first two chains add nothing to
  // the expected sum, so the two lists must stay in step.
  const double he_per_decay[] = {0, 0, 8, 7, 6};
  int c = 0;
  for (const Chain& ch : chains) {
    // Each explicit step multiplies the parent by 1 - lambda, so the result is a power and not an
    // exponential: for lambda 0.02 it is 0.98^49 = 0.3716, whereas exp(-0.98) would be 0.3753, far
    // outside the tolerance.
    const double left = std::pow(1 - ch.lambda, n);
    for (int i : {deep, air}) {
      EXPECT_NEAR(slot(ts, i, ch.parent), left, 1e-14);
      EXPECT_NEAR(slot(ts, i, ch.daughter), ch.yield * (1 - left), 1e-14);
    }
    he += he_per_decay[c++] * (1 - left);
  }
  EXPECT_NEAR(slot(ts, deep, t.he4pos), he, 1e-13);
  // No chain feeds this slot, so it must still hold its starting zero exactly.
  EXPECT_EQ(slot(ts, deep, t.nd144pos), 0.0);
}

// Column fields with the value 2 z at their positions.
FArray<double, 4> linear_column_field(int ipos) {
  // Needs a started run, since the layout and the z positions come from the global grid. The loops
  // include the ghost layers because interpolation near a boundary reads them.
  const geominfo& g = grid.gl;
  FArray<double, 4> a(scalar_layout(g));
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn; ++j)
        for (int i = -1; i <= g.nxpn; ++i) a(i, j, k, ib) = 2 * grid.zl(ipos, k);
  // The ipos used here must be the one later given to v_i_zonly, or values and positions would not
  // belong together.
  return a;
}

// A field linear in z is reproduced by linear interpolation up to rounding, so 2 z is the expected
// value at any height and for both placements of the values.
TEST(TracerCompaction, ColumnInterpolationOnWallsAndCentres) {
  TracerStore ts;
  empty_box(ts);
  const geominfo& g = grid.gl;
  for (int ipos : {0, 1}) {
    const FArray<double, 4> a = linear_column_field(ipos);
    // Inside, on a wall, and in the upper half of the top cell (towards the
    // ghost centre when the values sit at the centres).
    for (double z : {0.3, 0.5, 0.95, 1.0}) EXPECT_NEAR(v_i_zonly(0.6, 0.1, z, a, 1, ipos, g.nxpn, g.nypn, g.nzpn), 2 * z, 1e-13);
  }
}

// Covers the shift by a uniform displacement field, the tracer types left out of it, and the
// handling of positions that leave the box at either end.
TEST(TracerCompaction, MovesEveryTracerButTransportTracers) {
  TracerStore ts;
  empty_box(ts);
  const geominfo& g = grid.gl;
  FArray<double, 4> zd(scalar_layout(g));
  zd.fill(0.05);
  // The three tracers share one position, so only their type can make them end up at different
  // heights: the solid one goes from 0.4 to 0.45, the other two keep 0.4 to the last bit.
  const int solid = put(ts, 0.3, 0.6, 0.4, 0.5, 1);
  const int erupting = put(ts, 0.3, 0.6, 0.4, 4.5, 1);
  const int intruding = put(ts, 0.3, 0.6, 0.4, 9.2, 1);
  FArray<double, 4> t(scalar_layout(g));
  t.fill(0.5);
  FArray<double, 5> c(multi_layout(g, 1)), f(multi_layout(g, 1));
  c.fill(0.0);
  f.fill(0.0);
  testing::internal::CaptureStdout();
  compact_tracers(ts, zd, t, c, f, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  // Nothing may be printed while all tracers stay inside the box; the messages belong to the
  // out-of-range cases below.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(ts.ntrl(1), 3);
  EXPECT_DOUBLE_EQ(slot(ts, solid, 3), 0.45);
  EXPECT_EQ(slot(ts, erupting, 3), 0.4);
  EXPECT_EQ(slot(ts, intruding, 3), 0.4);

  // Pushed below the bottom: set to 0 with two lines; above the top: left
  // there with four lines.
  ts.ntrl.fill(0);
  // Lands at 0.001 - 0.002 = -0.001, just under the bottom. The store was emptied, so this is
  // record 1.
  put(ts, 0.3, 0.6, 0.001, 0.5, 1);
  zd.fill(-0.002);
  testing::internal::CaptureStdout();
  compact_tracers(ts, zd, t, c, f, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(slot(ts, 1, 3), 0.0);
  EXPECT_NE(out.find("tr_zadv : z < 0"), std::string::npos);
  EXPECT_NE(out.find("zdt:"), std::string::npos);

  ts.ntrl.fill(0);
  // Lands at 0.995 + 0.015 = 1.01. Unlike at the bottom, the position is reported but not pulled
  // back.
  put(ts, 0.3, 0.6, 0.995, 0.5, 1);
  zd.fill(0.015);
  testing::internal::CaptureStdout();
  compact_tracers(ts, zd, t, c, f, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NEAR(slot(ts, 1, 3), 1.01, 1e-12);
  for (const char* line : {"tr_compact - z>domain_depth", "zdt:", " x y z = ", " ix,iy,zd(nz-1),zd(nz):"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
}

// Runs one tracer of each kind through the translation and compares the composition and melt
// entries, then checks that an intruding type ends the run.
TEST(TracerCompaction, TracerToTemperatureCompositionAndMelt) {
  TracerStore ts;
  empty_box(ts);
  // These indices are 1-based, so basalt, harzburgite and metal land in elements 0, 1 and 2 of the
  // vectors compared below.
  writable(comppars).c_basalt = 1;
  writable(comppars).c_harz = 2;
  writable(comppars).c_metal = 3;
  writable(comppars).c_air = -1;  // absent: an air tracer leaves nothing
  writable(meltstuff).m_basalt = 1;
  writable(meltstuff).m_harz = 2;
  writable(meltstuff).m_metal = 3;
  writable(meltstuff).harzburgite_melts = writable(meltstuff).metal_melts = true;
  struct Case {
    double type;
    std::vector<double> c, f;
  };
  // The fractional part of the type splits the mass: 2.25 is melt with 0.25 basalt and 0.75
  // harzburgite, 4.5 is erupting melt split in halves, and 16.4 is metal with 0.4 molten and 0.6
  // solid.
  const std::vector<Case> cases = {{0.3, {0.3, 0.7, 0}, {0, 0, 0}},
                                   {2.25, {0, 0, 0}, {0.25, 0.75, 0}},
                                   {4.5, {0, 0, 0}, {0.5, 0.5, 0}},
                                   {16.4, {0, 0, 0.6}, {0, 0, 0.4}},
                                   {6, {0, 0, 0}, {0, 0, 0}}};
  for (const Case& k : cases) {
    ts.ntrl.fill(0);
    put(ts, 0.5, 0.5, 0.5, k.type, 1);
    // The outputs start from values that no case expects, so an expected zero passes only if the
    // call really wrote it.
    double t = -1;
    std::vector<double> c(3, 9), f(3, 9);
    tracer_to_tcf(ts, 1, 1, t, c, f);
    EXPECT_EQ(t, 0.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c[i], k.c[i], 1e-14) << k.type;
      EXPECT_NEAR(f[i], k.f[i], 1e-14) << k.type;
    }
  }
  ts.ntrl.fill(0);
  // A type from the intruding range has no place in this translation and must stop the run with a
  // message.
  put(ts, 0.5, 0.5, 0.5, 9.5, 1);
  std::vector<double> c(3), f(3);
  double t = 0;
  EXPECT_ENDS_RUN(tracer_to_tcf(ts, 1, 1, t, c, f), "ERROR in tracer_to_TCf: tracer type not known");
}

// Uniform bounds of the intruded layer and a uniform lift. Build it only after the run has
// started, because the layouts are taken from the global grid.
struct IntrusionFields {
  FArray<double, 3> zlo, zhi;
  FArray<double, 4> uz;
  explicit IntrusionFields(double lo, double hi, double u)
      : zlo(layer_layout(grid.gl)), zhi(layer_layout(grid.gl)), uz(scalar_layout(grid.gl)) {
    zlo.fill(lo);
    zhi.fill(hi);
    uz.fill(u);
  }
  std::string run(TracerStore& ts) {
    const geominfo& g = grid.gl;
    testing::internal::CaptureStdout();
    intrude_tracers(ts, zlo, zhi, uz, g.nxpn, g.nypn, g.nzpn, g.nbpn, /*draw_step=*/-1);
    return testing::internal::GetCapturedStdout();
  }
};

// Intruding tracers move into the layer between zlo and zhi and turn into melt, heavy ones in
// pieces of at most one ideal mass, while the tracers already there are lifted to make room.
TEST(TracerIntrusion, MovesSplitsAndLifts) {
  TracerStore ts;
  empty_box(ts, [] { writable(meltstuff).intrusion = true; });
  const double m0 = tracerstuff.tracer_ideal_mass;
  // Intrusion between 0.55 and 0.6 in level 2 (walls 0.5, 0.75).
  IntrusionFields in(0.55, 0.6, 0.03);
  const int light = put(ts, 0.3, 0.6, 0.2, 9.4, 0.8 * m0);
  // Mass 2.2 is split into pieces of 1, 1 and 0.2. Its own record is deleted, so the number
  // returned here says nothing about it after the run.
  const int heavy = put(ts, 0.3, 0.6, 0.2, 9.7, 2.2 * m0);
  const int same_level = put(ts, 0.8, 0.1, 0.7, 0.2, m0);
  const int higher = put(ts, 0.8, 0.1, 0.9, 0.2, m0);
  const int below = put(ts, 0.8, 0.1, 0.5, 0.2, m0);
  // Without mass there is nothing to intrude: this tracer keeps its type and is not among the two
  // reported.
  const int empty = put(ts, 0.3, 0.6, 0.2, 9.1, 0);
  (void)heavy;
  const std::string out = in.run(ts);
  EXPECT_NE(out.find("   Intruded      2 tracers, creating     3 new tracers"), std::string::npos) << out;
  // The split tracer's record is gone (the last record took its place).
  ASSERT_EQ(ts.ntrl(1), 8);
  const tracerstuff_t& t = tracerstuff;
  EXPECT_EQ(slot(ts, light, 1), 0.3);
  EXPECT_EQ(slot(ts, light, 2), 0.6);
  EXPECT_GE(slot(ts, light, 3), 0.55);
  EXPECT_LT(slot(ts, light, 3), 0.6);
  // Intruding types become molten ones by subtracting 7, so 9.4 gives 2.4, and 9.7 gives the 2.7
  // searched for below.
  EXPECT_NEAR(slot(ts, light, t.typepos), 2.4, 1e-12);
  // In the level of the intrusion the lift is the layer's thickness, 0.7 + (0.6 - 0.55) = 0.75; in
  // the level above it is uz, 0.9 + 0.03 = 0.93. The tracer at 0.5 lies under the intrusion and
  // stays.
  EXPECT_DOUBLE_EQ(slot(ts, same_level, 3), 0.75);
  EXPECT_DOUBLE_EQ(slot(ts, higher, 3), 0.93);
  EXPECT_EQ(slot(ts, below, 3), 0.5);
  EXPECT_EQ(slot(ts, empty, t.typepos), 9.1);
  std::vector<double> split_masses;
  double mass = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    mass += slot(ts, i, t.masspos);
    // The pieces are found by their type because their record numbers depend on how the deletion
    // reorders the store. They must lie in the cell of the original tracer, x 0.25 to 0.5 and y
    // 0.5 to 0.75, within the intruded layer.
    if (std::abs(slot(ts, i, t.typepos) - 2.7) < 1e-12) {
      split_masses.push_back(slot(ts, i, t.masspos) / m0);
      EXPECT_GE(slot(ts, i, 1), 0.25);
      EXPECT_LT(slot(ts, i, 1), 0.5);
      EXPECT_GE(slot(ts, i, 2), 0.5);
      EXPECT_LT(slot(ts, i, 2), 0.75);
      EXPECT_GE(slot(ts, i, 3), 0.55);
      EXPECT_LT(slot(ts, i, 3), 0.6);
    }
  }
  ASSERT_EQ(split_masses.size(), 3u);
  std::sort(split_masses.begin(), split_masses.end());
  EXPECT_NEAR(split_masses[0], 0.2, 1e-12);
  EXPECT_NEAR(split_masses[1], 1, 1e-12);
  EXPECT_NEAR(split_masses[2], 1, 1e-12);
  // Splitting and moving neither create nor lose mass: the two intruding tracers and the three
  // resident ones of one ideal mass each add up to 6.
  EXPECT_NEAR(mass / m0, 0.8 + 2.2 + 3, 1e-12);
}

// No intruding tracer is placed: the lift comes from the fields alone and acts even when no mass
// moves. A small overshoot is put back on the surface, a larger one is only reported.
TEST(TracerIntrusion, LiftAboveTheSurface) {
  TracerStore ts;
  empty_box(ts, [] { writable(meltstuff).intrusion = true; });
  IntrusionFields in(0.3, 0.31, 0.0);
  // Lifted by uz to 1.00005 (set to the surface) and to 1.001 (reported).
  in.uz.fill(0.00105);
  put(ts, 0.3, 0.6, 0.999, 0.5, 1);
  put(ts, 0.3, 0.6, 0.99995, 0.5, 1);
  const std::string out = in.run(ts);
  EXPECT_EQ(slot(ts, 1, 3), 1.0);
  EXPECT_NEAR(slot(ts, 2, 3), 1.001, 1e-12);
  EXPECT_NE(out.find("WARNING from intrude_tracer: tracer above surface"), std::string::npos);
}

// Only the cell with more tracers than the threshold is thinned, and only until it is down to it:
// four become three by a single merge, and the other cell is untouched.
TEST(TracerMerging, LightTracersAbsorbTheirNearestNeighboursOfALikeType) {
  TracerStore ts;
  empty_box(ts);
  const tracerstuff_t& t = tracerstuff;
  const double m0 = t.tracer_ideal_mass;
  // Cell (1, 1, 1): mass 1.6 ideal masses in four tracers, in the order of
  // their positions (x first), which is the order the merge takes them in;
  // tracer 2 is the nearest to tracer 1, tracer 3 the next.
  const double c = 0.375;
  put(ts, c, c, c, 0.30, 0.4 * m0);
  put(ts, c + 0.02, c, c, 0.35, 0.4 * m0);
  put(ts, c + 0.04, c, c, 0.45, 0.4 * m0);
  put(ts, c + 0.05, c, c - 0.04, 0.32, 0.4 * m0);
  // Cell (2, 2, 2): 1.5 ideal masses in three tracers, at the threshold of 3.
  for (int k = 0; k < 3; ++k) put(ts, 0.6 + 0.01 * k, 0.6, 0.6, 0.3, 0.5 * m0);
  testing::internal::CaptureStdout();
  merge_lowmass_tracers(ts);
  const std::string out = testing::internal::GetCapturedStdout();
  // No tracer was placed without mass, so the one empty tracer counted here is the one that was
  // absorbed and then deleted.
  EXPECT_NE(out.find("   Deleted        1 empty and        0 ultra-low mass tracers"), std::string::npos) << out;
  EXPECT_NE(out.find("cells with too many solid tracers;  merged"), std::string::npos) << out;
  EXPECT_EQ(out.find("too many molten"), std::string::npos) << out;
  // Seven tracers less the absorbed one.
  ASSERT_EQ(ts.ntrl(1), 6);
  // The merged tracer keeps record 1 and moves to the mass-weighted centre.
  EXPECT_NEAR(slot(ts, 1, t.masspos) / m0, 0.8, 1e-12);
  // Equal masses give plain means: type (0.30 + 0.35) / 2 = 0.325, and x halfway between c and c +
  // 0.02.
  EXPECT_NEAR(slot(ts, 1, t.typepos), 0.325, 1e-12);
  EXPECT_NEAR(slot(ts, 1, 1), c + 0.01, 1e-12);
  std::vector<std::pair<double, double>> cell1;
  double mass = 0, mass_type = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double m = slot(ts, i, t.masspos) / m0, ty = slot(ts, i, t.typepos);
    // The first cell's tracers all have x below 0.43 and the second's start at 0.6, so this bound
    // separates them whatever their record order.
    if (slot(ts, i, 1) < 0.5) cell1.emplace_back(m, ty);
    mass += m;
    mass_type += m * ty;
  }
  std::sort(cell1.begin(), cell1.end());
  ASSERT_EQ(cell1.size(), 3u);
  EXPECT_NEAR(cell1[0].first, 0.4, 1e-12);
  EXPECT_NEAR(cell1[0].second, 0.32, 1e-12);
  EXPECT_NEAR(cell1[1].first, 0.4, 1e-12);
  EXPECT_NEAR(cell1[1].second, 0.45, 1e-12);
  EXPECT_NEAR(cell1[2].first, 0.8, 1e-12);
  EXPECT_NEAR(cell1[2].second, 0.325, 1e-12);
  // Total mass and mass-weighted type over both cells must survive the merge, which holds for
  // every slot averaged by mass.
  EXPECT_NEAR(mass, 1.6 + 1.5, 1e-12);
  EXPECT_NEAR(mass_type, 0.4 * (0.30 + 0.35 + 0.45 + 0.32) + 1.5 * 0.3, 1e-12);
}

TEST(TracerMerging, ASlotBothTracersShareStaysExact) {
  // Two molten tracers of pure basalt melt (type 3) whose masses make the
  // plain weighted mean (m1 * 3 + m2 * 3) / (m1 + m2) come out one bit
  // below 3: the merged tracer must stay pure basalt melt, or the cell
  // shows a trace of molten harzburgite that steers the next equilibration.
  TracerStore ts;
  empty_box(ts);
  const tracerstuff_t& t = tracerstuff;
  const double m0 = t.tracer_ideal_mass;
  double m1 = 0, m2 = 0;
  // Searches for the masses instead of fixing them, because whether the mean rounds below 3
  // depends on the ideal mass. Both loops end at the first pair found.
  for (int i = 1; i <= 9 && m1 == 0; ++i)
    for (int j = 1; j <= 9 && m1 == 0; ++j) {
      const double a = 0.05 * i * m0, b = 0.05 * j * m0;
      if ((a * 3.0 + b * 3.0) / (a + b) < 3.0) m1 = a, m2 = b;
    }
  // Without such a pair the test would prove nothing, so it fails here instead of passing emptily.
  ASSERT_GT(m1, 0);
  put(ts, 0.375, 0.375, 0.375, 3.0, m1);
  put(ts, 0.38, 0.375, 0.375, 3.0, m2);
  testing::internal::CaptureStdout();
  merge_lowmass_tracers(ts);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(ts.ntrl(1), 1) << out;
  // Compared exactly, since the error guarded against is a single bit and any tolerance would hide
  // it.
  EXPECT_EQ(slot(ts, 1, t.typepos), 3.0);
  EXPECT_EQ(slot(ts, 1, 2), 0.375);  // a shared coordinate too
  EXPECT_DOUBLE_EQ(slot(ts, 1, t.masspos), m1 + m2);
}

// Uniform depth range of the source region and depth of the crust. Like the intrusion fields, it
// needs the grid of a started run.
struct EruptionFields {
  FArray<double, 3> dmin, dmax, dcrust;
  EruptionFields(double lo, double hi, double crust)
      : dmin(layer_layout(grid.gl)), dmax(layer_layout(grid.gl)), dcrust(layer_layout(grid.gl)) {
    dmin.fill(lo);
    dmax.fill(hi);
    dcrust.fill(crust);
  }
  std::string run(TracerStore& ts) {
    const geominfo& g = grid.gl;
    testing::internal::CaptureStdout();
    erupt_tracers(ts, dmin, dmax, dcrust, g.nxpn, g.nypn, g.nzpn, g.nbpn, /*draw_step=*/-1,
                  ::testsupport::walls().topt_val);
    return testing::internal::GetCapturedStdout();
  }
};

TEST(TracerEruption, EruptingTracerBecomesCrustOfIdealMasses) {
  TracerStore ts;
  empty_box(ts, [] { writable(meltstuff).eruption = true; });
  const tracerstuff_t& t = tracerstuff;
  const double m0 = t.tracer_ideal_mass;
  put(ts, 0.3, 0.6, 0.2, 4.3, 2.5 * m0);
  put(ts, 0.8, 0.1, 0.2, 5.0, 0.0);  // mass 0: simply deleted
  EruptionFields e(0.0, 0.1, 0.1);
  const std::string out = e.run(ts);
  EXPECT_NE(out.find("   Erupted      2 tracers, merging with      0 existing tracers and creating     3 new "
                     "crustal tracers"),
            std::string::npos)
      << out;
  // Both erupting records are gone, the massless one having counted as erupted without creating
  // anything.
  ASSERT_EQ(ts.ntrl(1), 3);
  std::vector<double> masses;
  for (int i = 1; i <= 3; ++i) {
    masses.push_back(slot(ts, i, t.masspos) / m0);
    EXPECT_NEAR(slot(ts, i, t.typepos), 0.3, 1e-12);
    EXPECT_GE(slot(ts, i, 1), 0.25);
    EXPECT_LT(slot(ts, i, 1), 0.5);
    EXPECT_GE(slot(ts, i, 2), 0.5);
    EXPECT_LT(slot(ts, i, 2), 0.75);
    // A crust 0.1 deep in a box of height 1 covers z above 0.9; the new tracers may lie anywhere
    // in it, but in the column cell of their source.
    EXPECT_GT(slot(ts, i, 3), 0.9);
    EXPECT_LE(slot(ts, i, 3), 1.0);
  }
  std::sort(masses.begin(), masses.end());
  EXPECT_NEAR(masses[0], 0.5, 1e-12);
  EXPECT_NEAR(masses[1], 1, 1e-12);
  EXPECT_NEAR(masses[2], 1, 1e-12);
}

// With merging switched on, the erupted ideal mass first fills the light tracer from 0.4 to 1,
// using 0.6, and the remaining 0.4 becomes a new tracer.
TEST(TracerEruption, EruptedMassTopsUpLightCrustFirst) {
  TracerStore ts;
  empty_box(ts, [] {
    writable(meltstuff).eruption = true;
    writable(tracerstuff).merge_erupting_tracers = true;
  });
  const tracerstuff_t& t = tracerstuff;
  const double m0 = t.tracer_ideal_mass;
  const int at_base = put(ts, 0.3, 0.6, 0.875, 0.5, 0.4 * m0);  // exactly at depth dcrust: not topped up
  const int light = put(ts, 0.3, 0.6, 0.95, 0.5, 0.4 * m0);
  put(ts, 0.3, 0.6, 0.2, 4.3, 1.0 * m0);
  // The depth 0.125 and the height 0.875 are exact in binary, so the tracer at the base tests the
  // boundary itself and not its rounding.
  EruptionFields e(0.0, 0.1, 0.125);
  const std::string out = e.run(ts);
  EXPECT_NE(out.find("merging with      1 existing tracers and creating     1 new"), std::string::npos) << out;
  ASSERT_EQ(ts.ntrl(1), 3);
  EXPECT_EQ(slot(ts, at_base, t.masspos), 0.4 * m0);
  EXPECT_NEAR(slot(ts, light, t.masspos) / m0, 1.0, 1e-12);
  // The type is averaged by mass, 0.6 * 0.3 + 0.4 * 0.5 = 0.38, while the height of the topped-up
  // tracer does not move.
  EXPECT_NEAR(slot(ts, light, t.typepos), 0.6 * 0.3 + 0.4 * 0.5, 1e-12);
  EXPECT_EQ(slot(ts, light, 3), 0.95);
  EXPECT_NEAR(slot(ts, 3, t.masspos) / m0, 0.4, 1e-12);
  EXPECT_NEAR(slot(ts, 3, t.typepos), 0.3, 1e-12);
}

TEST(TracerEruption, ARemainderOfRoundingMakesNoTracer) {
  // The top-up takes all but 1e-15 ideal masses: a remainder of that order
  // is the rounding of the sums, present or not depending on the last bits,
  // and makes no new tracer (it would be deleted as ultra-light at once).
  TracerStore ts;
  empty_box(ts, [] {
    writable(meltstuff).eruption = true;
    writable(tracerstuff).merge_erupting_tracers = true;
  });
  const tracerstuff_t& t = tracerstuff;
  const double m0 = t.tracer_ideal_mass;
  const int light = put(ts, 0.3, 0.6, 0.95, 0.5, 0.4 * m0);
  put(ts, 0.3, 0.6, 0.2, 4.3, (0.6 + 1e-15) * m0);
  EruptionFields e(0.0, 0.1, 0.125);
  const std::string out = e.run(ts);
  EXPECT_NE(out.find("merging with      1 existing tracers and creating     0 new"), std::string::npos) << out;
  ASSERT_EQ(ts.ntrl(1), 1);
  // Filled to the ideal mass exactly, not just closely, so the tracer no longer counts as light.
  EXPECT_EQ(slot(ts, light, t.masspos), m0);
}

// Arriving water is shared among the tracers of the crust only; the mantle tracer keeps its water
// and serves as the control.
TEST(TracerWater, AbsorbedWaterGoesToTheCrust) {
  TracerStore ts;
  empty_box(ts, [] { writable(tracerstuff).traceelement_water = true; });
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  const double m0 = t.tracer_ideal_mass;
  // Basalt fills the top level: the crust is 0.25 thick.
  writable(comppars).c_basalt = 1;
  writable(meltstuff).m_basalt = -1;
  FArray<double, 5> c(multi_layout(g, 1)), f(multi_layout(g, 1));
  c.fill(0.0);
  f.fill(0.0);
  // Level 3 is the top one, from 0.75 to 1, and level 4 the ghost above it. The tracers at 0.9 and
  // 0.8 are therefore in the crust, the one at 0.3 is not.
  for (int iy = -1; iy <= g.nypn; ++iy)
    for (int ix = -1; ix <= g.nxpn; ++ix)
      for (int iz = 3; iz <= 4; ++iz) c(ix, iy, iz, 1, 1) = 1;
  const int wet = put(ts, 0.3, 0.6, 0.9, 0.5, m0);
  const int dry = put(ts, 0.3, 0.6, 0.8, 0.5, m0);
  const int mantle = put(ts, 0.3, 0.6, 0.3, 0.5, m0);
  struct Case {
    double wet, dry, mantle;                 // water before
    double wet_after, dry_after, crust_after;  // water after, water of the crust over m0
  };
  // 4 ideal masses of water arrive: in proportion to the water held, or,
  // when the crust holds none, to the mass.
  const Case cases[] = {{2, 0, 1, 6, 0, 6}, {0, 0, 1, 2, 2, 4}};
  for (const Case& k : cases) {
    ts.tra(t.h2opos, wet, 1) = k.wet;
    ts.tra(t.h2opos, dry, 1) = k.dry;
    ts.tra(t.h2opos, mantle, 1) = k.mantle;
    // The running total starts at 1 to show that the call adds to it and does not overwrite it.
    double total = 0, in_mantle = 0, crust = 0, dm = 0, dm_total = 1;
    testing::internal::CaptureStdout();
    influx_h2o(ts, c, f, 1.0, 3.0, 0.004 * m0, total, in_mantle, crust, dm, dm_total);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(dm / m0, 4, 1e-12);
    EXPECT_NEAR(dm_total, 1 + 4 * m0, 1e-12);
    EXPECT_NEAR(ts.tra(t.h2opos, wet, 1), k.wet_after, 1e-12);
    EXPECT_NEAR(ts.tra(t.h2opos, dry, 1), k.dry_after, 1e-12);
    EXPECT_EQ(ts.tra(t.h2opos, mantle, 1), k.mantle);
    EXPECT_NEAR(crust / m0, k.crust_after, 1e-12);
    EXPECT_NEAR(in_mantle / m0, 1, 1e-12);
    EXPECT_NEAR(total / m0, k.crust_after + 1, 1e-12);
    EXPECT_NE(out.find("***************************************volatiles"), std::string::npos) << out;
    EXPECT_NE(out.find("********dt = 1.000E+00 yr ; total  3.000E+00 yr"), std::string::npos) << out;
  }
}

}  // namespace
// A change in per cent divides by the earlier amount, so an element that was at zero must be
// handled separately.
TEST(TracerConservationCheck, ElementOfZeroConcentrationReportsNoNaN) {
  TracerStore ts;
  empty_box(ts, [] { writable(tracerstuff).traceelement_water = true; });
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  put(ts, 0.3, 0.6, 0.5, 0.5, t.tracer_ideal_mass);
  ts.tra(t.h2opos, 1, 1) = 0;
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  // Each call compares with the state the previous call recorded, so the order of calls and
  // changes below matters.
  auto check = [&] {
    testing::internal::CaptureStdout();
    check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
    return testing::internal::GetCapturedStdout();
  };
  check();
  // 0 before and 0 now: no change; all of it gone: -100 per cent.
  const std::string unchanged = check();
  // Raises the recorded amount to 2, so that the next call sees a loss from 2 to 0.
  ts.tra(t.h2opos, 1, 1) = 2;
  check();
  ts.tra(t.h2opos, 1, 1) = 0;
  const std::string gone = check();
  for (const std::string& out : {unchanged, gone}) {
    EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
    EXPECT_NE(out.find("trael conc."), std::string::npos) << out;
  }
  EXPECT_NE(gone.find("-100."), std::string::npos) << gone;
}

TEST(TracerConservationCheck, ALostOrGainedTracerStopsTheRun) {
  // 600 tracers: one of them is 0.17 per cent of the mass.
  for (const bool lose : {true, false}) {
    TracerStore ts;
    empty_box(ts);
    const geominfo& g = grid.gl;
    const double m = tracerstuff.tracer_ideal_mass;
    // Integer division spreads k over a 10 x 10 x 6 lattice of cell centres: k = 237 gives x =
    // 0.75, y = 0.35 and z = 2.5 / 6.
    for (int k = 0; k < 600; ++k) put(ts, (k % 10 + 0.5) / 10, (k / 10 % 10 + 0.5) / 10, (k / 100 + 0.5) / 6, 0.5, m);
    FArray<double, 4> rho(scalar_layout(g));
    rho.fill(1.0);
    testing::internal::CaptureStdout();
    // The first call records the mass and the second passes on unchanged tracers, so the stop
    // expected below can only come from the change made in between.
    check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
    check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
    testing::internal::GetCapturedStdout();
    if (lose) {
      // Marking the type only flags the record; the consolidation removes it and updates the
      // count.
      ts.tra(tracerstuff.typepos, 7, 1) = deleted_tracer;
      consolidate_tracers(ts);
    } else {
      put(ts, 0.5, 0.5, 0.5, 0.5, m);
    }
    EXPECT_ENDS_RUN(check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn),
                    "ERROR: Serious non-conservation of tracer mass");
  }
}

// The mass check counts a tracer once, in the block that owns it, so losing an overlap copy must
// show no change.
TEST(TracerConservationCheck, OnTheShellALostTracerStopsTheRunALostCopyDoesNot) {
  // About 490 tracers held by the two blocks, one of them 0.2 per cent of
  // the mass; the copies of the overlap do not count.
  TracerStore ts;
  tracertest::start(Box{16, 48, 4, false, true}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 600;
  });
  const geominfo& g = grid.gl;
  const int op = tracerstuff.overlappos;
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  // Removes the first record of block 1 with the given overlap flag: 1 marks a copy, 0 an owned
  // tracer.
  auto drop_first = [&](double flag) {
    for (int i = 1; i <= ts.ntrl(1); ++i)
      if (ts.tra(op, i, 1) == flag) {
        ts.tra(tracerstuff.typepos, i, 1) = deleted_tracer;
        break;
      }
    consolidate_tracers(ts);
  };
  writable(control).quiet = false;
  testing::internal::CaptureStdout();
  check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  drop_first(1.0);
  check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  // The exchange sets up the overlap copies again, which must not change the counted mass either.
  exchange_tracers(ts);
  check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  const std::string out = testing::internal::GetCapturedStdout();
  // Goes through every mass line in the output; the searched text is 22 characters long, so the
  // number starts right after it.
  for (std::size_t at = out.find("  total tracer mass : "); at != std::string::npos;
       at = out.find("  total tracer mass : ", at + 1))
    EXPECT_EQ(std::stod(out.substr(at + 22)), 0.0) << out;
  drop_first(0.0);
  EXPECT_ENDS_RUN(check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn),
                  "ERROR: Serious non-conservation of tracer mass");
}

}  // namespace orv
