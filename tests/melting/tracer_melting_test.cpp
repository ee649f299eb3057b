// Melting and freezing on tracers in one cell of a small box: mass moves
// from the giving tracers to zero-mass copies and the cell keeps its tracer
// mass (except where the change exceeds the solid, where the copies still
// receive the cell mass times the change); cells without the giving group
// drop their change; trace elements move with the mass. Then the
// transport tracers of a cell that loses melt.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "melting/tracer_melting.hpp"
#include "melting/transport_tracers.hpp"
#include "parallel/field_layout.hpp"
#include "support/death_test_output.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/tracer_test_run.hpp"
#include "tracers/tracers_to_fields.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// A 4x4x4 unit box with melting on tracers and an empty store.
void melting_box(TracerStore& ts, const std::function<void()>& keys = [] {}, tracertest::Box box = {4, 4, 4, true}) {
  tracertest::start_melting(box, ts, keys);
}

// Appends a tracer with default slots at the centre of cell (ix, iy, iz)
// shifted by dx in x; returns its record number.
int put(TracerStore& ts, int ix, int iy, int iz, double type, double mass, double dx = 0) {
  const tracerstuff_t& t = tracerstuff;
  std::vector<double> r = tracertest::default_record();
  r[0] = (ix + 0.5) * grid.dx + dx;
  r[1] = (iy + 0.5) * grid.dy;
  r[2] = grid.zl(1, iz);
  r[t.typepos - 1] = type;
  r[t.masspos - 1] = mass;
  EXPECT_EQ(append_tracer_record(ts, r.data(), 1), 0);
  return ts.ntrl(1);
}

// Composition and melt from the tracers, and the other arguments.
struct Fields {
  FArray<double, 5> c, f, df;
  FArray<double, 4> dt, rho, nrc;
};

Fields fields(TracerStore& ts) {
  const geominfo& g = grid.gl;
  Fields a;
  a.c.allocate(multi_layout(g, comppars.ncompfields));
  a.f.allocate(multi_layout(g, meltstuff.nmeltfields));
  a.df.allocate(multi_layout(g, meltstuff.nmeltfields));
  for (FArray<double, 4>* s : {&a.dt, &a.rho, &a.nrc}) s->allocate(scalar_layout(g));
  a.c.fill(0.0);
  a.f.fill(0.0);
  a.df.fill(0.0);
  a.dt.fill(0.0);
  a.rho.fill(1.0);
  a.nrc.fill(0.0);
  testing::internal::CaptureStdout();
  tracers_to_cf(ts, a.c, a.f, a.rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, false, false, a.nrc);
  testing::internal::GetCapturedStdout();
  return a;
}

std::string run_melt_freeze(TracerStore& ts, Fields& a) {
  const geominfo& g = grid.gl;
  testing::internal::CaptureStdout();
  melt_freeze_continuous_tracers(ts, 7.0, a.c, a.f, a.df, a.dt, a.rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, a.nrc);
  return testing::internal::GetCapturedStdout();
}

// (type, mass) of the tracers of cell (ix, iy, iz), sorted.
struct Tracer {
  double type, mass;
  bool operator<(const Tracer& o) const { return type < o.type || (type == o.type && mass < o.mass); }
};
std::vector<Tracer> cell_tracers(TracerStore& ts, int ix, int iy, int iz) {
  testing::internal::CaptureStdout();
  link_tracers_to_cells(ts, false);
  testing::internal::GetCapturedStdout();
  const celltracerinfo& cell = ts.celltra(ix, iy, iz, 1);
  std::vector<Tracer> v;
  for (int k = 1; k <= cell.n; ++k) {
    const double* r = ts.record(cell.tranum(k), 1);
    v.push_back({r[tracerstuff.typepos - 1], r[tracerstuff.masspos - 1]});
  }
  std::sort(v.begin(), v.end());
  return v;
}

// A formatted piece without its line end, to be found inside a line.
std::string piece(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

double total_mass(const std::vector<Tracer>& v) {
  double s = 0;
  for (const Tracer& t : v) s += t.mass;
  return s;
}

TEST(TracerMelting, MassMovesFromGiversToCopies) {
  struct Case {
    const char* name;
    bool harzburgite_melts;
    std::vector<Tracer> before;  // tracers of the cell
    double df_basalt, df_harz;
    std::vector<Tracer> after;   // sorted by type, then mass
    double ideal_mass = 1;       // the unit of the freeze-entirely bound
  };
  const double b49 = 0.8 / 1.8;
  const std::vector<Case> cases = {
      {"three pure basalt tracers melt", false, {{1, 1}, {1, 2}, {1, 3}}, 0.1, 0,
       {{1, 0.9}, {1, 1.8}, {1, 2.7}, {3, 0.2}, {3, 0.2}, {3, 0.2}}},
      {"half basalt tracer melts basalt", true, {{0.5, 2}}, 0.1, 0, {{b49, 1.8}, {3, 0.2}}},
      // Only the copy receives, not the molten tracer already there.
      {"melting next to melt", false, {{1, 1}, {3, 1}}, 0.1, 0, {{1, 0.8}, {3, 0.2}, {3, 1}}},
      // 0.6 of basalt melts where the cell holds 0.5: the solid gives all its
      // basalt, the copy still receives 2 x 0.6.
      {"change above the solid", false, {{0.5, 2}}, 0.6, 0, {{0, 1.0}, {3, 1.2}}},
      {"harzburgite melts too", true, {{0.5, 2}}, 0.1, 0.05, {{0.8 / 1.7, 1.7}, {2 + 0.2 / 0.3, 0.3}}},
      // Freezing 0.1 of a melt fraction of 0.25: the molten tracer gives 40 %.
      {"melt freezes", false, {{0, 3}, {3, 1}}, -0.1, 0, {{0, 3}, {1, 0.4}, {3, 0.6}}},
      // Practically all melt freezes: the remainder below 1e-7 ideal masses
      // freezes too.
      {"all melt freezes", false, {{0, 3}, {3, 1}}, -0.25 * (1 - 1e-8), 0, {{0, 3}, {1, 1 - 1e-8}}},
      // Small tracers of a non-dimensional run: a remainder of 5e-8 is far
      // above 1e-7 ideal masses and stays molten.
      {"small molten tracer keeps its remainder", false, {{0, 3e-6}, {3, 1e-6}}, -0.25 * 0.95, 0,
       {{0, 3e-6}, {1, 0.95e-6}, {3, 0.05e-6}}, 1e-5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TracerStore ts;
    melting_box(ts, [&] { writable(meltstuff).harzburgite_melts = k.harzburgite_melts; });
    writable(tracerstuff).tracer_ideal_mass = k.ideal_mass;
    put(ts, 0, 0, 0, 0.5, 1);  // a neighbour cell, untouched
    for (const Tracer& t : k.before) put(ts, 2, 1, 3, t.type, t.mass);
    Fields a = fields(ts);
    a.df(2, 1, 3, 1, meltstuff.m_basalt) = k.df_basalt;
    if (k.harzburgite_melts) a.df(2, 1, 3, 1, meltstuff.m_harz) = k.df_harz;
    a.dt(2, 1, 3, 1) = -0.5;
    const double mass0 = total_mass(k.before);
    const std::string out = run_melt_freeze(ts, a);
    const std::vector<Tracer> after = cell_tracers(ts, 2, 1, 3);
    ASSERT_EQ(after.size(), k.after.size()) << out;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_NEAR(after[i].type, k.after[i].type, 1e-12) << i;
      EXPECT_NEAR(after[i].mass, k.after[i].mass, 1e-12) << i;
    }
    const double moved = std::abs(k.df_basalt + k.df_harz) * mass0;
    if (std::string(k.name) == "change above the solid")
      EXPECT_NEAR(total_mass(after), 2.2, 1e-12);
    else
      EXPECT_NEAR(total_mass(after), mass0, 1e-7);
    // The fields are rebuilt from the tracers: the melt fraction is the
    // molten mass over the cell mass.
    double molten = 0;
    for (const Tracer& t : after)
      if (t.type >= 2) molten += t.mass;
    EXPECT_NEAR(a.f(2, 1, 3, 1, meltstuff.m_basalt) + (k.harzburgite_melts ? a.f(2, 1, 3, 1, meltstuff.m_harz) : 0),
                molten / total_mass(after), 1e-12);
    EXPECT_EQ(a.dt(2, 1, 3, 1), -0.5);  // kept where the change is carried out
    EXPECT_EQ(cell_tracers(ts, 0, 0, 0).size(), 1u);
    EXPECT_NE(out.find(k.df_basalt > 0 ? "   Added: " : "solid tracers"), std::string::npos);
    EXPECT_NE(out.find("  ********end of melt_freeze_continuous_tracers"), std::string::npos);
    const std::string stats = k.df_basalt > 0 ? "   Melting  fraction (in cells w/melting) : mean = "
                                              : "   Freezing fraction (in cells w/freezing): mean = ";
    EXPECT_NE(out.find(stats + piece(fformat("(1pg8.2)", 100 * moved / mass0))), std::string::npos) << out;
  }
}

TEST(TracerMelting, CellsWithoutGiversOrWithTinyChanges) {
  TracerStore ts;
  melting_box(ts);
  put(ts, 0, 0, 0, 3, 1);    // melting cell with only molten tracers
  put(ts, 1, 0, 0, 0.5, 1);  // freezing cell with only solid tracers
  put(ts, 2, 0, 0, 1, 1);    // change below 1e-7
  put(ts, 3, 0, 0, 1, 1);    // no change
  Fields a = fields(ts);
  const int mb = meltstuff.m_basalt;
  a.df(0, 0, 0, 1, mb) = 0.1;
  a.df(1, 0, 0, 1, mb) = -0.1;
  a.df(2, 0, 0, 1, mb) = 5e-8;
  for (int ix = 0; ix < 3; ++ix) a.dt(ix, 0, 0, 1) = 0.3;
  const std::string out = run_melt_freeze(ts, a);
  EXPECT_EQ(a.df(0, 0, 0, 1, mb), 0.0);
  EXPECT_EQ(a.df(1, 0, 0, 1, mb), 0.0);
  EXPECT_EQ(a.dt(0, 0, 0, 1), 0.0);
  EXPECT_EQ(a.dt(1, 0, 0, 1), 0.0);
  EXPECT_EQ(a.dt(2, 0, 0, 1), 0.3);
  // The tiny change made one copy, which received nothing and is deleted.
  EXPECT_NE(out.find(fformat("(a,i8,a,i8,a)", "   Added: ", 1, " molten and", 0, " solid tracers")), std::string::npos)
      << out;
  EXPECT_NE(out.find(fformat("(a,i8,a,i8,a)", "   Deleted ", 1, " empty and ", 0, " ultra-low mass tracers")),
            std::string::npos);
  EXPECT_NE(out.find(free_line("WARNING: no solid  tracers in", 1, "cells with melting")), std::string::npos);
  EXPECT_NE(out.find(free_line("WARNING: no molten tracers in", 1, "cells with freezing")), std::string::npos);
  EXPECT_EQ(ts.ntrl(1), 4);
  for (int ix = 0; ix < 4; ++ix) EXPECT_EQ(cell_tracers(ts, ix, 0, 0)[0].mass, 1.0) << ix;
  // Neither cell counts in the statistics.
  EXPECT_NE(out.find("   Melting  fraction (in cells w/melting) : mean = " + piece(fformat("(1pg8.2)", 0.0))),
            std::string::npos)
      << out;
}

TEST(TracerMelting, MeltingCountsAndStrainOfTheCell) {
  TracerStore ts;
  melting_box(ts, [] { writable(tracerstuff).tracers_timemelt = writable(tracerstuff).tracers_strain = true; });
  const tracerstuff_t& t = tracerstuff;
  const int solid = put(ts, 1, 1, 1, 1, 1);
  const int other = put(ts, 1, 1, 1, 3, 1);  // molten: marked as well
  for (int i : {solid, other})
    for (int s = 0; s < 9; ++s) ts.tra(t.defpos + s, i, 1) = 2.0;
  Fields a = fields(ts);
  a.df(1, 1, 1, 1, meltstuff.m_basalt) = 0.1;
  run_melt_freeze(ts, a);
  // Every tracer of the melting cell, the copy included, is marked.
  ASSERT_EQ(ts.ntrl(1), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(ts.tra(t.nmeltpos, i, 1), 1.0) << i;
    EXPECT_EQ(ts.tra(t.timepos, i, 1), 7.0);
    EXPECT_EQ(ts.tra(t.defpos, i, 1), 1.0);
    EXPECT_EQ(ts.tra(t.defpos + 1, i, 1), 0.0);
  }
}

TEST(TracerMelting, TraceElementsMoveWithTheMass) {
  // Melting 0.2 of a pure basalt tracer: batch partitioning with D = 0.1
  // gives the melt 1 / (0.1 x 0.8 + 0.2) = 3.5714 and leaves 0.35714 in the
  // solid; D = 0 empties the solid and the melt takes C / F = 5; D = 1
  // changes nothing; without fractional partitioning the melt takes C.
  struct Case {
    bool fractional;
    double d, solid, melt;
  };
  const Case cases[] = {{true, 0.1, 0.1 / 0.28, 1 / 0.28}, {true, 0.0, 0.0, 5.0}, {true, 1.0, 1.0, 1.0},
                        {false, 0.1, 1.0, 1.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    TracerStore ts;
    melting_box(ts, [&] {
      writable(tracerstuff).traceelement_water = true;
      writable(meltstuff).fractional_xtallisation_n_melting = k.fractional;
    });
    writable(tracerstuff).dpartition(1) = k.d;
    const int te = tracerstuff.te1pos;
    const int solid = put(ts, 1, 1, 1, 1, 1);
    ts.tra(te, solid, 1) = 1.0;
    Fields a = fields(ts);
    a.df(1, 1, 1, 1, meltstuff.m_basalt) = 0.2;
    run_melt_freeze(ts, a);
    ASSERT_EQ(ts.ntrl(1), 2);
    EXPECT_NEAR(ts.tra(te, 1, 1), k.solid, 1e-9);
    EXPECT_NEAR(ts.tra(te, 2, 1), k.melt, 1e-8);  // the moved amount over the moved mass (+1e-10)
    // The element mass is kept.
    EXPECT_NEAR(0.8 * ts.tra(te, 1, 1) + 0.2 * ts.tra(te, 2, 1), 1.0, 1e-8);
  }
}

TEST(TracerMelting, TraceElementsOfATracerThatFreezesEntirely) {
  // D = 0: the melt would keep the element, but none is left; the element
  // goes with the frozen mass (concentration 1 / (1 + 1e-6) for the guard).
  TracerStore ts;
  melting_box(ts, [] {
    writable(tracerstuff).traceelement_water = true;
    writable(meltstuff).fractional_xtallisation_n_melting = true;
  });
  writable(tracerstuff).dpartition(1) = 0.0;
  const int te = tracerstuff.te1pos;
  put(ts, 1, 1, 1, 0, 1);
  const int molten = put(ts, 1, 1, 1, 3, 1);
  ts.tra(te, molten, 1) = 2.0;
  Fields a = fields(ts);
  a.df(1, 1, 1, 1, meltstuff.m_basalt) = -0.5;
  run_melt_freeze(ts, a);
  ASSERT_EQ(ts.ntrl(1), 2);  // the emptied molten tracer is gone
  EXPECT_NEAR(ts.tra(te, 2, 1), 2.0 / (1 + 1e-6), 1e-12);
  EXPECT_EQ(ts.tra(tracerstuff.typepos, 2, 1), 1.0);
}

TEST(TracerMelting, MoltenCountsOfTheCells) {
  TracerStore ts;
  melting_box(ts);
  put(ts, 1, 2, 3, 3, 1);
  put(ts, 1, 2, 3, 2.5, 1);
  put(ts, 1, 2, 3, 0.5, 1);
  put(ts, 0, 0, 0, 3, 1);
  testing::internal::CaptureStdout();
  link_tracers_to_cells(ts, false);
  testing::internal::GetCapturedStdout();
  FArray<int, 4> n(scalar_layout(grid.gl));
  n.fill(-1);
  molten_tracer_counts(ts, n);
  EXPECT_EQ(n(1, 2, 3, 1), 2);
  EXPECT_EQ(n(0, 0, 0, 1), 1);
  EXPECT_EQ(n(2, 2, 2, 1), 0);
  EXPECT_EQ(n(-1, 0, 0, 1), 0);
}

// Oxide mode: a 4x4x4 box whose end members have SiO2 fractions 0.4
// (harzburgite) and 0.5 (basalt).
void oxide_box(TracerStore& ts) {
  melting_box(ts, [] { writable(tracerstuff).oxides_compositions = true; });
  writable(tracerstuff).oxides_harz(1) = 0.4;
  writable(tracerstuff).oxides_basalt(1) = 0.5;
}

// Appends an oxide tracer (SiO2, MgO, FeO) to cell (1, 1, 1).
int put_oxide(TracerStore& ts, bool molten, std::array<double, 3> ox, double mass) {
  const int i = put(ts, 1, 1, 1, (molten ? 2 : 0) + ox[0], mass);
  ts.tra(tracerstuff.mgopos, i, 1) = ox[1];
  ts.tra(tracerstuff.feopos, i, 1) = ox[2];
  return i;
}

void set_oxide_change(Fields& a, std::array<double, 4> d) {
  for (int j = 0; j < 4; ++j) a.df(1, 1, 1, 1, meltstuff.m_sio2 + j) = d[j];
}

// (mass, SiO2, MgO, FeO) of every tracer, sorted.
std::vector<std::array<double, 4>> oxide_tracers(const TracerStore& ts) {
  const tracerstuff_t& t = tracerstuff;
  std::vector<std::array<double, 4>> v;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double type = ts.tra(t.typepos, i, 1);
    v.push_back({ts.tra(t.masspos, i, 1), type >= 2 ? type - 2 : type, ts.tra(t.mgopos, i, 1), ts.tra(t.feopos, i, 1)});
  }
  std::sort(v.begin(), v.end());
  return v;
}

TEST(TracerMeltingOxides, CellsKeepTheirOxideBalance) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, std::array<double, 4>>> before;  // molten?, (mass, SiO2, MgO, FeO)
    std::array<double, 4> df;
    std::vector<std::array<double, 4>> after;  // sorted (mass, SiO2, MgO, FeO)
  };
  const std::vector<Case> cases = {
      // The solid keeps 90 % with the composition (0.40, 0.37, 0.07) / 0.9;
      // the copy receives 2 x df.
      {"melting",
       {{false, {2, 0.45, 0.38, 0.08}}},
       {0.05, 0.01, 0.01, 0.03},
       {{0.2, 0.5, 0.1, 0.1}, {1.8, 0.4 / 0.9, 0.37 / 0.9, 0.07 / 0.9}}},
      // The melt keeps 80 % with the composition (0.5, 0.1, 0.1).
      {"freezing",
       {{false, {1.6, 0.45, 0.38, 0.08}}, {true, {0.4, 0.5, 0.1, 0.1}}},
       {-0.02, -0.004, -0.004, -0.012},
       {{0.08, 0.5, 0.1, 0.1}, {0.32, 0.5, 0.1, 0.1}, {1.6, 0.45, 0.38, 0.08}}},
      // All solid melts: the solid tracer is emptied and deleted, the copy
      // takes everything.
      {"whole solid melts", {{false, {2, 0.45, 0.38, 0.08}}}, {0.45, 0.38, 0.08, 0.09}, {{2, 0.45, 0.38, 0.08}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TracerStore ts;
    oxide_box(ts);
    double mass0 = 0;
    for (const auto& [molten, t] : k.before) {
      put_oxide(ts, molten, {t[1], t[2], t[3]}, t[0]);
      mass0 += t[0];
    }
    Fields a = fields(ts);
    set_oxide_change(a, k.df);
    const std::string out = run_melt_freeze(ts, a);
    const auto after = oxide_tracers(ts);
    ASSERT_EQ(after.size(), k.after.size()) << out;
    double mass = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      for (int q = 0; q < 4; ++q) EXPECT_NEAR(after[i][q], k.after[i][q], 1e-12) << i << " " << q;
      mass += after[i][0];
    }
    EXPECT_NEAR(mass, mass0, 1e-12);
  }
}

TEST(TracerMeltingOxidesDeathTest, CompositionsOutsideTheEndMembers) {
  struct Case {
    const char* name;
    double basalt_sio2;
    std::vector<std::pair<bool, std::array<double, 4>>> before;
    std::array<double, 4> df;
    const char* message;  // empty: passes
  };
  const std::vector<Case> cases = {
      {"melt above basalt", 0.5 - 2e-6, {{false, {2, 0.45, 0.38, 0.08}}}, {0.05, 0.01, 0.01, 0.03},
       "ERROR in melt_freeze..: melt fSiO2>basalt after melting"},
      {"melt just above basalt", 0.5 - 1e-7, {{false, {2, 0.45, 0.38, 0.08}}}, {0.05, 0.01, 0.01, 0.03}, ""},
      {"negative oxide left", 0.5, {{false, {1.6, 0.45, 0.38, 0.08}}, {true, {0.4, 0.5, 0.1, 0.1}}},
       {-0.02, -0.03, 0, 0}, "ERROR: oxide value <0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TracerStore ts;
    oxide_box(ts);
    for (const auto& [molten, t] : k.before) put_oxide(ts, molten, {t[1], t[2], t[3]}, t[0]);
    Fields a = fields(ts);
    set_oxide_change(a, k.df);
    writable(tracerstuff).oxides_basalt(1) = k.basalt_sio2;
    const geominfo& g = grid.gl;
    auto run = [&] {
      melt_freeze_continuous_tracers(ts, 0.0, a.c, a.f, a.df, a.dt, a.rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, a.nrc);
    };
    if (*k.message)
      EXPECT_ENDS_RUN(run(), testsupport::literal(k.message));
    else
      run_melt_freeze(ts, a);
  }
}

// Transport tracers: a 2x2x2 box, so that x = 0.1 and x = 0.3 share cell 0.
struct TransportRun {
  TracerStore ts;
  FArray<double, 4> ftot;
  FArray<double, 5> df_ei;
};

void transport_box(TransportRun& run, bool eruption, bool intrusion) {
  melting_box(
      run.ts,
      [&] {
        writable(meltstuff).eruption = eruption;
        writable(meltstuff).intrusion = intrusion;
        writable(meltstuff).erupt_fraction = writable(meltstuff).intrude_fraction = 0.5;
        writable(tracerstuff).traceelement_water = true;
      },
      {2, 2, 2, true});
  run.ftot.allocate(scalar_layout(grid.gl));
  run.df_ei.allocate(multi_layout(grid.gl, 2));
  run.ftot.fill(0.0);
  run.df_ei.fill(0.0);
}

std::string remove_erupta(TransportRun& run) {
  const geominfo& g = grid.gl;
  testing::internal::CaptureStdout();
  remove_erupta_intruda_continuoustra(run.ts, run.ftot, run.df_ei, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  return testing::internal::GetCapturedStdout();
}

TEST(TransportTracers, MoltenTracersShareOutTheLeavingMelt) {
  struct Case {
    const char* name;
    bool eruption, intrusion;
    double de, di;
    std::vector<Tracer> after;  // sorted by type
  };
  const std::vector<Case> cases = {
      {"both", true, true, -0.05, -0.03, {{2.4, 0.6}, {2.8, 1.8}, {4.7, 1.0}, {9.7, 0.6}}},
      // Intrusion alone: the molten tracers still lose both shares.
      {"intrusion only", false, true, -0.05, -0.03, {{2.4, 0.6}, {2.8, 1.8}, {9.7, 0.6}}},
      // Shares above 1: the molten tracers are emptied and deleted, each
      // transport tracer takes 0.8 of the molten mass.
      {"shares above 1", true, true, -0.16, -0.16, {{4.7, 3.2}, {9.7, 3.2}}},
      {"melt stays", true, true, 0.05, -0.05, {{2.4, 1.0}, {2.8, 3.0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TransportRun run;
    transport_box(run, k.eruption, k.intrusion);
    const int a = put(run.ts, 0, 0, 0, 2.4, 1, 0.1 - 0.25);
    const int b = put(run.ts, 0, 0, 0, 2.8, 3, 0.3 - 0.25);
    put(run.ts, 0, 0, 0, 0.5, 5);  // solid: not involved
    const int te = tracerstuff.te1pos;
    run.ts.tra(te, a, 1) = 1.0;
    run.ts.tra(te, b, 1) = 2.0;
    run.ftot(0, 0, 0, 1) = 0.2;
    run.df_ei(0, 0, 0, 1, 1) = k.de;
    run.df_ei(0, 0, 0, 1, 2) = k.di;
    const std::string out = remove_erupta(run);
    std::vector<Tracer> v;
    for (int i = 1; i <= run.ts.ntrl(1); ++i) {
      const double* r = run.ts.record(i, 1);
      const double type = r[tracerstuff.typepos - 1];
      if (type == 0.5) continue;
      v.push_back({type, r[tracerstuff.masspos - 1]});
      if (type >= 4) {
        EXPECT_NEAR(r[0], 0.25, 1e-15);  // mass centre
        EXPECT_NEAR(r[te - 1], 1.75, 1e-15);
      }
    }
    std::sort(v.begin(), v.end());
    ASSERT_EQ(v.size(), k.after.size()) << out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].type, k.after[i].type, 1e-12) << i;
      EXPECT_NEAR(v[i].mass, k.after[i].mass, 1e-14) << i;
    }
    const int made = (k.eruption ? 1 : 0) + (k.intrusion ? 1 : 0);
    if (k.de + k.di < 0)
      EXPECT_NE(out.find(piece(fformat("(a,i6,a)", "   Generated", made, " erupting/intruding transport tracers"))),
                std::string::npos)
          << out;
    else
      EXPECT_EQ(out.find("Generated"), std::string::npos);
  }
}

TEST(TransportTracers, ASlotTheMoltenTracersShareStaysExact) {
  // Two molten tracers with the same water content whose masses make the
  // plain weighted mean (m1 * w + m2 * w) / (m1 + m2) differ from w in the
  // last bit: the transport tracers carry w exactly, whatever the order of
  // the molten tracers in the store.
  const double w = 0.7;
  double m1 = 0, m2 = 0;
  for (int i = 1; i <= 9 && m1 == 0; ++i)
    for (int j = 1; j <= 9 && m1 == 0; ++j) {
      const double a = 0.1 * i, b = 0.1 * j;
      if ((a * w + b * w) / (a + b) != w) m1 = a, m2 = b;
    }
  ASSERT_GT(m1, 0);
  for (const bool swapped : {false, true}) {
    TransportRun run;
    transport_box(run, true, true);
    const int a = put(run.ts, 0, 0, 0, 3.0, swapped ? m2 : m1, 0.1 - 0.25);
    const int b = put(run.ts, 0, 0, 0, 3.0, swapped ? m1 : m2, 0.3 - 0.25);
    const int te = tracerstuff.te1pos;
    run.ts.tra(te, a, 1) = run.ts.tra(te, b, 1) = w;
    run.ftot(0, 0, 0, 1) = 0.2;
    run.df_ei(0, 0, 0, 1, 1) = -0.05;
    run.df_ei(0, 0, 0, 1, 2) = -0.05;
    const std::string out = remove_erupta(run);
    int made = 0;
    for (int i = 1; i <= run.ts.ntrl(1); ++i) {
      if (run.ts.tra(tracerstuff.typepos, i, 1) < 4) continue;
      ++made;
      EXPECT_EQ(run.ts.tra(te, i, 1), w) << swapped;
    }
    EXPECT_EQ(made, 2) << out;
  }
}

TEST(TransportTracers, SummaryOfMasses) {
  TransportRun run;
  transport_box(run, true, true);
  put(run.ts, 0, 0, 0, 2.5, 4);
  put(run.ts, 1, 1, 1, 2.5, 2);
  run.ftot.fill(0.5);
  for (int m : {1, 2}) {
    run.df_ei(0, 0, 0, 1, m) = -0.1;
    run.df_ei(1, 1, 1, 1, m) = -0.2;
  }
  const std::string out = remove_erupta(run);
  // Masses 0.8, 0.8, 0.8, 0.8.
  const double ideal = tracerstuff.tracer_ideal_mass;
  EXPECT_NE(out.find(fformat("(a,i6,a,es8.2,a,es8.2,a,es8.2)", "   Generated", 4,
                             " erupting/intruding transport tracers; mass/ideal=", 0.8 / ideal, " to ", 0.8 / ideal,
                             ", mean=", 0.8 / ideal)),
            std::string::npos)
      << out;
}

TEST(TransportTracers, CellWithoutMoltenMassIsSkipped) {
  TransportRun run;
  transport_box(run, true, true);
  put(run.ts, 0, 0, 0, 0.5, 1);
  run.ftot(0, 0, 0, 1) = 0.2;
  run.df_ei(0, 0, 0, 1, 1) = -0.1;
  const std::string out = remove_erupta(run);
  EXPECT_NE(out.find("WARNING: melt leaves a cell without molten tracer mass; cell skipped:"), std::string::npos);
  EXPECT_EQ(out.find("Generated"), std::string::npos);
  EXPECT_EQ(run.ts.ntrl(1), 1);
}

TEST(TransportTracersDeathTest, MeltLeavesACellWithoutMelt) {
  TransportRun run;
  transport_box(run, true, true);
  put(run.ts, 0, 0, 0, 2.5, 1);
  run.df_ei(0, 0, 0, 1, 1) = -0.1;
  const geominfo& g = grid.gl;
  EXPECT_ENDS_RUN(remove_erupta_intruda_continuoustra(run.ts, run.ftot, run.df_ei, g.nxpn, g.nypn, g.nzpn, g.nbpn),
                  testsupport::literal("ERROR: erupting but ftot=0"));
}

}  // namespace
}  // namespace orv
